// The screen stream's timing and queue: recordings of a private Xvfb, read back with the real
// ffprobe and ffmpeg. A frame's time in the file is when its pixels were read, whatever the
// encoder or the server were doing.
#include "capture/screen/screen_capture_stream.h"

#include "core/real_time_thread_priority.h"

#include "capture/private_x_server.h"

#include <QDateTime>
#include <QFile>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <unistd.h>

using namespace frambolt;
using frambolt::test::PrivateXServer;

namespace {

constexpr int streamFps = 30;
const QRect streamScreen(0, 0, 320, 240);

struct StreamFrame {
    double time = 0; // seconds in the file
    QColor colour;   // of the whole picture, averaged
};

// Every frame of the file in presentation order, with its time.
std::vector<StreamFrame> streamFrames(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                 QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                 QStringLiteral("packet=pts_time"), QStringLiteral("-of"),
                 QStringLiteral("csv=p=0"), path});
    if (!probe.waitForFinished(60000))
        return {};
    std::vector<double> times;
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            times.push_back(line.trimmed().toDouble());
    std::sort(times.begin(), times.end());

    QProcess decode;
    decode.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                  QStringLiteral("-fps_mode"), QStringLiteral("passthrough"), QStringLiteral("-vf"),
                  QStringLiteral("scale=1:1"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), QStringLiteral("-")});
    if (!decode.waitForFinished(60000))
        return {};
    const QByteArray pixels = decode.readAllStandardOutput();
    std::vector<StreamFrame> frames;
    for (std::size_t i = 0; i < times.size() && qsizetype(i * 3 + 2) < pixels.size(); ++i) {
        const auto at = qsizetype(i * 3);
        frames.push_back(
            {times[i], QColor(quint8(pixels[at]), quint8(pixels[at + 1]), quint8(pixels[at + 2]))});
    }
    return frames;
}

bool coloursMatch(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 40 && std::abs(a.green() - b.green()) <= 40 &&
           std::abs(a.blue() - b.blue()) <= 40;
}

std::optional<double> firstTimeShowing(const std::vector<StreamFrame>& frames, const QColor& colour)
{
    for (const StreamFrame& frame : frames)
        if (coloursMatch(frame.colour, colour))
            return frame.time;
    return std::nullopt;
}

// Waits until `condition` holds, checking it every few milliseconds; false after 20 s.
bool waitUntilTrue(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// How many threads of this process run at `nice` (Linux: /proc/self/task/*/stat).
int threadsAtNice(int nice)
{
    int count = 0;
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The fields after the command's closing parenthesis: state is the first, nice the 17th.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 16 && fields[16].toInt() == nice)
            ++count;
    }
    return count;
}

} // namespace

class ScreenCaptureStreamTiming : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.isRunning())
            GTEST_SKIP() << "Xvfb could not be started";
        server.fill(0, streamScreen, Qt::darkGray);
        events.outputStarted = [this](const QDateTime& at) {
            std::unique_lock lock(mutex);
            firstFrameAt = at;
            started.notify_all();
            // A test that holds the encoder back keeps it here, after the first frame.
            started.wait(lock, [this] { return !holdEncoder; });
        };
    }

    void TearDown() override { releaseEncoder(); }

    // Starts a 30 fps recording of the whole screen and waits for its first frame.
    std::unique_ptr<ScreenCaptureStream> startRecording()
    {
        CaptureSource source;
        source.rootRect = streamScreen;
        auto stream = ScreenCaptureStream::create(source, streamScreen.size(), streamFps, events);
        if (!stream) {
            ADD_FAILURE() << stream.error().toStdString();
            return nullptr;
        }
        if (auto added = (*stream)->addRecordingOutput({path()}); !added) {
            ADD_FAILURE() << added.error().toStdString();
            return nullptr;
        }
        if (auto capturing = (*stream)->startCapture(); !capturing) {
            ADD_FAILURE() << capturing.error().toStdString();
            return nullptr;
        }
        std::unique_lock lock(mutex);
        if (!started.wait_for(lock, std::chrono::seconds(20),
                              [this] { return firstFrameAt.isValid(); }))
            ADD_FAILURE() << "no first frame";
        return std::move(*stream);
    }

    void releaseEncoder()
    {
        std::lock_guard lock(mutex);
        holdEncoder = false;
        started.notify_all();
    }

    QString path() const { return QDir(folder.path()).filePath(QStringLiteral("stream.mp4")); }

    // Seconds from the first frame's capture to `at`: where a picture shown from `at` begins.
    double fileTimeOf(const QDateTime& at) const
    {
        std::lock_guard lock(mutex);
        return double(firstFrameAt.msecsTo(at)) / 1000.0;
    }

    PrivateXServer server{streamScreen.width(), streamScreen.height()};
    QTemporaryDir folder;
    ScreenCaptureStreamEvents events;
    mutable std::mutex mutex;
    std::condition_variable started;
    QDateTime firstFrameAt;   // guarded by mutex
    bool holdEncoder = false; // guarded by mutex
};

