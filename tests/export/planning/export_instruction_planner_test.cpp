/*
 * Builds small timelines, plans their export at 30 frames a second and checks the slices, progress
 * reports and pictures that come back. The fixture's plan() carries each test: it turns the
 * timeline into a snapshot, builds a composition from that and passes both to the planner with the
 * picture sources and a reporter. Tests set up the timeline, the looks or m_pictures before that
 * call, then look slices up by time in the returned plan or read m_reports. The last test swaps in
 * its own annotation source to measure how many picture bytes a long plan holds.
 */
#include "export/planning/export_composition_builder.h"
#include "export/planning/export_instruction_planner.h"

#include "export_planning_fixture.h"
#include "media/frame_stamp.h"
#include "render/backgrounds/background_pictures.h"
#include "render/frame/media_window_geometry.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::exportClip;
using test::rectangleAnnotation;

// Serves as the project look in plan() and as the base that tests copy before changing the fields
// they are about, so an edit here touches every test of the fixture.
ZelEditorState colorLook()
{
    ZelEditorState look;
    look.canvasRatioRawValue = "16:9";
    look.backgroundModeRawValue = "Color";
    look.backgroundColor = RGBAColorData::fromQColor(QColor(40, 90, 160));
    look.paddingAmount = 80;
    return look;
}

const QRect kAnnotationRect(10, 20, 30, 40);

// Plans instructions for timelines of one generated recording (6 s of stamped frames), with
// the shipped background pictures and the stand-in annotation and scene-transition pictures.
class ExportInstructionPlanning : public ::testing::Test {
protected:
    // A fatal assertion here keeps gtest from running the test body, so no test plans with a
    // recording that could not be written.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_screen = m_dir.filePath("screen.mp4");
        ASSERT_TRUE(test::writeStampedClip(m_screen, QSize(160, 96), 180, 30, false));
        // The pictures come from the source tree, so the test run has to set FRAMBOLT_SOURCE_DIR;
        // without it QDir falls back to the working directory.
        m_pictures.backgroundPictures = std::make_shared<BackgroundPictures>(
            QStringList{QDir(qEnvironmentVariable("FRAMBOLT_SOURCE_DIR")).filePath("resources")});
        m_pictures.annotations =
            std::make_shared<RectangleAnnotationPictureSource>(kAnnotationRect, Qt::red);
    }

    TimelineClip screenClip(double start, double duration, std::optional<ZelEditorState> look = {})
    {
        TimelineClip clip = exportClip(m_screen, start, duration);
        if (!look)
            look = colorLook();
        clip.editorState = look;
        return clip;
    }

    // Leaves the snapshot and composition of the latest call in the members. A test may call it
    // several times, but nothing here clears m_reports between calls.
    std::expected<ExportInstructionPlan, FeatureError>
    plan(const TimelineProject& timeline, std::optional<ExportTimeRange> range = {},
         QSize stage = QSize(320, 180))
    {
        m_snapshot = test::planningSnapshot(timeline, 30, stage);
        m_snapshot.frames.projectLook = colorLook();
        auto composition = buildExportComposition(m_snapshot);
        // ASSERT_TRUE cannot be used in a function that returns a value, so the failure is
        // recorded here and the error is returned by hand below.
        EXPECT_TRUE(composition);
        if (!composition)
            return std::unexpected(composition.error());
        m_composition = *composition;
        ExportInstructionPlanRequest request;
        request.range = range.value_or(ExportTimeRange{MediaTime::zero(), m_composition.duration});
        // The two ends are given in reverse. The progress test expects values climbing from 0.1 to
        // 0.2, so the planner has to put them in order itself.
        request.progressStart = 0.2;
        request.progressEnd = 0.1;
        request.phase = "Preparing frames";
        request.detail = "Building compositor instructions for this export.";
        return planExportInstructions(m_snapshot, m_composition, request, m_pictures,
                                      m_reports.reporter());
    }

    // Declared first and so destroyed last: the recordings stay on disk while the other members
    // are torn down.
    QTemporaryDir m_dir;
    QString m_screen;
    ExportPictureServices m_pictures;
    ExportPlanningSnapshot m_snapshot;
    ExportComposition m_composition;
    test::RecordedReports m_reports;
};

