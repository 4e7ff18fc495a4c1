// Real-time camera recording: 20 s of the generated camera at 1280x720 and at 1920x1080, 30 fps,
// with a sine-wave microphone on a private PulseAudio server, beside the ffmpeg tool encoding
// its own testsrc2 picture and sine tone with the same encoder settings (H.264 ultrafast at the
// same bit rate, AAC mono 48 kHz 128 kbit/s, MOV). Both sources draw their picture in YUV 4:2:0,
// as a camera delivers it. Reports CPU seconds per recorded second (ours, the reference and
// their ratio; goal <= 1.2x), the pictures written against the 600 a 30 fps recording should
// hold, and the pictures dropped because the encoder was behind (goal 0).
//
// Each side's time is split so that a reader sees where it goes. Ours: the camera source's
// thread, and on the encode thread the pictures' conversion, their encoding (with the
// encoder's own threads), the sound (the microphone's stream and AAC) and the muxer, the stop
// (the encoder's flush and the file's final layout) and the rest. The ffmpeg tool's, from
// further runs of it: the source alone, the source with the video encoder, the sound alone;
// the muxer and the rest is what the whole run took beyond those.
#include "capture/camera/camera_capture_service.h"
#include "capture/camera/generated_camera_backend.h"

#include "support/private_sound_server.h"
#include "support/thread_cpu.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <thread>

using namespace frambolt;
using frambolt::bench::cpuSeconds;
using frambolt::bench::GoalOp;
using frambolt::bench::printGoal;

