/*
 * Exports stills of a small project and checks what comes out: size, format and colours, which
 * clip is shown, and what happens when a source cannot be read. The fixture makes a red and a blue
 * video in a temporary folder, request() wraps a new snapshot of the two clips and run() exports
 * it, after which a test reads the file back and samples its pixels. Some tests call the composer
 * directly and compare its image with another one. The last tests read pictures without exporting:
 * video frames at given times, and a JPEG that carries a rotation tag.
 */
#include "export/stills/still_image_export.h"

#include "export/reporting/export_errors.h"
#include "export/stills/still_image_composer.h"

#include "export/sources/frame_source_probe.h"
#include "render/compositor/frame_snapshot_builder.h"
#include "export/sources/reader_frame_source.h"
#include "render/compositor/frame_renderer.h"

#include "support/image_compare.h"
#include "support/media_generator.h"
#include "../video_export_fixture.h"
#include "support/render_test_helpers.h"

#include <QBuffer>
#include <functional>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

const QColor kBackground(40, 40, 40);

ZelEditorState stillLook()
{
    ZelEditorState look;
    look.canvasRatioRawValue = "16:9";
    look.backgroundModeRawValue = "Color";
    look.backgroundColor = RGBAColorData::fromQColor(kBackground);
    look.paddingAmount = 40;
    return look;
}

// Compares channel by channel, because the colours have been through a lossy video encoding and
// come back slightly off. With the default tolerance pure red may read as (231, 24, 24), but (230,
// 0, 0) is refused.
bool isColour(QRgb pixel, QColor expected, int tolerance = 24)
{
    const QColor c = QColor::fromRgb(pixel);
    return std::abs(c.red() - expected.red()) <= tolerance &&
           std::abs(c.green() - expected.green()) <= tolerance &&
           std::abs(c.blue() - expected.blue()) <= tolerance;
}

// Two screen clips of plain colour: red [0, 2) and blue [2, 4).
class StillImageExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(makeColourVideo("red.mp4", "red"));
        ASSERT_TRUE(makeColourVideo("blue.mp4", "blue"));
        m_first = clip("red.mp4", 0);
        m_second = clip("blue.mp4", 2);
    }
    bool makeColourVideo(const QString& name, const QString& colour)
    {
        return test::runFfmpeg({"-f", "lavfi", "-i", "color=c=" + colour + ":s=320x180:r=30:d=3",
                                "-c:v", "libx264", "-pix_fmt", "yuv420p", path(name)});
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    TimelineClip clip(const QString& name, double start) const
    {
        TimelineClip c;
        c.id = QUuid::createUuid();
        c.sourceURL = QUrl::fromLocalFile(path(name));
        c.startTime = start;
        // The source file is 3 s long, so a 2 s clip leaves a second to spare.
        c.duration = 2;
        return c;
    }
    // Built anew on each call from the current m_first and m_second. A test that hides a clip,
    // changes its source or gives it a look must do so before it calls request() or this method.
    FrameProjectSnapshot snapshot() const
    {
        ZelProjectFile project;
        project.sourceURL = m_first.sourceURL;
        project.editorState = stillLook();
        TimelineProject timeline = TimelineProject::empty("still");
        timeline.append(m_first, TimelineTrackKind::screen);
        timeline.append(m_second, TimelineTrackKind::screen);
        project.timeline = timeline;
        FrameRenderSettings settings;
        // Not the size of the exported file, which follows from the request's canvas ratio and
        // pixel density. A test that compares against an exported file has to set the stage to
        // that file's size first.
        settings.stageSize = {640, 360};
        return buildFrameProjectSnapshot(project, settings, probedSourceFacts);
    }
    StillImageExportRequest request(double time, StillImageFormat format, const QString& name,
                                    EditorExportQuality quality = EditorExportQuality::high) const
    {
        StillImageExportRequest r;
        r.snapshot = snapshot();
        r.time = time;
        r.canvasRatio = EditorCanvasRatio::ratio16x9;
        r.pixelDensity = EditorImagePixelDensity::x1;
        r.format = format;
        r.quality = quality;
        r.path = path(name);
        return r;
    }
    std::expected<void, FeatureError> run(const StillImageExportRequest& r) const
    {
        return exportCompositeImage(r, std::make_shared<ReaderFrameSource>(),
                                    test::shippedPictures());
    }

    // Deleted with its contents when the fixture is destroyed, so each test starts with an empty
    // folder.
    QTemporaryDir m_dir;
    TimelineClip m_first;
    TimelineClip m_second;
};

