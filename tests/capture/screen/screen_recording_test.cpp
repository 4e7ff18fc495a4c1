// Screen recordings of a private Xvfb, probed with the real ffprobe and ffmpeg.
#include "capture/screen/screen_capture_service.h"

#include "capture/private_x_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace frambolt;
using frambolt::test::PrivateXServer;
using Code = ScreenCaptureServiceError::Code;

namespace {

// Numbers start at zero, so a value that ffprobe does not report fails the size and frame checks.
struct Probe {
    QString codec;
    QString codecTag;
    int width = 0;
    int height = 0;
    int frames = 0;
    double duration = 0;
};

// Has ffprobe read the whole stream to count its frames instead of relying on a count stored in
// the file. Gives nothing on a timeout or a failing exit code; output without a video stream gives
// a Probe with empty fields instead.
std::optional<Probe> probe(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
             QStringLiteral("-select_streams"), QStringLiteral("v:0"),
             QStringLiteral("-show_entries"),
             QStringLiteral(
                 "stream=codec_name,codec_tag_string,width,height,nb_read_frames:format=duration"),
             QStringLiteral("-of"), QStringLiteral("json"), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return std::nullopt;
    const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QJsonObject stream = root.value(QStringLiteral("streams")).toArray().first().toObject();
    Probe out;
    out.codec = stream.value(QStringLiteral("codec_name")).toString();
    out.codecTag = stream.value(QStringLiteral("codec_tag_string")).toString();
    out.width = stream.value(QStringLiteral("width")).toInt();
    out.height = stream.value(QStringLiteral("height")).toInt();
    // ffprobe writes this count, and the duration below, as JSON strings. Calling toInt() directly
    // on such a value would give 0, hence the step through toString().
    out.frames = stream.value(QStringLiteral("nb_read_frames")).toString().toInt();
    out.duration = root.value(QStringLiteral("format"))
                       .toObject()
                       .value(QStringLiteral("duration"))
                       .toString()
                       .toDouble();
    return out;
}

// The frame shown at `seconds`, decoded by the ffmpeg tool.
QImage frameAt(const QString& path, double seconds, const QString& folder)
{
    // The time is part of the name, so pictures taken at different times sit side by side. They
    // land in the folder given, which in these tests is the recordings' own, so files() lists them
    // too.
    const QString out = QDir(folder).filePath(QStringLiteral("probe-%1.png").arg(seconds));
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"),
             QStringLiteral("-ss"), QString::number(seconds), QStringLiteral("-i"), path,
             QStringLiteral("-frames:v"), QStringLiteral("1"), out});
    p.waitForFinished(60000);
    // The exit code is not looked at: when no picture can be loaded, the returned image is null.
    return QImage(out);
}

// Compares channel by channel, because lossy encoding and the conversion to YUV shift colours a
// little. Green and yellow differ by 255 in red, so a tolerance of 40 cannot mix them up.
bool near(const QColor& a, const QColor& b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Blocks the calling thread, so none of its Qt events are handled meanwhile. The sleep can last
// longer than asked, which is why the tests measure elapsed time where a limit depends on it.
void waitFor(double seconds)
{
    QThread::msleep(static_cast<unsigned long>(seconds * 1000));
}

} // namespace

// Each test gets its own server, folder and box, since googletest builds a new fixture for every
// test. The tests count on a 1920 x 1080 screen, with root y up to 1080 flipped into screen space.
class ScreenRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.isRunning())
            GTEST_SKIP() << "Xvfb could not be started";
        // Gives every pixel a known colour: grey all over, then a green box covering x 200 to 599
        // and y 200 to 499.
        server.fill(0, QRect(0, 0, 1920, 1080), Qt::darkGray);
        box = server.createWindow(
            {QRect(200, 200, 400, 300), QStringLiteral("pattern"), QByteArray("T"), Qt::green});
    }
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files); }

    PrivateXServer server;
    QTemporaryDir folder;
    std::uint32_t box = 0;
};