TEST_F(ScreenCaptureStreamTiming, AHeldBackEncoderLosesNoFrameAndKeepsEachAtItsCaptureTime)
{
    holdEncoder = true;
    auto stream = startRecording();
    ASSERT_TRUE(stream);
    const auto ticks = [&] { return stream->stats().ticks; };
    const std::int64_t heldFrom = ticks();
    ASSERT_TRUE(waitUntilTrue([&] { return ticks() >= heldFrom + 10; }));
    server.fill(0, streamScreen, Qt::yellow);
    const QDateTime turnedYellow = QDateTime::currentDateTime();
    // Twenty frames queue while the encoder is held: more than a fixed queue of eight would
    // take, well within the second of frames the queue holds.
    ASSERT_TRUE(waitUntilTrue([&] { return ticks() >= heldFrom + 20; }));
    releaseEncoder();
    ASSERT_TRUE(waitUntilTrue([&] { return ticks() >= heldFrom + 30; }));
    ASSERT_TRUE(stream->stopCapture());

    const ScreenCaptureStreamStats stats = stream->stats();
    EXPECT_EQ(stats.framesQueueFull, 0);
    const auto frames = streamFrames(path());
    EXPECT_EQ(std::int64_t(frames.size()), stats.framesWritten);
    // Slots a starved grabber missed are the load's, not the queue's (the recording benchmark
    // measures those): every frame grabbed is in the file.
    EXPECT_EQ(stats.ticks, stats.framesWritten + stats.framesDropped);
    // The yellow frames begin where the screen turned yellow, not where the encoder reached
    // them: at the first grab after the change (a slot later at most, more on a starved
    // machine), never before it.
    const auto yellowFrom = firstTimeShowing(frames, Qt::yellow);
    ASSERT_TRUE(yellowFrom);
    const double expected = fileTimeOf(turnedYellow);
    EXPECT_GE(*yellowFrom, expected - 2.0 / streamFps);
    EXPECT_LE(*yellowFrom, expected + 0.2);
}

TEST_F(ScreenCaptureStreamTiming, FramesDroppedWithTheQueueFullLeaveTheirBuffersToTheNextGrabs)
{
    holdEncoder = true;
    auto stream = startRecording();
    ASSERT_TRUE(stream);
    const auto stats = [&] { return stream->stats(); };
    // The queue holds a second of frames; the encoder stays held for half a second past that.
    ASSERT_TRUE(waitUntilTrue([&] { return stats().framesQueueFull >= streamFps / 2; }));
    releaseEncoder();
    const std::int64_t released = stats().ticks;
    ASSERT_TRUE(waitUntilTrue([&] { return stats().ticks >= released + 10; }));
    ASSERT_TRUE(stream->stopCapture());

    // Shared buffers are made for the queue and the two frames out of it (the one the encoder
    // holds, the one being grabbed into), not once more for every frame the full queue turned
    // away: a fresh buffer of a large screen costs the grab that waits for it several slots.
    EXPECT_LE(stats().frameBuffersMade, streamFps + 2);
    EXPECT_EQ(stats().ticks, stats().framesWritten + stats().framesDropped);
}

