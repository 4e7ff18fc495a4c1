// Scrubbing the editor's preview while a recording is shrunk in the background: a preview player
// of a generated 10 s 1080p30 recording seeks to 20 random frames, each waited for until the
// exact frame shows, three ways in one run:
// - with the machine otherwise idle (the reference);
// - while the recording shrink (VideoOptimizationService, at the best quality: x265 on every
//   processor this process may use) re-encodes a 1080p recording, its ffmpeg at the lowest
//   priority as the service runs it (goal <= 1.25x the reference);
// - while the same ffmpeg runs at normal priority, as a plain start of the tool would (held to
//   the same processors): the figure the priority is measured against, printed without a goal.
// Run it under `taskset` to leave the rest of a shared machine alone.
// Each shrink is stopped once the seeks are done.
#include "app/services/video_optimization_service.h"
#include "core/process_runner.h"
#include "core/thread_confinement.h"
#include "media/frame_reader.h"
#include "media/hidden_output_file.h"
#include "media/preview_player.h"
#include "media/threads/x265_thread_pools.h"

#include "support/goal_line.h"
#include "support/media_generator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <stop_token>
#include <thread>
#include <vector>

using namespace frambolt;
using frambolt::bench::GoalOp;
using frambolt::bench::printGoal;

namespace {

// Runs the event loop asleep until something happens, until `done` holds or `timeoutMs` pass.
bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake; // `done` is looked at at least this often
    wake.start(5);
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Waits until an encode into a hidden output of `folder` has written its first bytes.
bool waitForEncoding(const QString& folder)
{
    return waitUntil(
        [&] {
            const QDir dir(folder);
            for (const QString& name :
                 dir.entryList({QStringLiteral(".frambolt-opt-*")}, QDir::Files | QDir::Hidden))
                if (QFileInfo(dir.filePath(name)).size() > 0)
                    return true;
            return false;
        },
        60000);
}

// Milliseconds a seek takes, on average, until the exact frame shows; negative on a failure.
double meanSeekMilliseconds(const QString& clip, const std::vector<double>& targets)
{
    auto reader = FrameReader::open(clip, {QSize(1280, 1280)});
    PreviewPlayerOptions options;
    options.playsSound = false;
    auto player = PreviewPlayer::open(clip, options);
    if (!reader || !player ||
        !waitUntil([&] { return (*player)->currentFrame().has_value(); }, 10000))
        return -1;
    double seconds = 0;
    for (const double target : targets) {
        const auto expected = (*reader)->frameAt(MediaTime::fromSeconds(target));
        if (!expected)
            return -1;
        QElapsedTimer timer;
        timer.start();
        (*player)->seek(target);
        if (!waitUntil(
                [&] {
                    const auto frame = (*player)->currentFrame();
                    return frame && frame->time == expected->time;
                },
                10000))
            return -1;
        seconds += timer.nsecsElapsed() / 1e9;
    }
    return seconds * 1000 / double(targets.size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("scrubbed.mp4"));
    const QString shrunk = dir.filePath(QStringLiteral("shrunk.mp4"));
    test::GeneratedVideo video;
    video.width = 1920;
    video.height = 1080;
    video.seconds = 10;
    video.extraArguments = {QStringLiteral("-g"), QStringLiteral("30")};
    if (!test::generateVideo(clip, video))
        qFatal("the scrubbed recording could not be generated");
    video.seconds = 120; // far longer to shrink than the seeks take
    video.extraArguments = {QStringLiteral("-preset"), QStringLiteral("ultrafast")};
    if (!test::generateVideo(shrunk, video))
        qFatal("the shrunk recording could not be generated");
    const auto ffmpeg = ffmpegExecutable();
    if (!ffmpeg)
        qFatal("ffmpeg is not installed");

    std::mt19937 random(31);
    std::uniform_int_distribution<int> frames(0, 299);
    std::vector<double> targets;
    for (int i = 0; i < 20; ++i)
        targets.push_back(frames(random) / 30.0 + 0.01);

    const double idle = meanSeekMilliseconds(clip, targets);

    // The service's shrink, stopped once the seeks are done (the recording stays as it was).
    std::stop_source stopShrink;
    std::thread shrinking([&] {
        VideoOptimizationService().optimizeVideo(QUrl::fromLocalFile(shrunk),
                                                 VideoExportFormat::mp4, RecordingQuality::best,
                                                 stopShrink.get_token());
    });
    if (!waitForEncoding(dir.path()))
        qFatal("the shrink did not begin");
    const double beside = meanSeekMilliseconds(clip, targets);
    stopShrink.request_stop();
    shrinking.join();

    // The same encode at normal priority (x265's pool as large as the shrink's).
    std::stop_source stopPlain;
    std::thread plain([&] {
        const HiddenOutputFile output(shrunk, QStringLiteral("mp4"));
        ProcessRequest request;
        request.program = *ffmpeg;
        request.arguments = videoOptimizationArguments(
            shrunk, output.path(), videoOptimizationProfile(RecordingQuality::best),
            x265PoolParameter());
        request.environment = ProcessRunner::minimalEnvironment();
        request.timeout = std::chrono::minutes(30);
        request.stop = stopPlain.get_token();
        // Held to this process's processors as the shrink's is: only the priority differs.
        std::optional<ThreadConfinement> threads;
        request.whileRunning = [&threads](qint64 processId) {
            if (!threads)
                threads = ThreadConfinement::ofProcess(processId);
            threads->confine();
        };
        (void)ProcessRunner::run(request);
    });
    if (!waitForEncoding(dir.path()))
        qFatal("the plain encode did not begin");
    const double besidePlain = meanSeekMilliseconds(clip, targets);
    stopPlain.request_stop();
    plain.join();

    if (idle <= 0 || beside <= 0 || besidePlain <= 0)
        qFatal("a seek did not show its frame");
    std::printf("seek to the exact frame: %.1f ms idle, %.1f ms beside the shrink, %.1f ms beside "
                "the same ffmpeg at normal priority\n",
                idle, beside, besidePlain);
    printGoal("seek beside the shrink / idle", beside / idle, GoalOp::atMost, 1.25);
    std::printf("seek beside ffmpeg at normal priority / idle = %.2fx\n", besidePlain / idle);
    return 0;
}