TEST_F(ScreenRecording, DisplayRecordingHasTheFramesAndPixelsOfTheScreen)
{
    ScreenCaptureService service;
    RecordingOptions options;
    options.mode = CaptureMode::display;
    options.frameRate = RecordingFrameRate::fps30;
    options.resolution = RecordingResolution::p1080;
    options.quality = RecordingQuality::balanced;
    options.exportFormat = VideoExportFormat::mp4;
    auto started = service.startRecording(options, folder.path());
    ASSERT_TRUE(started) << started.error().description().toStdString();
    EXPECT_TRUE(started->outputURL.toLocalFile().endsWith(QStringLiteral(".mp4")));
    EXPECT_EQ(started->captureAreaOnScreen, QRectF(0, 0, 1920, 1080));
    ASSERT_TRUE(started->startedAt);

    // The pattern changes half-way: green box first, then yellow.
    waitFor(1.5);
    // The rectangle is relative to the box, so it starts at (0, 0) and covers all of its 400 x 300
    // pixels.
    server.fill(box, QRect(0, 0, 400, 300), Qt::yellow);
    // The refused second start must leave the running recording alone; the rest of the test goes
    // on with that one.
    EXPECT_EQ(service.startRecording(options, folder.path()).error().description(),
              QStringLiteral("A screen recording is already active."));
    waitFor(1.5);
    // From the first frame (startedAt is when it was grabbed) to the stop request.
    const double recordedFor = started->startedAt->msecsTo(QDateTime::currentDateTime()) / 1000.0;
    auto stopped = service.stopRecording();
    ASSERT_TRUE(stopped) << stopped.error().description().toStdString();
    EXPECT_EQ(*stopped, started->outputURL.toLocalFile());
    EXPECT_EQ(service.stopRecording().error().description(),
              QStringLiteral("No active recording to stop."));

    const auto info = probe(*stopped);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->codec, QStringLiteral("h264"));
    EXPECT_EQ(info->width, 1920);
    EXPECT_EQ(info->height, 1080);
    // Frames are stamped by capture time: the movie lasts as long as the recording ran, up
    // to its last frame (an in-flight grab, or an earlier one when a starved machine drops
    // frames; the benchmark measures the drop rate).
    EXPECT_LE(info->duration, recordedFor + 0.5);
    // The box turned yellow about 1.5 s in, so a movie longer than 1.8 s reaches past the change.
    // The late picture below depends on that.
    ASSERT_GT(info->duration, 1.8);
    EXPECT_GT(info->frames, 5);
    // No more frames than 30 a second give over the time it ran (a loaded machine stretches
    // the waits above), with a few for the grab in flight at either end.
    EXPECT_LE(info->frames, int(recordedFor * 30) + 5);
    const QImage early = frameAt(*stopped, 0.5, folder.path());
    // Slightly before the end, as a seek to the very end may find no frame left to decode.
    const QImage late = frameAt(*stopped, info->duration - 0.05, folder.path());
    ASSERT_FALSE(early.isNull());
    ASSERT_FALSE(late.isNull());
    // The display is encoded at its own size, so picture and root coordinates agree. The box's
    // centre is (200 + 400 / 2, 200 + 300 / 2) = (400, 350), while (1500, 900) lies well outside
    // it.
    EXPECT_TRUE(near(early.pixelColor(400, 350), Qt::green))
        << early.pixelColor(400, 350).name().toStdString();
    EXPECT_TRUE(near(late.pixelColor(400, 350), Qt::yellow))
        << late.pixelColor(400, 350).name().toStdString();
    EXPECT_TRUE(near(late.pixelColor(1500, 900), Qt::darkGray));
    // Filtered by suffix because the pictures from frameAt are in the same folder.
    EXPECT_EQ(files().filter(QStringLiteral(".mp4")).size(), 1);
}

// The size the low-disk estimate works from is the one the take will have on this 1920 × 1080
// display, never the 4K box of the resolution.
TEST_F(ScreenRecording, ThePlannedSizeIsTheOneTheTakeWillHave)
{
    ScreenCaptureService service;
    struct Case {
        const char* name;
        CaptureMode mode;
        RecordingResolution resolution;
        std::optional<QRectF> region;
        QSize expected;
    };
    // A box larger than the source leaves the size alone, a smaller one scales it down, and an odd
    // region loses a pixel each way. With no region picked, the whole display is the estimate.
    for (const Case& c : {
             Case{"display, 4K box", CaptureMode::display, RecordingResolution::p4k, std::nullopt,
                  QSize(1920, 1080)},
             Case{"display, 720p", CaptureMode::display, RecordingResolution::p720, std::nullopt,
                  QSize(1280, 720)},
             Case{"region", CaptureMode::region, RecordingResolution::p1080,
                  QRectF(150, 1080 - 351, 301, 201), QSize(300, 200)},
             Case{"region not picked yet", CaptureMode::region, RecordingResolution::p4k,
                  std::nullopt, QSize(1920, 1080)},
         }) {
        SCOPED_TRACE(c.name);
        RecordingOptions options;
        options.mode = c.mode;
        options.resolution = c.resolution;
        options.selectedRegionOnScreen = c.region;
        EXPECT_EQ(service.plannedRecordingOutputSize(options), c.expected);
    }
    EXPECT_TRUE(files().isEmpty()) << "planning wrote something";
}