TEST_F(ScreenCaptureStreamTiming, AFrameTheServerAnswersLateIsPlacedWhenItsPixelsWereRead)
{
    auto stream = startRecording();
    ASSERT_TRUE(stream);
    const auto ticks = [&] { return stream->stats().ticks; };
    const std::int64_t before = ticks();
    ASSERT_TRUE(waitUntilTrue([&] { return ticks() >= before + 5; }));
    // The server answers no one else for 0.4 s: the recorder's grab asked for at its start is
    // answered at its end, with the picture the screen shows by then.
    server.grabServer();
    QThread::msleep(400); // the stall itself, not a wait for something
    server.fill(0, streamScreen, Qt::yellow);
    const QDateTime turnedYellow = QDateTime::currentDateTime();
    server.ungrabServer();
    const std::int64_t after = ticks();
    ASSERT_TRUE(waitUntilTrue([&] { return ticks() >= after + 10; }));
    ASSERT_TRUE(stream->stopCapture());

    const auto frames = streamFrames(path());
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(coloursMatch(frames.front().colour, Qt::darkGray));
    const auto yellowFrom = firstTimeShowing(frames, Qt::yellow);
    ASSERT_TRUE(yellowFrom);
    const double expected = fileTimeOf(turnedYellow);
    EXPECT_GE(*yellowFrom, expected - 2.0 / streamFps);
    EXPECT_LE(*yellowFrom, expected + 0.2);
    // The ticks of the stall hold no picture: they are counted as missed.
    EXPECT_GE(stream->stats().framesDropped, 6);
}

TEST_F(ScreenCaptureStreamTiming, EverySlotOfARecordingIsAFrameWrittenOrOneDropped)
{
    auto stream = startRecording();
    ASSERT_TRUE(stream);
    const auto ticks = [&] { return stream->stats().ticks; };
    ASSERT_TRUE(waitUntilTrue([&] { return ticks() >= 5; }));
    // A stalled server: the slots it held up are dropped.
    const std::int64_t stalledFrom = ticks();
    server.grabServer();
    QThread::msleep(300); // the stall itself, not a wait for something
    server.ungrabServer();
    ASSERT_TRUE(waitUntilTrue([&] { return ticks() >= stalledFrom + 9; }));
    // A pause: the slots without a file are no slots of the recording.
    ASSERT_TRUE(stream->removeRecordingOutput());
    const QString second = QDir(folder.path()).filePath(QStringLiteral("second.mp4"));
    ASSERT_TRUE(stream->addRecordingOutput({second}));
    const std::int64_t resumed = ticks();
    ASSERT_TRUE(waitUntilTrue([&] { return ticks() >= resumed + 5; }));
    // The stop comes while a grab waits for the stalled server: that grab lies past the end.
    server.grabServer();
    QThread::msleep(100); // the grabber is held in its grab by now
    std::thread stopping([&] { EXPECT_TRUE(stream->stopCapture()); });
    QThread::msleep(100); // the stall goes on past the stop
    server.ungrabServer();
    stopping.join();

    const ScreenCaptureStreamStats stats = stream->stats();
    EXPECT_GE(stats.framesDropped, 3);
    EXPECT_EQ(stats.ticks, stats.framesWritten + stats.framesDropped);
    EXPECT_EQ(std::int64_t(streamFrames(path()).size() + streamFrames(second).size()),
              stats.framesWritten);
}

TEST_F(ScreenCaptureStreamTiming, GrabEncodeAndTheEncodersOwnThreadsRunRaised)
{
    int level = 0;
    pid_t probe = 0;
    std::thread([&] {
        probe = gettid();
        level = raiseCurrentThreadForRealTimeWork();
    }).join();
    if (level >= 0)
        GTEST_SKIP() << "this user may not raise a thread's priority";
    // A joined thread may still be listed for a moment, at the level it reached.
    const auto listed = [](pid_t thread) {
        return QFile::exists(QStringLiteral("/proc/self/task/%1").arg(thread));
    };
    ASSERT_TRUE(waitUntilTrue([&] { return !listed(probe); }));
    const int before = threadsAtNice(level);
    auto stream = startRecording();
    ASSERT_TRUE(stream);
    // The grab and encode threads and at least one of the encoder's own.
    EXPECT_GE(threadsAtNice(level), before + 3);
    ASSERT_TRUE(stream->stopCapture());
    // Those that were joined last may still be listed for a moment, too.
    EXPECT_TRUE(waitUntilTrue([&] { return threadsAtNice(level) <= before; }))
        << threadsAtNice(level) << " raised threads, " << before << " before the recording";
}