namespace {

constexpr int seconds = 20;
constexpr int fps = 30;

// The bit rate the camera recorder gives a picture of `size` at 30 fps.
std::int64_t cameraBitRate(QSize size)
{
    return std::int64_t(double(size.width()) * size.height() * fps * 0.07);
}

// The CPU seconds one run of the ffmpeg tool took.
double ffmpegCpu(const QStringList& arguments)
{
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    QProcess ffmpeg;
    ffmpeg.start(
        QStringLiteral("ffmpeg"),
        QStringList{QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error")} +
            arguments);
    ffmpeg.waitForFinished(seconds * 1000 + 60000);
    return cpuSeconds(RUSAGE_CHILDREN) - before;
}

struct ReferenceSplit {
    double total = 0, source = 0, videoEncoding = 0, sound = 0;
};

// The ffmpeg tool recording its own picture and tone into `path`, and the runs that split it.
ReferenceSplit measureReference(QSize size, const QString& path)
{
    const QStringList picture{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("testsrc2=size=%1x%2:rate=%3")
                                  .arg(size.width())
                                  .arg(size.height())
                                  .arg(fps)};
    const QStringList tone{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=440:sample_rate=48000")};
    const QStringList length{QStringLiteral("-t"), QString::number(seconds)};
    const QStringList layout{QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
    const QStringList video{QStringLiteral("-c:v"),    QStringLiteral("libx264"),
                            QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                            QStringLiteral("-b:v"),    QString::number(cameraBitRate(size)),
                            QStringLiteral("-g"),      QString::number(fps * 2)};
    const QStringList sound{QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
                            QStringLiteral("128k"), QStringLiteral("-ac"), QStringLiteral("1")};
    const QStringList nowhere{QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")};
    ReferenceSplit split;
    split.total = ffmpegCpu(picture + tone + length + video + layout + sound + QStringList{path});
    split.source = ffmpegCpu(picture + length + layout + nowhere);
    split.videoEncoding = ffmpegCpu(picture + length + video + layout + nowhere) - split.source;
    split.sound = ffmpegCpu(tone + length + sound + nowhere);
    return split;
}

void recordCamera(benchmark::State& state, QSize size)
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
    GeneratedCameraSettings camera;
    camera.size = size;
    const std::string name =
        std::to_string(size.height()) + "p" + std::to_string(fps) + " camera recording";
    for (auto _ : state) {
        auto source = std::make_shared<CameraSource>(generatedCameraLister(camera),
                                                     generatedCameraOpener(camera));
        CameraCaptureService service(source);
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
        const auto threadsBefore = bench::threadCpuByName();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const auto threads = bench::threadCpuSince(threadsBefore, bench::threadCpuByName());
        const double cpuBeforeStop = cpuSeconds(RUSAGE_SELF);
        auto stopped = service.stopRecording();
        const double oursCpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
        if (!stopped) {
            state.SkipWithError(stopped.error().description().toUtf8().constData());
            return;
        }
        const CameraRecordingStats stats = service.stats();
        const ReferenceSplit theirs =
            measureReference(size, QDir(dir.path()).filePath(QStringLiteral("reference.mov")));

        const auto of = [&](const char* thread) {
            const auto found = threads.find(thread);
            return found == threads.end() ? 0.0 : found->second;
        };
        // The encode thread's own share of each stage; what is left of it is its queue work.
        const EncoderWorkTimes& work = stats.encoderTimes;
        const double encodeThread = of("camera-encode");
        const double encodeRest = encodeThread - work.pictureConversion - work.videoEncoding -
                                  work.audioEncoding - work.muxing;
        const double sourceThread = of("camera-source");
        const double encoderThreads = of("video-encoder");
        const double microphone = of("threaded-ml");
        const double stop = oursCpu - (cpuBeforeStop - cpuBefore);
        const double other =
            (cpuBeforeStop - cpuBefore) - sourceThread - encodeThread - encoderThreads - microphone;
        const auto perSecond = [](double cpu) { return cpu / seconds; };

        state.SetIterationTime(seconds);
        state.counters["frames_expected"] = seconds * fps;
        state.counters["frames_written"] = double(stats.framesWritten);
        state.counters["frames_dropped"] = double(stats.framesDropped);
        state.counters["cpu_s_per_s"] = perSecond(oursCpu);
        state.counters["cpu_s_per_s_reference"] = perSecond(theirs.total);
        state.counters["cpu_ratio_vs_reference"] = theirs.total > 0 ? oursCpu / theirs.total : 0;
        std::printf("%s %dx%d: %.3f CPU s per s, ffmpeg testsrc2 %.3f; %lld of %d frames "
                    "written\n",
                    name.c_str(), size.width(), size.height(), perSecond(oursCpu),
                    perSecond(theirs.total), (long long)stats.framesWritten, seconds * fps);
        std::printf("  ours, CPU s per s: source %.4f, conversion %.4f, video encoding %.4f "
                    "(encode thread %.4f, encoder threads %.4f), sound %.4f (microphone stream "
                    "%.4f, AAC %.4f), muxing %.4f, queues %.4f, stop (flush, file layout) %.4f, "
                    "other %.4f\n",
                    perSecond(sourceThread), perSecond(work.pictureConversion),
                    perSecond(work.videoEncoding + encoderThreads), perSecond(work.videoEncoding),
                    perSecond(encoderThreads), perSecond(microphone + work.audioEncoding),
                    perSecond(microphone), perSecond(work.audioEncoding), perSecond(work.muxing),
                    perSecond(encodeRest), perSecond(stop), perSecond(other));
        std::printf("  ffmpeg, CPU s per s: source %.4f, video encoding %.4f, sound %.4f, muxing "
                    "and the rest %.4f\n",
                    perSecond(theirs.source), perSecond(theirs.videoEncoding),
                    perSecond(theirs.sound),
                    perSecond(theirs.total - theirs.source - theirs.videoEncoding - theirs.sound));
        // The sources draw different pictures: without them both sides do the same work.
        const double oursWithout = oursCpu - sourceThread;
        const double theirsWithout = theirs.total - theirs.source;
        std::printf("  without the sources: ours %.3f, ffmpeg %.3f CPU s per s, %.2fx\n",
                    perSecond(oursWithout), perSecond(theirsWithout),
                    theirsWithout > 0 ? oursWithout / theirsWithout : 0.0);
        printGoal(name + " / ffmpeg testsrc2, CPU", theirs.total > 0 ? oursCpu / theirs.total : 0.0,
                  GoalOp::atMost, 1.2);
        printGoal(name + ", frames dropped", double(stats.framesDropped), GoalOp::equal, 0, "", 0);
    }
}

void CameraRecording720p30(benchmark::State& state)
{
    recordCamera(state, QSize(1280, 720));
}

void CameraRecording1080p30(benchmark::State& state)
{
    recordCamera(state, QSize(1920, 1080));
}

} // namespace

BENCHMARK(CameraRecording720p30)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(CameraRecording1080p30)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    return frambolt::bench::runBenchmarks(argc, argv, {},
                                          [](const frambolt::bench::TimesReporter&) {});
}
