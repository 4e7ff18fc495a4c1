// Real-time camera recording: 20 s of the generated camera at 1280x720 and 30 fps with a
// sine-wave microphone on a private PulseAudio server, beside the ffmpeg tool encoding its
// own testsrc2 picture and sine tone with the same encoder settings (H.264 ultrafast at the
// same bit rate, AAC mono 48 kHz 128 kbit/s, MOV). Reports CPU seconds per recorded second
// (ours, the reference and their ratio; goal <= 1.2x), the pictures written against the 600
// a 30 fps recording should hold, and the pictures dropped because the encoder was behind
// (goal 0).
#include "capture/camera/camera_capture_service.h"
#include "capture/camera/generated_camera_backend.h"

#include "support/private_sound_server.h"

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
using frambolt::bench::GoalOp;
using frambolt::bench::printGoal;

namespace {

constexpr int seconds = 20;
constexpr int fps = 30;

void CameraRecording720p30(benchmark::State& state)
{
    test::PrivateSoundServer sound({QStringLiteral("module-null-sink sink_name=bench_null"),
                                    QStringLiteral("module-sine-source source_name=bench_mic "
                                                   "rate=48000 frequency=440")},
                                   QStringLiteral("bench_mic"));
    if (!sound.isRunning()) {
        state.SkipWithError("pulseaudio could not be started");
        return;
    }
    QTemporaryDir dir;
    for (auto _ : state) {
        auto camera =
            std::make_shared<CameraSource>(generatedCameraLister(), generatedCameraOpener());
        CameraCaptureService service(camera);
        if (auto prepared = service.prepareRecording(true, std::nullopt, std::nullopt); !prepared) {
            state.SkipWithError(prepared.error().description().toUtf8().constData());
            return;
        }
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        auto started = service.startRecording(QDir(dir.path()), VideoExportFormat::mov, true,
                                              std::nullopt, std::nullopt);
        if (!started) {
            state.SkipWithError(started.error().description().toUtf8().constData());
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        auto stopped = service.stopRecording();
        const double oursCpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
        if (!stopped) {
            state.SkipWithError(stopped.error().description().toUtf8().constData());
            return;
        }
        const CameraRecordingStats stats = service.stats();

        const QString theirs = QDir(dir.path()).filePath(QStringLiteral("reference.mov"));
        const double childBefore = cpuSeconds(RUSAGE_CHILDREN);
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-y"),
                      QStringLiteral("-loglevel"),
                      QStringLiteral("error"),
                      QStringLiteral("-f"),
                      QStringLiteral("lavfi"),
                      QStringLiteral("-i"),
                      QStringLiteral("testsrc2=size=1280x720:rate=%1").arg(fps),
                      QStringLiteral("-f"),
                      QStringLiteral("lavfi"),
                      QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=440:sample_rate=48000"),
                      QStringLiteral("-t"),
                      QString::number(seconds),
                      QStringLiteral("-c:v"),
                      QStringLiteral("libx264"),
                      QStringLiteral("-preset"),
                      QStringLiteral("ultrafast"),
                      QStringLiteral("-b:v"),
                      QStringLiteral("1935k"),
                      QStringLiteral("-g"),
                      QString::number(fps * 2),
                      QStringLiteral("-pix_fmt"),
                      QStringLiteral("yuv420p"),
                      QStringLiteral("-c:a"),
                      QStringLiteral("aac"),
                      QStringLiteral("-b:a"),
                      QStringLiteral("128k"),
                      QStringLiteral("-ac"),
                      QStringLiteral("1"),
                      theirs});
        ffmpeg.waitForFinished(seconds * 1000 + 60000);
        const double theirsCpu = cpuSeconds(RUSAGE_CHILDREN) - childBefore;

        state.SetIterationTime(seconds);
        state.counters["frames_expected"] = seconds * fps;
        state.counters["frames_written"] = double(stats.framesWritten);
        state.counters["frames_dropped"] = double(stats.framesDropped);
        state.counters["cpu_s_per_s"] = oursCpu / seconds;
        state.counters["cpu_s_per_s_reference"] = theirsCpu / seconds;
        state.counters["cpu_ratio_vs_reference"] = theirsCpu > 0 ? oursCpu / theirsCpu : 0;
        std::printf("camera recording: %.3f CPU s per s, ffmpeg testsrc2 %.3f; %lld of %d "
                    "frames written\n",
                    oursCpu / seconds, theirsCpu / seconds, (long long)stats.framesWritten,
                    seconds * fps);
        printGoal("camera recording / ffmpeg testsrc2, CPU",
                  theirsCpu > 0 ? oursCpu / theirsCpu : 0.0, GoalOp::atMost, 1.2);
        printGoal("camera recording, frames dropped", double(stats.framesDropped), GoalOp::equal, 0,
                  "", 0);
    }
}

} // namespace

BENCHMARK(CameraRecording720p30)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    return frambolt::bench::runBenchmarks(argc, argv, {},
                                          [](const frambolt::bench::TimesReporter&) {});
}
