// Real-time screen recording: 1920x1080 at 30 fps for 20 s of the current X display,
// beside the ffmpeg tool's own X11 grabber with the same encoder settings on the same
// display. Reports frames in the file against the frames a 30 fps recording should hold,
// the capture slots the recorder missed (late grab) or dropped (encoder queue full), and
// CPU seconds per recorded second (ours and the reference, and their ratio).
// Run under a 1920x1080x24 X server, e.g. xvfb-run -s "-screen 0 1920x1080x24".
#include "capture/screen_capture_stream.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <thread>

using namespace frambolt;
using frambolt::bench::cpuSeconds;

namespace {

constexpr int seconds = 20;
constexpr int fps = 30;

int countFrames(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
             QStringLiteral("-select_streams"), QStringLiteral("v:0"),
             QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
             QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"), path});
    p.waitForFinished(120000);
    return p.readAllStandardOutput().trimmed().toInt();
}

void ScreenRecording1080p30(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        CaptureSource source;
        source.rootRect = QRect(0, 0, 1920, 1080);
        auto stream = ScreenCaptureStream::create(source, QSize(1920, 1080), fps, {});
        if (!stream) {
            state.SkipWithError(stream.error().toUtf8().constData());
            return;
        }
        const QString ours = QDir(dir.path()).filePath(QStringLiteral("ours.mp4"));
        (*stream)->addRecordingOutput({ours, VideoExportFormat::mp4, RecordingQuality::balanced});
        const QString settings = (*stream)->encoderDescription();
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        (*stream)->startCapture();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        (*stream)->stopCapture();
        const double oursCpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
        const ScreenCaptureStreamStats stats = (*stream)->stats();
        const int oursFrames = countFrames(ours);

        // Reference: the same size, rate, codec, preset and bit rate.
        const QString theirs = QDir(dir.path()).filePath(QStringLiteral("reference.mp4"));
        const double childBefore = cpuSeconds(RUSAGE_CHILDREN);
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-y"),
                                                QStringLiteral("-loglevel"),
                                                QStringLiteral("error"),
                                                QStringLiteral("-f"),
                                                QStringLiteral("x11grab"),
                                                QStringLiteral("-framerate"),
                                                QString::number(fps),
                                                QStringLiteral("-video_size"),
                                                QStringLiteral("1920x1080"),
                                                QStringLiteral("-draw_mouse"),
                                                QStringLiteral("0"),
                                                QStringLiteral("-i"),
                                                qEnvironmentVariable("DISPLAY"),
                                                QStringLiteral("-t"),
                                                QString::number(seconds),
                                                QStringLiteral("-c:v"),
                                                QStringLiteral("libx264"),
                                                QStringLiteral("-preset"),
                                                QStringLiteral("ultrafast"),
                                                QStringLiteral("-b:v"),
                                                QStringLiteral("4354k"),
                                                QStringLiteral("-pix_fmt"),
                                                QStringLiteral("yuv420p"),
                                                theirs});
        ffmpeg.waitForFinished(seconds * 1000 + 60000);
        const double theirsCpu = cpuSeconds(RUSAGE_CHILDREN) - childBefore;
        const int theirsFrames = countFrames(theirs);

        state.SetIterationTime(seconds);
        state.counters["frames_expected"] = seconds * fps;
        state.counters["frames_written"] = oursFrames;
        state.counters["frames_reference"] = theirsFrames;
        state.counters["slots"] = double(stats.ticks);
        state.counters["slots_dropped"] = double(stats.framesDropped);
        state.counters["slots_dropped_queue_full"] = double(stats.framesQueueFull);
        state.counters["cpu_s_per_s"] = oursCpu / seconds;
        state.counters["cpu_s_per_s_reference"] = theirsCpu / seconds;
        state.counters["cpu_ratio_vs_reference"] = theirsCpu > 0 ? oursCpu / theirsCpu : 0;
        state.SetLabel(settings.toStdString());
    }
}

} // namespace

BENCHMARK(ScreenRecording1080p30)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
