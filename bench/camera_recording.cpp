// Real-time camera recording: 20 s of the generated camera at 1280x720 and at 1920x1080, 30 fps,
// with a sine-wave microphone on a private PulseAudio server, beside the ffmpeg tool recording
// the same: the generated camera's very pictures, which this benchmark reads from a camera
// opened as the recorder opens it and hands the tool as raw YUV 4:2:0 through a pipe at their
// own pace, and the same microphone, with the recorder's encoder settings (H.264 ultrafast at
// its bit rate and key-frame interval, BT.709 limited range, AAC mono 48 kHz 128 kbit/s, MOV).
// What x264 costs depends on the picture, so both encode the same. Reports CPU seconds per
// recorded second without either side's source (the camera's drawing in the recorder, the
// reading of the pipe in the tool; goal: ours <= 1.2x the tool's), the pictures written against
// the 600 a 30 fps recording should hold, and the pictures dropped because the encoder was
// behind (goal 0).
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
#include "core/process_allocator.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

// The ffmpeg tool's arguments for one run.
using Arguments = std::vector<std::string>;

Arguments operator+(Arguments a, const Arguments& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Writes all of `bytes` to `fd`; false once the reader has gone.
bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}

// Hands the ffmpeg tool, through `fd`, the very pictures the recorder gets: a generated camera
// opened as the recorder opens it, read at its own pace (a picture every 1/30 s) for the
// recording's length, each written as raw YUV 4:2:0 rows. Drawing them is this process's work,
// not the tool's.
void feedPictures(int fd, const GeneratedCameraSettings& camera)
{
    auto backend = generatedCameraOpener(camera)(CaptureDevice{camera.deviceID, camera.name},
                                                 CameraProfile::recording);
    if (!backend)
        return;
    const QSize size = (*backend)->frameSize();
    std::vector<std::uint8_t> frame;
    for (int n = 0; n < seconds * fps; ++n) {
        auto read = (*backend)->readFrame();
        if (!read)
            return;
        const PlanarPicture& picture = read->picture;
        frame.clear();
        for (std::size_t plane = 0; plane < 3; ++plane) {
            const int width = plane == 0 ? size.width() : size.width() / 2;
            const int height = plane == 0 ? size.height() : size.height() / 2;
            for (int y = 0; y < height; ++y) {
                const std::uint8_t* row =
                    picture.planes[plane] + std::ptrdiff_t(y) * picture.strides[plane];
                frame.insert(frame.end(), row, row + width);
            }
        }
        if (!writeAll(fd, frame.data(), frame.size()))
            return;
    }
}