TEST(StillImageStageSize, FollowsTheCanvasRatioAndDensity)
{
    struct Case {
        EditorCanvasRatio ratio;
        EditorImagePixelDensity density;
        QSize size;
    };
    // The longer side is 1920 pixels times the density and the other follows the ratio: 4:3 at x1
    // gives 1920 x 1440, and 9:16 at x2 gives 2160 x 3840.
    const Case cases[] = {
        {EditorCanvasRatio::ratio16x9, EditorImagePixelDensity::x1, {1920, 1080}},
        {EditorCanvasRatio::ratio16x9, EditorImagePixelDensity::x2, {3840, 2160}},
        {EditorCanvasRatio::ratio4x3, EditorImagePixelDensity::x1, {1920, 1440}},
        {EditorCanvasRatio::ratio1x1, EditorImagePixelDensity::x2, {3840, 3840}},
        {EditorCanvasRatio::ratio3x4, EditorImagePixelDensity::x1, {1440, 1920}},
        {EditorCanvasRatio::ratio9x16, EditorImagePixelDensity::x1, {1080, 1920}},
        {EditorCanvasRatio::ratio9x16, EditorImagePixelDensity::x2, {2160, 3840}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaledExportStageSize(c.ratio, c.density), c.size);
    EXPECT_EQ(compressionQuality(EditorExportQuality::low), 0.78);
}

TEST_F(StillImageExportTest, WritesEachFormatOfTheComposedFrame)
{
    // PNG: the same bytes for every quality, the size of the stage, equal to the frame
    // compositor's picture of that instant; an old file is replaced.
    QFile old(path("still.png"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_TRUE(run(request(1.0, StillImageFormat::png, "still.png", EditorExportQuality::low)));
    ASSERT_TRUE(run(request(1.0, StillImageFormat::png, "again.png", EditorExportQuality::high)));
    QFile low(path("still.png")), high(path("again.png"));
    ASSERT_TRUE(low.open(QIODevice::ReadOnly) && high.open(QIODevice::ReadOnly));
    EXPECT_EQ(low.readAll(), high.readAll());
    const QImage png(path("still.png"));
    EXPECT_EQ(png.size(), QSize(1920, 1080));
    FrameProjectSnapshot direct = snapshot();
    // The reference is drawn at the exported size, since the fixture's own stage is only 640 x
    // 360.
    direct.settings.stageSize = {1920, 1080};
    auto rendered = FrameRenderer(std::make_shared<ReaderFrameSource>(), test::shippedPictures())
                        .render(direct, 1.0);
    ASSERT_TRUE(rendered);
    QString why;
    EXPECT_TRUE(test::imagesMatch(png, rendered->image, 2, 50, &why)) << why.toStdString();
    EXPECT_TRUE(isColour(png.pixel(960, 540), Qt::red));

    // JPEG by quality, TIFF read back by Qt, HEIC decoded by libheif's own tool.
    ASSERT_TRUE(run(request(1.0, StillImageFormat::jpg, "low.jpg", EditorExportQuality::low)));
    ASSERT_TRUE(run(request(1.0, StillImageFormat::jpg, "high.jpg", EditorExportQuality::high)));
    // Only the order of the two sizes is checked, as the sizes themselves depend on the JPEG
    // encoder.
    EXPECT_LT(QFileInfo(path("low.jpg")).size(), QFileInfo(path("high.jpg")).size());
    ASSERT_TRUE(run(request(1.0, StillImageFormat::tiff, "still.tiff")));
    const QImage tiff(path("still.tiff"));
    EXPECT_EQ(tiff.size(), QSize(1920, 1080));
    // A tolerance of 2 in place of 24: the TIFF may add hardly any loss to that of the source
    // video.
    EXPECT_TRUE(isColour(tiff.pixel(960, 540), Qt::red, 2));
    ASSERT_TRUE(run(request(1.0, StillImageFormat::heic, "still.heic")));
    QProcess convert;
    convert.start("heif-convert", {path("still.heic"), path("from-heic.png")});
    // This is false also when the tool cannot be started, so a machine without heif-convert fails
    // here instead of skipping the check.
    ASSERT_TRUE(convert.waitForFinished(60000));
    EXPECT_EQ(convert.exitCode(), 0) << convert.readAll().toStdString();
    const QImage heic(path("from-heic.png"));
    EXPECT_EQ(heic.size(), QSize(1920, 1080));
    EXPECT_TRUE(isColour(heic.pixel(960, 540), Qt::red));
}

TEST_F(StillImageExportTest, DrawsTheSegmentsAnnotationsWithTheirFills)
{
    // A green colour-filled rectangle and a rectangle filled with a yellow video over the
    // first clip, and a hidden blue one that stays out.
    ASSERT_TRUE(makeColourVideo("yellow.mp4", "yellow"));
    const auto rectangle = [](ZelRect rect) {
        ZelAnnotation a;
        a.id = QUuid::createUuid();
        a.toolRawValue = "rectangle";
        a.geometry = ZelAnnotationGeometry::rect(rect);
        a.color = RGBAColorData{1, 1, 1, 1};
        a.lineWidth = 0;
        a.startTime = 0;
        a.duration = 2;
        return a;
    };
    // Rectangles are x, y, width and height in fractions of the media window. This one spans 0.05
    // to 0.35 both ways, so its centre is (0.2, 0.2); the video one is centred on (0.75, 0.75) and
    // the hidden one on (0.75, 0.2). These centres are sampled below.
    ZelAnnotation green = rectangle({0.05, 0.05, 0.3, 0.3});
    green.rectFillStyleRawValue = "color";
    green.rectFillColor = RGBAColorData{0, 1, 0, 1};
    ZelAnnotation video = rectangle({0.6, 0.6, 0.3, 0.3});
    video.rectFillStyleRawValue = "video";
    video.rectFillMediaURL = QUrl::fromLocalFile(path("yellow.mp4"));
    ZelAnnotation hidden = rectangle({0.6, 0.05, 0.3, 0.3});
    hidden.rectFillStyleRawValue = "color";
    hidden.rectFillColor = RGBAColorData{0, 0, 1, 1};
    hidden.isHidden = true;

    StillImageExportRequest r = request(1.0, StillImageFormat::png, "annotated.png");
    // The look goes onto the clip inside the finished snapshot, found by its id, so the second
    // clip and the project's own look stay without annotations.
    for (TimelineTrack& track : r.snapshot.timeline.tracks)
        for (TimelineClip& clip : track.clips)
            if (clip.id == m_first.id) {
                ZelEditorState own = stillLook();
                own.annotations = {green, video, hidden};
                clip.editorState = own;
            }
    ASSERT_TRUE(run(r));
    const QImage png(path("annotated.png"));

    FrameProjectSnapshot sized = r.snapshot;
    // The window's place depends on the stage, so it is worked out at the exported size; measured
    // at 640 x 360 it would not fit the pixels of the 1920 x 1080 picture.
    sized.settings.stageSize = {1920, 1080};
    const QRectF window = mediaWindowPlacement(planFrame(sized, 1.0).request).windowRect;
    const auto at = [&](double x, double y) {
        return png.pixel(
            QPointF(window.left() + x * window.width(), window.top() + y * window.height())
                .toPoint());
    };
    EXPECT_TRUE(isColour(at(0.2, 0.2), Qt::green));
    EXPECT_TRUE(isColour(at(0.75, 0.75), Qt::yellow));
    // The clip's red shows where the hidden blue rectangle would be.
    EXPECT_TRUE(isColour(at(0.75, 0.2), Qt::red));
    EXPECT_TRUE(isColour(at(0.5, 0.5), Qt::red));
}

TEST_F(StillImageExportTest, PicksTheClipAndLeavesHiddenMediaOut)
{
    // At the boundary the later clip shows.
    ASSERT_TRUE(run(request(2.0, StillImageFormat::png, "boundary.png")));
    EXPECT_TRUE(isColour(QImage(path("boundary.png")).pixel(960, 540), Qt::blue));

    m_second.isHidden = true;
    ASSERT_TRUE(run(request(3.0, StillImageFormat::png, "hidden.png")));
    // darker(125) divides the brightness by 1.25, so the grey of 40 is expected as 32. With the
    // clip hidden, the dimmed background is what remains at the centre.
    EXPECT_TRUE(isColour(QImage(path("hidden.png")).pixel(960, 540), kBackground.darker(125), 12));

    // 9:16 at 1x.
    StillImageExportRequest portrait = request(1.0, StillImageFormat::png, "portrait.png");
    // The look still says 16:9; the ratio in the request decides the size of the file.
    portrait.canvasRatio = EditorCanvasRatio::ratio9x16;
    ASSERT_TRUE(run(portrait));
    EXPECT_EQ(QImage(path("portrait.png")).size(), QSize(1080, 1920));

    // A picture clip whose file is gone cannot be exported.
    m_second.isHidden = false;
    // The clip was made visible again first, since a hidden one is left out of the picture, as the
    // export above shows. The export must report the unreadable source and also leave no output
    // file behind.
    m_second.sourceURL = QUrl::fromLocalFile(path("gone.png"));
    const auto failed = run(request(3.0, StillImageFormat::png, "gone-out.png"));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().domain, "Frambolt.Export");
    EXPECT_EQ(failed.error().code, int(ExportErrorCode::stillImageSourceUnreadable));
    EXPECT_FALSE(QFile::exists(path("gone-out.png")));
}

TEST_F(StillImageExportTest, DrawsNoRecordedPointerWhereTheVideoWouldShowOne)
{
    FrameProjectSnapshot traced = snapshot();
    // The trace is stored under the standardised URL of its source. The plan check that follows
    // proves that this key is found; without it the equality at the end could hold simply because
    // no trace matched the clip.
    traced.mouseTraces[FileSystem::standardizedFileURL(m_first.sourceURL)] = test::pointerTrace(3);
    // A video frame of the same instant carries the pointer.
    ASSERT_TRUE(planFrame(traced, 1.0).request.cursor);

    const auto still = composeStillImage(traced, 1.0, std::make_shared<ReaderFrameSource>(),
                                         test::shippedPictures());
    const auto plain = composeStillImage(snapshot(), 1.0, std::make_shared<ReaderFrameSource>(),
                                         test::shippedPictures());
    ASSERT_TRUE(still && plain);
    EXPECT_EQ(*still, *plain);
}

TEST_F(StillImageExportTest, InsideAPushTransitionBothClipsShow)
{
    // The transition takes up the last second of the clip that carries it, from 1.0 to 2.0. With
    // linear timing 1.5 is exactly half of the way, so the clips meet at x = 960, the middle of
    // the 1920 pixels.
    ZelEditorState pushing = stillLook();
    pushing.sceneTransitionStyleRawValue = "pushLeft";
    pushing.sceneTransitionAnimationDuration = 1.0;
    pushing.sceneTransitionAnimationTimingRawValue = "linear";
    m_first.editorState = pushing;

    // Halfway through the last second of the red clip: red on the left, blue on the right.
    ASSERT_TRUE(run(request(1.5, StillImageFormat::png, "push.png")));
    const QImage push(path("push.png"));
    // Both samples are 380 pixels from the middle: 580 on the left and 1340 on the right.
    EXPECT_TRUE(isColour(push.pixel(480 + 100, 540), Qt::red))
        << QColor(push.pixel(580, 540)).name().toStdString();
    EXPECT_TRUE(isColour(push.pixel(1440 - 100, 540), Qt::blue));

    if (qEnvironmentVariableIsSet("FRAMBOLT_SCREENSHOT_DIR"))
        push.save(
            QDir(qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR")).filePath("still_push_left.png"));

    // With the next clip unreadable only the outgoing clip is drawn.
    QFile::remove(path("blue.mp4"));
    // The file exists but cannot be decoded. The export still succeeds, unlike the earlier one
    // where the unreadable source belonged to the clip shown at that instant and not to the one
    // coming in.
    QFile broken(path("blue.mp4"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a video");
    broken.close();
    ASSERT_TRUE(run(request(1.5, StillImageFormat::png, "alone.png")));
    const QImage alone(path("alone.png"));
    EXPECT_TRUE(isColour(alone.pixel(580, 540), Qt::red));
    // The half that the incoming clip would fill stays fully transparent; not even the background
    // colour is drawn there.
    EXPECT_EQ(qAlpha(alone.pixel(1340, 540)), 0);
}

// A composer keeps the background and the shadows from one still to the next: each still
// must still come out as one drawn from scratch, whatever changed in between.
TEST_F(StillImageExportTest, AComposerKeptBetweenStillsDrawsEachAsAFreshOne)
{
    // Starts from the same base look for each still, so the changes do not add up: the still with
    // another background colour is back at a padding of 40.
    const auto withLook = [this](const std::function<void(ZelEditorState&)>& change) {
        ZelEditorState look = stillLook();
        look.cornerRadius = 24;
        look.shadowStrength = 60;
        change(look);
        FrameProjectSnapshot s = snapshot();
        s.projectLook = look; // the clips have no look of their own
        return s;
    };
    // The order matters. Neighbouring entries differ in the clip or in the look, so a kept
    // background or shadow that no longer fits would show as a difference. The last entry repeats
    // the first, right after a still without a shadow.
    const struct {
        const char* what;
        double time;
        std::function<void(ZelEditorState&)> change;
    } stills[] = {
        {"the first still", 1.0, [](ZelEditorState&) {}},
        {"the same look, the next clip", 3.0, [](ZelEditorState&) {}},
        {"a wider padding", 3.0, [](ZelEditorState& l) { l.paddingAmount = 120; }},
        {"another background colour", 3.0,
         [](ZelEditorState& l) { l.backgroundColor = RGBAColorData::fromQColor(Qt::darkGreen); }},
        {"a gradient", 1.0,
         [](ZelEditorState& l) {
             l.backgroundModeRawValue = "Gradient";
             l.selectedGradientPresetID = "tealDusk";
         }},
        {"no shadow, square corners", 1.0,
         [](ZelEditorState& l) {
             l.shadowStrength = 0;
             l.cornerRadius = 0;
         }},
        {"back to the first", 1.0, [](ZelEditorState&) {}},
    };
    // The composer and its source live across the whole loop, while the reference image gets a new
    // source and a separate composeStillImage() call each time round.
    StillImageComposer composer(test::shippedPictures());
    ReaderFrameSource source;
    for (const auto& still : stills) {
        SCOPED_TRACE(still.what);
        const FrameProjectSnapshot s = withLook(still.change);
        const auto kept = composer.compose(s, still.time, source);
        const auto fresh = composeStillImage(s, still.time, std::make_shared<ReaderFrameSource>(),
                                             test::shippedPictures());
        ASSERT_TRUE(kept && fresh);
        EXPECT_EQ(*kept, *fresh);
    }
}

TEST(GeneratedVideoFrame, PastTheEndGivesTheLastFrame)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("fade.mp4");
    // Black to white over 1 s: the last frame is the brightest.
    ASSERT_TRUE(test::runFfmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x64:r=10:d=1", "-vf",
                                 "geq=lum='255*N/9':cb=128:cr=128", "-c:v", "libx264", "-pix_fmt",
                                 "yuv420p", path}));
    // The video has ten frames, N = 0 to 9, with a luma of 255*N/9: frame 0 is black, and frame 9,
    // on show from 0.9 to 1.0 s, is white. So 0.95 asks for the last frame from inside the video,
    // while 50 and -3 lie beyond its two ends.
    auto last = generatedVideoFrameImage(path, 0.95);
    auto past = generatedVideoFrameImage(path, 50);
    auto before = generatedVideoFrameImage(path, -3);
    ASSERT_TRUE(last && past && before);
    EXPECT_EQ(past->pixel(32, 32), last->pixel(32, 32));
    // The pixel must also be bright, since two dark frames would be equal as well.
    EXPECT_GT(qGray(past->pixel(32, 32)), 200);
    EXPECT_LT(qGray(before->pixel(32, 32)), 30);
    // A missing file gives no image, even for a time that would be valid in an existing one.
    EXPECT_FALSE(generatedVideoFrameImage(dir.filePath("missing.mp4"), 0));
}

} // namespace
} // namespace frambolt

namespace frambolt {
namespace {

// A JPEG stored sideways (left half red, right half blue) with the EXIF orientation "rotate
// 90° clockwise to show".
QByteArray sidewaysJpeg()
{
    // Wider than high, so a quarter turn shows in the size alone: 64 x 32 has to become 32 x 64.
    QImage stored(64, 32, QImage::Format_RGB32);
    stored.fill(Qt::red);
    for (int y = 0; y < 32; ++y)
        for (int x = 32; x < 64; ++x)
            stored.setPixel(x, y, qRgb(0, 0, 255));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    stored.save(&buffer, "JPEG", 95);
    // The literal is split before Exif because a hex escape takes in all the hex digits that
    // follow it: in one piece, the E would become part of the number in front.
    const char exif[] = "\xFF\xE1\x00\x22"
                        "Exif\0\0"
                        "MM\0\x2A\0\0\0\x08"
                        "\0\x01"
                        "\x01\x12\0\x03\0\0\0\x01\0\x06\0\0"
                        "\0\0\0\0";
    // A JPEG opens with a two-byte start marker, and the segment goes in directly behind it. The
    // length is passed explicitly because the data contains zero bytes; the 1 taken off is the
    // terminating zero of the literal.
    jpeg.insert(2, QByteArray(exif, sizeof exif - 1));
    return jpeg;
}

TEST(PictureFrames, AnExifRotatedPictureComesUpright)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("sideways.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sidewaysJpeg());
    file.close();
    ReaderFrameSource source;
    auto picture = source.frame({QUrl::fromLocalFile(file.fileName()), 0, SourceFrameRole::main});
    ASSERT_TRUE(picture) << picture.error().message.toStdString();
    ASSERT_EQ(picture->size(), QSize(32, 64));
    // A clockwise quarter turn brings the stored left edge to the top. The colours now meet at row
    // 32, and rows 8 and 56 are each 24 rows away from there, clear of the smearing JPEG causes at
    // the edge.
    EXPECT_GT(qRed(picture->pixel(16, 8)), 200);   // the left half now on top
    EXPECT_GT(qBlue(picture->pixel(16, 56)), 200); // the right half below
}

} // namespace
} // namespace frambolt