TEST_F(ExportInstructionPlanning, APlainSegmentIsOneInstruction)
{
    // The zoom runs inside the clip, starting at 0.5 s, yet it must not cut the segment. It
    // travels as a keyframe within the single instruction instead.
    ZelEditorState zoomed = colorLook();
    ZelZoomKeyframe key;
    key.time = 0.5;
    key.zoomPercent = 200;
    key.animationDuration = 0.5;
    zoomed.mediaZoomKeyframes = {key};
    TimelineProject timeline = TimelineProject::empty("Demo");
    timeline.append(screenClip(0, 2, zoomed), TimelineTrackKind::screen);

    const auto got = plan(timeline);
    ASSERT_TRUE(got) << got.error().message.toStdString();
    ASSERT_EQ(got->instructions.size(), 1u);
    const ExportInstruction& only = *got->instructions[0];
    EXPECT_EQ(only.timeRange, (ExportTimeRange{MediaTime::zero(), MediaTime(60, 30)}));
    EXPECT_FALSE(only.annotations);
    EXPECT_FALSE(only.camera);
    EXPECT_FALSE(only.hasCameraTrack);
    EXPECT_EQ(only.zoomKeyframes.size(), 1u);
    // Slices are half-open: 2 s is frames 0 to 59, so frame 59 is found and frame 60 is already
    // outside. The result points into the plan, which must outlive it.
    EXPECT_EQ(got->instructionAt(MediaTime(59, 30)), &only);
    EXPECT_EQ(got->instructionAt(MediaTime(60, 30)), nullptr);
    EXPECT_TRUE(m_reports.logged("Video composition validation valid=true"));
    EXPECT_TRUE(m_reports.logged("Prepared compositor instructions=1 "
                                 "range=[start=0.000s duration=2.000s]"));
}

TEST_F(ExportInstructionPlanning, ReportsProgressEveryFourthSliceUpToTheTop)
{
    // The 39 annotations follow one another without gaps from 0 to 9.75 s. With the bare rest up
    // to 10 s that makes 40 slices, and a report after each fourth one makes 10.
    ZelEditorState look = colorLook();
    for (int i = 0; i < 39; ++i)
        look.annotations.push_back(rectangleAnnotation(0.25 * i, 0.25));
    TimelineProject timeline = TimelineProject::empty("Demo");
    timeline.append(screenClip(0, 10, look), TimelineTrackKind::screen);

    // The recording is 6 s long: the clip's last 4 s hold its last frame.
    const auto got = plan(timeline);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->estimatedSlices, 40);
    EXPECT_EQ(got->instructions.size(), 40u);
    // Other phases report through the same recorder, so the slice updates are picked out by the
    // phase name that the request carried.
    std::vector<EditorExportProgressUpdate> slices;
    for (const auto& update : m_reports.updates)
        if (update.phase == "Preparing frames")
            slices.push_back(update);
    ASSERT_EQ(slices.size(), 10u);
    // The first report comes after 4 of 40 slices: 0.1 + 0.1 * 4 / 40 = 0.11. The tenth reaches
    // 0.2.
    for (std::size_t i = 0; i < slices.size(); ++i)
        EXPECT_NEAR(slices[i].progress, 0.1 + 0.1 * double(4 * (i + 1)) / 40, 1e-12);
    EXPECT_DOUBLE_EQ(slices.back().progress, 0.2);
    EXPECT_EQ(slices[0].detail, "Building compositor instructions for this export. "
                                "Prepared 4 of 40 compositor slices.");
    // Validation reports last and stays at the top of the range, so progress does not fall back
    // after the slices.
    EXPECT_EQ(m_reports.updates.back().phase, "Validating export");
    EXPECT_DOUBLE_EQ(m_reports.updates.back().progress, 0.2);
}

