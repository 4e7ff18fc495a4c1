// Pictures far larger than any stage (bigger than what Qt's image reader allocates at full
// size) on the timeline: the preview draws them and the export writes them; a picture that
// cannot be read once it is on the timeline ends the export naming its layer.
#include "export/video/video_export.h"

#include "export/reporting/export_errors.h"
#include "export/sources/reader_frame_source.h"
#include "media/decodable_media.h"
#include "media/frame_reader.h"
#include "render/compositor/frame_renderer.h"

#include "../video_export_fixture.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

constexpr QSize kPictureStage(320, 180);

// A one-colour PNG of `size` written by the ffmpeg CLI, so the test never holds it whole.
bool writeLargePng(const QString& path, QSize size, const QString& colour)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                            QStringLiteral("color=c=%1:s=%2x%3,format=rgb24")
                                                .arg(colour)
                                                .arg(size.width())
                                                .arg(size.height()),
                                            "-frames:v", "1", path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 && QFile::exists(path);
}

// Whether `image` shows `colour` at its centre, within a codec's rounding.
::testing::AssertionResult showsAtCentre(const QImage& image, QColor colour)
{
    if (image.isNull())
        return ::testing::AssertionFailure() << "no picture";
    const QColor seen = image.pixelColor(image.width() / 2, image.height() / 2);
    const int off =
        std::max({std::abs(seen.red() - colour.red()), std::abs(seen.green() - colour.green()),
                  std::abs(seen.blue() - colour.blue())});
    if (off <= 12)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "centre is " << qPrintable(seen.name()) << ", not " << qPrintable(colour.name());
}

class LargePictureExportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_square = s_dir->filePath("square 8000.png");
        s_wide = s_dir->filePath("wide 12000.png");
        s_ready = writeLargePng(s_square, {8000, 8000}, "0x2080e0") &&
                  writeLargePng(s_wide, {12000, 3000}, "0xe08020");
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        if (!s_ready)
            GTEST_SKIP() << "ffmpeg could not write the large pictures";
        m_temporaries.emplace(m_dir.path());
    }

    // The square picture for the first half second, the wide one for the second.
    ExportPlanningSnapshot twoPictures(const QString& square, const QString& wide) const
    {
        TimelineProject timeline = TimelineProject::empty(QStringLiteral("pictures"));
        timeline.append(test::videoClip(square, 0, 0.5), TimelineTrackKind::screen);
        timeline.append(test::videoClip(wide, 0.5, 0.5), TimelineTrackKind::screen);
        return test::exportSnapshot(timeline, kPictureStage, test::fullStageLook(), 10);
    }

    std::expected<void, FeatureError> exportTimeline(const ExportPlanningSnapshot& snapshot,
                                                     const QString& output)
    {
        ExportPictureServices pictures;
        pictures.backgroundPictures = test::shippedBackgroundPictures();
        VideoExportRun run = m_recorded.makeRun();
        return exportVideo(snapshot, pictures, test::videoJob(snapshot, VideoExportFormat::mp4, 10),
                           output, run);
    }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline QString s_square;
    static inline QString s_wide;
    static inline bool s_ready = false;
    QTemporaryDir m_dir;
    std::optional<test::TemporaryFolderOverride> m_temporaries;
    test::RecordedRun m_recorded;
};

const QColor kSquareBlue(0x20, 0x80, 0xe0);
const QColor kWideOrange(0xe0, 0x80, 0x20);

// What an import checks lets them in, through the descriptor the import holds.
TEST_F(LargePictureExportTest, TheImportCheckLetsThemIn)
{
    for (const QString& picture : {s_square, s_wide}) {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto checked = checkDecodableMedia(picture, PromisedMedia::picture, file.handle());
        EXPECT_TRUE(checked) << checked.error().message.toStdString();
    }
}

// The preview's pictures come from the same reader (its live frames aside) at its default
// bound: each picture's colour fills the window of its frame.
TEST_F(LargePictureExportTest, ThePreviewDrawsEachPicture)
{
    ExportPlanningSnapshot snapshot = twoPictures(s_square, s_wide);
    snapshot.frames.settings.target = FrameRenderTarget::preview;
    FrameRenderer renderer(std::make_shared<ReaderFrameSource>(),
                           test::shippedBackgroundPictures());
    for (const auto& [time, colour] :
         {std::pair{0.25, kSquareBlue}, std::pair{0.75, kWideOrange}}) {
        auto rendered = renderer.render(snapshot.frames, time);
        ASSERT_TRUE(rendered);
        EXPECT_TRUE(rendered->failures.empty())
            << rendered->failures.front().error.message.toStdString();
        EXPECT_TRUE(showsAtCentre(finishedFrameImage(*rendered, nullptr), colour)) << time;
    }
}