TEST_F(ScreenRecording, RegionRecordingIsTheEvenSizedCrop)
{
    ScreenCaptureService service;
    RecordingOptions options;
    options.mode = CaptureMode::region;
    // Screen space (y up): root rectangle (150, 150, 301, 201) around the box's corner.
    options.selectedRegionOnScreen = QRectF(150, 1080 - 351, 301, 201);
    options.exportFormat = VideoExportFormat::mov;
    auto started = service.startRecording(options, folder.path());
    ASSERT_TRUE(started) << started.error().description().toStdString();
    // The reported area keeps the odd 301 x 201 that was chosen; only the encoded picture is cut
    // to 300 x 200.
    EXPECT_EQ(started->captureAreaOnScreen, options.selectedRegionOnScreen);
    waitFor(1.0);
    auto stopped = service.stopRecording();
    ASSERT_TRUE(stopped) << stopped.error().description().toStdString();
    EXPECT_TRUE(stopped->endsWith(QStringLiteral(".mov")));
    const auto info = probe(*stopped);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 300);
    EXPECT_EQ(info->height, 200);
    const QImage frame = frameAt(*stopped, 0.5, folder.path());
    // The picture starts at root (150, 150), so the box begins at (50, 50) in it. Pixel (10, 10)
    // is root (160, 160), outside the box, and (250, 150) is root (400, 300), inside it.
    EXPECT_TRUE(near(frame.pixelColor(10, 10), Qt::darkGray));
    EXPECT_TRUE(near(frame.pixelColor(250, 150), Qt::green));
}

TEST_F(ScreenRecording, PausedTwiceGivesOneFileWithTheSegmentsDuration)
{
    ScreenCaptureService service;
    RecordingOptions options;
    options.mode = CaptureMode::window;
    options.selectedWindowID = box;
    options.exportFormat = VideoExportFormat::mov;
    auto started = service.startRecording(options, folder.path());
    ASSERT_TRUE(started) << started.error().description().toStdString();
    const QString first = started->outputURL.toLocalFile();
    // Resuming is only for a paused recording; a running one answers that it is already active.
    EXPECT_EQ(service.resumeRecording().error().code, Code::recordingAlreadyActive);

    waitFor(1.0);
    auto segment1 = service.pauseRecording();
    ASSERT_TRUE(segment1) << segment1.error().description().toStdString();
    EXPECT_EQ(*segment1, first);
    // Each segment has to be measured while paused: the stop puts the merged take at the first
    // segment's path and removes the part file.
    double sum = probe(*segment1)->duration;
    EXPECT_EQ(service.pauseRecording().error().code, Code::noActiveRecording);
    waitFor(1.0); // paused time is not recorded
    auto resumed = service.resumeRecording();
    ASSERT_TRUE(resumed) << resumed.error().description().toStdString();
    waitFor(1.0);
    auto segment2 = service.pauseRecording();
    ASSERT_TRUE(segment2);
    EXPECT_TRUE(segment2->endsWith(QStringLiteral("-part-2.mov")));
    sum += probe(*segment2)->duration;
    const double closedSegments = sum;
    QElapsedTimer lastSegment;
    // Started before the resume and read after the stop, so it covers the last segment plus the
    // time spent starting, closing and merging. That makes the sum an upper limit, not an exact
    // length.
    lastSegment.start();
    ASSERT_TRUE(service.resumeRecording());
    waitFor(1.0);
    auto stopped = service.stopRecording();
    sum += lastSegment.elapsed() / 1000.0;
    ASSERT_TRUE(stopped) << stopped.error().description().toStdString();
    EXPECT_EQ(*stopped, first);
    EXPECT_EQ(files(), QStringList{QFileInfo(first).fileName()}); // no part or merged files
    const auto merged = probe(first);
    ASSERT_TRUE(merged);
    // The closed segments in full plus the last one, whose length is its wall time less
    // the wait for its first frame.
    EXPECT_LE(merged->duration, sum + 0.3);
    // The last segment has about 1 s to run, so asking for 0.4 s of it leaves some 0.6 s for its
    // first frame to arrive.
    EXPECT_GE(merged->duration, closedSegments + 0.4);
    // Also shows that the pause was left out: about 3 s of segments allow 95 frames, while 4 s at
    // 30 a second would give 120.
    EXPECT_LE(merged->frames, sum * 30 + 5);
}