TEST_F(ExportInstructionPlanning, ShadowAndMotionBlurScaleWithTheStage)
{
    ZelEditorState look = colorLook();
    look.shadowStrength = 0;
    look.layerMotionBlurEnabled = true;
    TimelineProject timeline = TimelineProject::empty("Demo");
    timeline.append(screenClip(0, 1, look), TimelineTrackKind::screen);
    // k is the expected scale against a stage 1080 high. A height of 100 would give about 0.09, so
    // the 0.2 expected there is a lower limit.
    struct Case {
        QSize stage;
        double k;
    };
    for (const Case& c :
         {Case{{1920, 1080}, 1.0}, Case{{1280, 720}, 720.0 / 1080}, Case{{320, 100}, 0.2}}) {
        SCOPED_TRACE(c.stage.width());
        const auto got = plan(timeline, {}, c.stage);
        ASSERT_TRUE(got);
        const ExportInstruction& i = *got->instructions.at(0);
        // The radius has a floor of 1: the three stages give 3, 2 and, instead of 0.6, 1. The
        // offset below stays at 2 on all three, and a shadow strength of 0 removes neither.
        EXPECT_NEAR(i.windowShadowRadius, std::max(3 * c.k, 1.0), 1e-9);
        EXPECT_DOUBLE_EQ(i.windowShadowOffsetY, 2.0);
        EXPECT_NEAR(i.windowMotionBlurRadius, 6 * c.k, 1e-9);
        EXPECT_FALSE(i.windowRect.isEmpty());
    }
}

TEST_F(ExportInstructionPlanning, SceneTransitionsReplaceLayerIntroAndOutro)
{
    ZelEditorState outgoing = colorLook();
    outgoing.sceneTransitionStyleRawValue = "pushLeft";
    outgoing.layerAnimationDuration = 0.5;
    outgoing.annotations = {rectangleAnnotation(0.5, 0.5)};
    ZelEditorState incoming = colorLook();
    incoming.layerAnimationDuration = 0.5;
    TimelineProject timeline = TimelineProject::empty("Demo");
    const TimelineClip first = screenClip(0, 2, outgoing);
    TimelineClip second = screenClip(2, 2, incoming);
    TimelineClip hidden = screenClip(4, 1, outgoing);
    hidden.isHidden = true;
    timeline.append(first, TimelineTrackKind::screen);
    timeline.append(second, TimelineTrackKind::screen);
    timeline.append(hidden, TimelineTrackKind::screen);

    const auto got = plan(timeline);
    ASSERT_TRUE(got);
    // Frame 50 is at about 1.67 s, within the last 0.5 s of the first clip, where its push to the
    // second clip runs from 1.5 s. The layer outro is put at the clip's end, 2.0 s, so it never
    // gets to play inside the clip.
    const ExportInstruction* out = got->instructionAt(MediaTime(50, 30));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->mainSceneTransitionStyleRawValue, "pushLeft");
    EXPECT_NEAR(*out->mainSceneTransitionStartTime, 1.5, 1e-9);
    EXPECT_DOUBLE_EQ(out->mainTransitionOutStartTime, 2.0);

    const ExportInstruction* in = got->instructionAt(MediaTime(70, 30));
    ASSERT_TRUE(in);
    // The intro start is moved back by its own 0.5 s, so it is over by the time the clip begins at
    // 2 s and the push alone brings the clip in.
    EXPECT_DOUBLE_EQ(in->mainTransitionInStartTime, 2.0 - 0.5);
    EXPECT_FALSE(in->mainSceneTransitionStyleRawValue);

    // Frame 140 lies in the hidden clip. It has the pushLeft look too, but no clip follows it, and
    // the clip before it sets no scene transition, so the intro keeps its normal start at 4 s.
    const ExportInstruction* last = got->instructionAt(MediaTime(140, 30));
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->mainIsHidden);
    EXPECT_FALSE(last->mainSceneTransitionStyleRawValue);
    EXPECT_DOUBLE_EQ(last->mainTransitionInStartTime, 4.0);
}

TEST_F(ExportInstructionPlanning, ARangeWithoutSegmentsIsAnError)
{
    TimelineProject timeline = TimelineProject::empty("Demo");
    timeline.append(screenClip(0, 1), TimelineTrackKind::screen);
    // The range covers 2 s to 3 s, while the timeline ends at 1 s.
    const auto got = plan(timeline, ExportTimeRange{MediaTime(60, 30), MediaTime(30, 30)});
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(),
              (FeatureError{"Frambolt.Export", 4, "No valid export instructions available."}));
}