// The CPU seconds one run of the ffmpeg tool took; with `camera` it reads that camera's
// pictures from its standard input. Nothing when the run failed.
std::optional<double> ffmpegCpu(const Arguments& arguments, const GeneratedCameraSettings* camera)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    // A wide pipe, so that a picture goes over in a few reads.
    (void)fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    Arguments all{"ffmpeg", "-nostdin", "-y", "-loglevel", "error"};
    all = all + arguments;
    std::vector<char*> argv;
    for (const std::string& a : all)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (spawned != 0) {
        close(fds[1]);
        return std::nullopt;
    }
    // A tool that ended early makes the writes fail instead of ending this process.
    std::signal(SIGPIPE, SIG_IGN);
    if (camera)
        feedPictures(fds[1], *camera);
    close(fds[1]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct ReferenceSplit {
    double total = 0, source = 0, videoEncoding = 0, sound = 0;
};

// The ffmpeg tool recording the generated camera's pictures and the microphone `microphone`
// into `path` as the recorder does, and the runs that split it; nothing when a run failed.
std::optional<ReferenceSplit> measureReference(const GeneratedCameraSettings& camera,
                                               const std::string& microphone,
                                               const std::string& path)
{
    const QSize size = camera.size;
    const Arguments picture{
        "-f",          "rawvideo",
        "-pix_fmt",    "yuv420p",
        "-video_size", std::to_string(size.width()) + 'x' + std::to_string(size.height()),
        "-framerate",  std::to_string(fps),
        "-i",          "pipe:0"};
    const Arguments tone{"-f",        "pulse", "-sample_rate", "48000",
                         "-channels", "1",     "-i",           microphone};
    const Arguments length{"-t", std::to_string(seconds)};
    // The recorder's encoder settings (cameraVideoSettings, the encoder's H.264 options).
    const Arguments video{"-c:v",
                          "libx264",
                          "-preset",
                          "ultrafast",
                          "-b:v",
                          std::to_string(cameraBitRate(size)),
                          "-g",
                          std::to_string(fps * 2),
                          "-keyint_min",
                          "25",
                          "-pix_fmt",
                          "yuv420p",
                          "-colorspace",
                          "bt709",
                          "-color_primaries",
                          "bt709",
                          "-color_trc",
                          "bt709",
                          "-color_range",
                          "tv"};
    const Arguments sound{"-c:a", "aac", "-b:a", "128k", "-ac", "1", "-ar", "48000"};
    const Arguments nowhere{"-f", "null", "-"};
    const auto total =
        ffmpegCpu(picture + tone + length + video + sound + Arguments{path}, &camera);
    const auto source = ffmpegCpu(picture + length + nowhere, &camera);
    const auto sourceAndVideo = ffmpegCpu(picture + length + video + nowhere, &camera);
    const auto soundAlone = ffmpegCpu(tone + length + sound + nowhere, nullptr);
    if (!total || !source || !sourceAndVideo || !soundAlone)
        return std::nullopt;
    ReferenceSplit split;
    split.total = *total;
    split.source = *source;
    split.videoEncoding = *sourceAndVideo - *source;
    split.sound = *soundAlone;
    return split;
}

double perSecond(double cpu)
{
    return cpu / seconds;
}

// Where the recorder's CPU time went, in seconds.
struct OursSplit {
    double total = 0, source = 0, conversion = 0, encodeThreadVideo = 0, encoderThreads = 0,
           microphone = 0, aac = 0, muxing = 0, queues = 0, stop = 0, other = 0;
};

// From the threads' CPU time while it recorded, the encoder's own account, the process's CPU
// time while it recorded (`running`) and in all, the stop included (`total`).
OursSplit oursSplit(const std::map<std::string, double>& threads, const EncoderWorkTimes& work,
                    double running, double total)
{
    const auto of = [&](const char* thread) {
        const auto found = threads.find(thread);
        return found == threads.end() ? 0.0 : found->second;
    };
    OursSplit split;
    split.total = total;
    split.source = of("camera-source");
    split.conversion = work.pictureConversion;
    split.encodeThreadVideo = work.videoEncoding;
    split.encoderThreads = of("video-encoder");
    split.microphone = of("threaded-ml");
    split.aac = work.audioEncoding;
    split.muxing = work.muxing;
    // The encode thread's own share of each stage; what is left of it is its queue work.
    const double encodeThread = of("camera-encode");
    split.queues = encodeThread - work.pictureConversion - work.videoEncoding - work.audioEncoding -
                   work.muxing;
    split.stop = total - running;
    split.other = running - split.source - encodeThread - split.encoderThreads - split.microphone;
    return split;
}

// Both sides' time, per recorded second, by stage.
void printSplits(const OursSplit& ours, const ReferenceSplit& theirs)
{
    std::printf("  ours, CPU s per s: source %.4f, conversion %.4f, video encoding %.4f "
                "(encode thread %.4f, encoder threads %.4f), sound %.4f (microphone stream "
                "%.4f, AAC %.4f), muxing %.4f, queues %.4f, stop (flush, file layout) %.4f, "
                "other %.4f\n",
                perSecond(ours.source), perSecond(ours.conversion),
                perSecond(ours.encodeThreadVideo + ours.encoderThreads),
                perSecond(ours.encodeThreadVideo), perSecond(ours.encoderThreads),
                perSecond(ours.microphone + ours.aac), perSecond(ours.microphone),
                perSecond(ours.aac), perSecond(ours.muxing), perSecond(ours.queues),
                perSecond(ours.stop), perSecond(ours.other));
    std::printf("  ffmpeg, CPU s per s: source (the pictures from the pipe) %.4f, video "
                "encoding %.4f, sound (microphone stream, AAC) %.4f, muxing and the rest "
                "%.4f\n",
                perSecond(theirs.source), perSecond(theirs.videoEncoding), perSecond(theirs.sound),
                perSecond(theirs.total - theirs.source - theirs.videoEncoding - theirs.sound));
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
        const auto theirs = measureReference(
            camera, "bench_mic",
            QDir(dir.path()).filePath(QStringLiteral("reference.mov")).toStdString());
        // A reference that failed or measured nothing gives no figure, not one that looks met.
        if (!theirs || theirs->total - theirs->source <= 0) {
            state.SkipWithError("a run of the ffmpeg tool failed");
            return;
        }
        const OursSplit ours =
            oursSplit(threads, stats.encoderTimes, cpuBeforeStop - cpuBefore, oursCpu);
        // Both sides without their source: the camera's drawing here, the pictures' reading
        // from the pipe there (a way of handing them over that a camera does not have).
        const double oursWithout = ours.total - ours.source;
        const double theirsWithout = theirs->total - theirs->source;
        const double ratio = oursWithout / theirsWithout;

        state.SetIterationTime(seconds);
        state.counters["frames_expected"] = seconds * fps;
        state.counters["frames_written"] = double(stats.framesWritten);
        state.counters["frames_dropped"] = double(stats.framesDropped);
        state.counters["cpu_s_per_s"] = perSecond(oursWithout);
        state.counters["cpu_s_per_s_reference"] = perSecond(theirsWithout);
        state.counters["cpu_ratio_vs_reference"] = ratio;
        std::printf("%s %dx%d: %.3f CPU s per s, ffmpeg %.3f, both with their source; %lld of "
                    "%d frames written\n",
                    name.c_str(), size.width(), size.height(), perSecond(ours.total),
                    perSecond(theirs->total), (long long)stats.framesWritten, seconds * fps);
        printSplits(ours, *theirs);
        std::printf("  without the sources: ours %.3f, ffmpeg %.3f CPU s per s\n",
                    perSecond(oursWithout), perSecond(theirsWithout));
        printGoal(name + " / ffmpeg on the same pictures and sound, CPU without the sources", ratio,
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
    frambolt::configureProcessAllocator(); // as the application runs its recordings
    return frambolt::bench::runBenchmarks(argc, argv, {},
                                          [](const frambolt::bench::TimesReporter&) {});
}