TEST_F(ScreenRecording, FailedMergeKeepsSegmentsAndTheRecorderUsable)
{
    ScreenCaptureService service;
    RecordingOptions options;
    options.mode = CaptureMode::display;
    options.resolution = RecordingResolution::p720;
    auto started = service.startRecording(options, folder.path());
    ASSERT_TRUE(started) << started.error().description().toStdString();
    waitFor(0.5);
    auto segment1 = service.pauseRecording();
    ASSERT_TRUE(segment1);
    // Opens a second segment, without which the stop would have nothing to merge.
    ASSERT_TRUE(service.resumeRecording());
    waitFor(0.5);
    // The first segment is damaged behind the recorder's back: the merge cannot read it.
    {
        // The inner scope closes the file, and so flushes the damaged content to disk, before the
        // stop tries to read it.
        QFile damaged(*segment1);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("not a movie");
    }
    auto stopped = service.stopRecording();
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().code, Code::recordingDidFail);
    // The intact second segment must survive the failure, as it still holds footage, while no
    // half-made merge result may stay behind.
    EXPECT_EQ(files().filter(QStringLiteral("-part-2.mp4")).size(), 1); // kept
    EXPECT_TRUE(files().filter(QStringLiteral("-merged")).isEmpty());

    // The failed stop must also have ended the session: a start refused as already active would
    // show that it was left open.
    auto again = service.startRecording(options, folder.path());
    ASSERT_TRUE(again) << again.error().description().toStdString();
    waitFor(0.3);
    EXPECT_TRUE(service.stopRecording());
}

TEST_F(ScreenRecording, ClosingTheRecordedWindowEndsTheRecordingFromOutside)
{
    ScreenCaptureService service;
    // Atomic, so the counts can be read here whichever thread runs the callbacks. They are set
    // before the start, so that no early end goes unnoticed.
    std::atomic<int> initiated = 0;
    std::atomic<int> stoppedOutside = 0;
    service.onRecordingStopInitiatedExternally = [&] { ++initiated; };
    service.onRecordingStoppedExternally = [&] { ++stoppedOutside; };
    RecordingOptions options;
    options.mode = CaptureMode::window;
    options.selectedWindowID = box;
    auto started = service.startRecording(options, folder.path());
    ASSERT_TRUE(started) << started.error().description().toStdString();
    // The box ends at root y 200 + 300 = 500, so its area starts at screen y 1080 - 500 = 580.
    EXPECT_EQ(started->captureAreaOnScreen, QRectF(200, 1080 - 500, 400, 300));
    waitFor(1.0);
    server.destroyWindow(box);

    QElapsedTimer clock;
    clock.start();
    // Handles Qt events while waiting, which waitFor does not, so that work queued for this thread
    // can run. After 5 s it gives up and the counts below fail the test instead of hanging it.
    while (stoppedOutside == 0 && clock.elapsed() < 5000) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    // Exactly one call each: a second notice for the same ending would fail here.
    EXPECT_EQ(initiated, 1);
    EXPECT_EQ(stoppedOutside, 1);
    // The recording has already ended, yet its file is still handed over by the first stop. The
    // stop at the end of the test finds nothing more and fails.
    auto stopped = service.stopRecording();
    ASSERT_TRUE(stopped) << stopped.error().description().toStdString();
    const auto info = probe(*stopped);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 400);
    // About a second was recorded before the window went away; at 30 a second, 15 frames is half
    // of that, which leaves room for a slow machine.
    EXPECT_GT(info->frames, 15);
    // Why it ended stays told after the stop, for the take's card, until the next start.
    const std::optional<QString> why = service.externalStopReason();
    ASSERT_TRUE(why);
    EXPECT_FALSE(why->isEmpty());
    EXPECT_FALSE(service.stopRecording());
}