// The frames, backgrounds included, are drawn by the frame renderer: a plan of segments
// with backgrounds and no annotations holds no picture at all.
TEST_F(ExportInstructionPlanning, PlanningDrawsNoBackground)
{
    TimelineProject timeline = TimelineProject::empty("Demo");
    for (int i = 0; i < 3; ++i)
        timeline.append(screenClip(i, 1), TimelineTrackKind::screen);
    ZelEditorState blurred = colorLook();
    blurred.backgroundBlur = 10;
    // Changes the middle clip in place. Its blurred background must not be drawn during planning
    // either.
    timeline.tracks[0].clips[1].editorState = blurred;
    const auto got = plan(timeline);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->instructions.size(), 3u);
    EXPECT_EQ(got->heldPictureBytes(), 0);
}

TEST_F(ExportInstructionPlanning, AnnotationPicturesAreDrawnOnDemandAndCut)
{
    ZelEditorState look = colorLook();
    const ZelAnnotation shown = rectangleAnnotation(0.5, 1);
    look.annotations = {shown};
    TimelineProject timeline = TimelineProject::empty("Demo");
    timeline.append(screenClip(0, 2, look), TimelineTrackKind::screen);

    const auto got = plan(timeline);
    ASSERT_TRUE(got);
    // The annotation is shown from 0.5 to 1.5 s, which cuts the 2 s clip into a bare slice, an
    // annotated one and another bare one.
    ASSERT_EQ(got->instructions.size(), 3u);
    EXPECT_FALSE(got->instructionAt(MediaTime(5, 30))->annotations);
    const ExportInstruction* middle = got->instructionAt(MediaTime(30, 30));
    ASSERT_TRUE(middle && middle->annotations);
    const ExportAnnotationPictureSlot& slot = *middle->annotations;
    EXPECT_EQ(slot.request().annotations, std::vector<ZelAnnotation>{shown});
    // Placed over the window where frames draw it, between pixels here; the instruction's
    // window is that rectangle on whole pixels.
    const QRectF canvas = mainMediaWindowRect(QSizeF(slot.request().stageSize),
                                              middle->mainNaturalSize, *middle->look);
    EXPECT_EQ(slot.request().canvasRect, canvas);
    // Guards the check above: were the window on whole pixels, both rectangles would be equal and
    // the test could not tell which one the request uses.
    EXPECT_NE(canvas, QRectF(middle->windowRect));
    // The picture is drawn for the middle of its slice: halfway between 0.5 and 1.5 s.
    EXPECT_DOUBLE_EQ(slot.request().timelineTime, 1.0);
    EXPECT_EQ(slot.heldBytes(), 0) << "nothing is drawn while planning";

    const auto picture = slot.picture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->origin, kAnnotationRect.topLeft());
    EXPECT_EQ(picture->image.size(), kAnnotationRect.size());
    EXPECT_EQ(slot.picture(), picture) << "drawn once";
    EXPECT_EQ(slot.heldBytes(), 30 * 40 * 4);
    // Drawing and releasing both work through a const reference, so the held picture is state that
    // a slot changes even in a const plan.
    slot.release();
    EXPECT_EQ(slot.heldBytes(), 0);
}

TEST_F(ExportInstructionPlanning, TheCameraIsFixedPerSlice)
{
    const QString cameraPath = m_dir.filePath("camera.mp4");
    ASSERT_TRUE(test::writeStampedClip(cameraPath, QSize(64, 48), 60, 30, false));
    TimelineProject timeline = TimelineProject::empty("Demo");
    timeline.append(screenClip(0, 2), TimelineTrackKind::screen);
    const TimelineClip camera = exportClip(cameraPath, 0.5, 1);
    timeline.append(camera, TimelineTrackKind::camera);

    const auto got = plan(timeline);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->instructions.size(), 3u);
    const ExportInstruction* before = got->instructionAt(MediaTime(5, 30));
    // hasCameraTrack is set even in slices where no camera shows; camera is filled just where a
    // camera clip covers the slice, here 0.5 to 1.5 s.
    EXPECT_TRUE(before->hasCameraTrack);
    EXPECT_FALSE(before->camera);
    const ExportInstruction* during = got->instructionAt(MediaTime(30, 30));
    ASSERT_TRUE(during->camera);
    const ExportInstructionCamera& shown = *during->camera;
    EXPECT_EQ(shown.clipID, camera.id);
    EXPECT_EQ(shown.segmentIndex, 0);
    EXPECT_DOUBLE_EQ(shown.clipStartTime, 0.5);
    EXPECT_DOUBLE_EQ(shown.clipEndTime, 1.5);
    ASSERT_TRUE(shown.rect && shown.transform);
    // The camera picture covers its rectangle, centred.
    const QRectF mapped = shown.transform->mapRect(QRectF(0, 0, 64, 48));
    // The rectangle is shrunk by half a pixel on each side, so rounding to whole pixels does not
    // fail the cover check.
    EXPECT_TRUE(mapped.contains(QRectF(*shown.rect).adjusted(0.5, 0.5, -0.5, -0.5)));
    EXPECT_NEAR(mapped.center().x(), QRectF(*shown.rect).center().x(), 0.5);
    EXPECT_NEAR(mapped.center().y(), QRectF(*shown.rect).center().y(), 0.5);
    EXPECT_GE(during->cameraCornerRadius, 1);
}