TEST_F(LargePictureExportTest, TheExportShowsEachPicture)
{
    const QString output = m_dir.filePath("pictures.mp4");
    auto exported = exportTimeline(twoPictures(s_square, s_wide), output);
    ASSERT_TRUE(exported) << exported.error().message.toStdString();
    auto reader = FrameReader::open(output);
    ASSERT_TRUE(reader);
    for (const auto& [time, colour] :
         {std::pair{0.25, kSquareBlue}, std::pair{0.75, kWideOrange}}) {
        auto frame = (*reader)->frameAt(MediaTime::fromSeconds(time));
        ASSERT_TRUE(frame);
        EXPECT_TRUE(showsAtCentre(frame->image, colour)) << time;
    }
    EXPECT_TRUE(m_temporaries->exportTemporaries().isEmpty());
}

// The picture went bad after it was put on the timeline (the file swapped for a damaged one):
// the export fails naming the layer instead of writing the background in its place.
TEST_F(LargePictureExportTest, APictureThatCannotBeReadEndsTheExportNamingItsLayer)
{
    const QString damaged = m_dir.filePath("damaged.png");
    ASSERT_TRUE(QFile::copy(s_wide, damaged));
    const ExportPlanningSnapshot snapshot = twoPictures(s_square, damaged);
    {
        // Its header stays, its pixel data goes.
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray head = file.read(64);
        file.resize(0);
        file.seek(0);
        file.write(head + QByteArray(256, '\x5a'));
    }
    const QString output = m_dir.filePath("pictures.mp4");
    auto exported = exportTimeline(snapshot, output);
    ASSERT_FALSE(exported);
    EXPECT_EQ(exported.error().code, int(ExportErrorCode::undrawableLayer));
    EXPECT_TRUE(exported.error().message.startsWith("The layer “damaged” could not be drawn: "))
        << exported.error().message.toStdString();
    EXPECT_TRUE(exported.error().message.contains("damaged.png"));
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_TRUE(m_temporaries->exportTemporaries().isEmpty());
    // One attempt: a layer that cannot be read is not tried again with every encoder profile.
    EXPECT_EQ(m_recorded.lines().filter("Preset ").filter(" failed -> ").size(), 1)
        << m_recorded.lines().join('\n').toStdString();
}

// A huge uploaded background is read small enough to load and shows round the window; one
// that lies on disk but cannot be read ends the export naming it instead of the plain colour.
TEST_F(LargePictureExportTest, ABackgroundPictureShowsOrEndsTheExportNamingIt)
{
    const QString damaged = m_dir.filePath("backdrop.png");
    ASSERT_TRUE(QFile::copy(s_square, damaged));
    for (const QString& background : {s_square, damaged}) {
        SCOPED_TRACE(background.toStdString());
        ZelEditorState look = test::fullStageLook();
        look.backgroundModeRawValue = QStringLiteral("Image");
        look.uploadedBackgroundURL = QUrl::fromLocalFile(background);
        look.backgroundColor = RGBAColorData::fromQColor(Qt::black);
        look.paddingAmount = 80;
        TimelineProject timeline = TimelineProject::empty(QStringLiteral("backdrop"));
        timeline.append(test::videoClip(s_wide, 0, 0.3), TimelineTrackKind::screen);
        const auto snapshot = test::exportSnapshot(timeline, kPictureStage, look, 10);
        if (background == damaged) {
            QFile file(damaged);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            const QByteArray head = file.read(64);
            file.resize(0);
            file.seek(0);
            file.write(head + QByteArray(256, '\x5a'));
        }
        const QString output = m_dir.filePath("backdrop.mp4");
        auto exported = exportTimeline(snapshot, output);
        if (background == damaged) {
            ASSERT_FALSE(exported);
            EXPECT_EQ(exported.error().code, int(ExportErrorCode::undrawableLayer));
            EXPECT_TRUE(exported.error().message.contains("“backdrop.png”"))
                << exported.error().message.toStdString();
            EXPECT_FALSE(QFile::exists(output));
            continue;
        }
        ASSERT_TRUE(exported) << exported.error().message.toStdString();
        auto reader = FrameReader::open(output);
        ASSERT_TRUE(reader);
        auto frame = (*reader)->frameAt(MediaTime::fromSeconds(0.1));
        ASSERT_TRUE(frame);
        // The picture's blue, dimmed as every stage background is (the colour instead: black).
        const QColor corner = frame->image.pixelColor(3, 3);
        EXPECT_TRUE(corner.blue() > 120 && corner.blue() > 3 * corner.red())
            << qPrintable(corner.name());
        QFile::remove(output);
    }
}

} // namespace
} // namespace frambolt