// Draws a caption box already cut to its bounds, as a text renderer does.
class CaptionBoxSource final : public ExportAnnotationPictureSource {
public:
    std::optional<ExportAnnotationPicture>
    picture(const ExportAnnotationPictureRequest& request) const override
    {
        if (request.annotations.empty())
            return std::nullopt;
        // The box covers x 160 to 1760 and y 900 to 1040, inside the 1920x1080 stage, and takes
        // 1600 * 140 * 4 = 896000 bytes. QImage leaves new pixels uninitialised, hence the fill.
        QImage box(1600, 140, QImage::Format_ARGB32_Premultiplied);
        box.fill(Qt::white);
        return ExportAnnotationPicture{box, QPoint(160, 900), {}};
    }
};

// A two-minute 1080p export with 40 fading captions: planning holds no picture, and drawing
// each slice's captions when its frames are rendered, then releasing them, keeps the pictures
// held at any time small.
TEST_F(ExportInstructionPlanning, LongCaptionedExportsHoldFewPictures)
{
    const QString still = m_dir.filePath("still.png");
    ASSERT_TRUE(test::stampedFrame(QSize(1920, 1080), 7).save(still));
    ZelEditorState look = colorLook();
    for (int i = 0; i < 40; ++i) {
        // Captions start every 3 s and last 2.5 s, so 0.5 s without any caption lies between two
        // of them. The last one ends at 119.5 s, before the clip does.
        ZelAnnotation caption = rectangleAnnotation(3.0 * i, 2.5);
        caption.animationDuration = 0.5;
        look.annotations.push_back(caption);
    }
    TimelineProject timeline = TimelineProject::empty("Demo");
    TimelineClip clip = exportClip(still, 0, 120);
    clip.editorState = look;
    timeline.append(clip, TimelineTrackKind::screen);
    // Must be replaced before plan(), which passes m_pictures to the planner.
    m_pictures.annotations = std::make_shared<CaptionBoxSource>();

    const auto got = plan(timeline, {}, QSize(1920, 1080));
    ASSERT_TRUE(got);
    // Each caption fades in and out over 0.5 s, 15 frames each way, so 40 captions need more than
    // 1200 slices.
    EXPECT_GT(got->instructions.size(), 40u * 2 * 15) << "every fading frame is a slice";
    constexpr qsizetype kBudget = 256 * 1024 * 1024;
    EXPECT_EQ(got->heldPictureBytes(), 0);
    qsizetype peak = 0;
    int drawn = 0;
    for (const auto& instruction : got->instructions) {
        if (!instruction->annotations)
            continue;
        ASSERT_TRUE(instruction->annotations->picture());
        // Measured while the slot still holds its picture, for the first captioned slice and each
        // fiftieth after it. Released slots count nothing, so the peak must equal exactly one box,
        // a far tighter check than the budget.
        if (drawn++ % 50 == 0)
            peak = std::max(peak, got->heldPictureBytes());
        instruction->annotations->release();
    }
    EXPECT_LT(peak, kBudget);
    EXPECT_EQ(peak, qsizetype(1600) * 140 * 4);
}

} // namespace
} // namespace frambolt
