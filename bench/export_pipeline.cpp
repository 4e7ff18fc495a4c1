// Exporting a generated 60 s 1080p30 project (a tilted, rounded window at zoom 1.5 over a
// wallpaper, a camera bubble, the recorded pointer, a caption every 3 s drawn by the real
// annotation painter, a tone over room noise) to MP4 with sound, against two references measured
// in the same run, taking turns five times (x264 alone right after the export); the medians are
// compared, and the export with x264 alone within each round:
// - the fair floor: the ffmpeg command-line tool encoding the same composed frames (captions
//   included), read as raw BGRA from a pipe, with identical libx264 settings, and the same
//   sound (the recording's) as AAC at the export's bit rate (the first 4 s of frames
//   composed beforehand and held in memory, repeated to the full length);
// - x264 alone: the tool encoding those frames converted to the encoder's YUV 4:2:0 in
//   advance and read from a file, no sound: what these settings cost at the least.
//
// Prints export / fair floor in wall and CPU time (goal <= 0.6x, wall) beside the least of it
// this machine allows (x264 alone / fair floor), export / x264 alone
// (goal <= 1.15x wall, <= 1.25x CPU), how many times real time the export runs (goal >= 5x on 8
// cores), the worker count, the cores this process may run on, the peak memory of the export and
// the planning time. Each side's processor time taken by the host of a virtual machine (steal) is
// printed beside its times, so that a round the host slowed can be told from a slow export.
// FRAMBOLT_BENCH_EXPORT_SECONDS shortens the project for a quick look. The vector level and the
// path each kernel ran are printed last; FRAMBOLT_BENCH_EXPORT_PIXELS=1 draws every frame in
// pixels even where the window could be drawn straight into the encoder's planes, to compare
// the two paths at one level.
// FRAMBOLT_BENCH_EXPORT_CASE=2160p60-hevc exports instead what a new user's first export is: a
// 1080p60 recording as MP4 at 3840x2160 and 60 fps, which is HEVC, for 10 s in 3 rounds, beside
// x265 alone and the tool from a pipe at the same settings (the x264 names below then stand
// for x265); its goals are those against x265 alone, the fair floor and times real time being
// printed as plain figures. FRAMBOLT_BENCH_EXPORT_LOG=1 prints the first round's export log on the
// standard error: its stages, presets and the compositor's counters.

#include "bench_support.h"
#include "support/checkout_directory.h"
#include "support/vector_level_line.h"
#include "core/process_allocator.h"
#include "core/thread_confinement.h"
#include "export/annotations/annotation_picture_source.h"
#include "export/audio/audio_only_export.h"
#include "export/formats/encoder_profiles.h"
#include "export/planning/export_composition_builder.h"
#include "export/planning/export_instruction_planner.h"
#include "export/rendering/export_render_loop.h"
#include "export/sources/frame_source_probe.h"
#include "render/compositor/frame_snapshot_builder.h"
#include "export/sources/reader_frame_source.h"
#include "export/stills/still_image_export.h"
#include "export/video/video_export.h"
#include "media/audio_mixer.h"
#include "media/detail/yuv_rows.h"
#include "media/threads/x265_thread_pools.h"
#include "render/compositor/planar_projection.h"
#include "render/compositor/projected_image.h"
#include "project/file_system.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace frambolt;
using frambolt::bench::GoalOp;
using frambolt::bench::printGoal;

namespace {

// What is exported: the 1080p30 H.264 export the goals were first set for, or the default
// export of a 1080p60 recording, MP4 at 3840x2160 and 60 fps, which is HEVC.
struct ExportCase {
    const char* name;
    QSize stage;
    int fps;
    bool hevc;
    double defaultSeconds;
    int rounds;
    double heldSeconds; // the references' composed frames held in memory
};

constexpr ExportCase kCases[] = {
    {"1080p30", {1920, 1080}, 30, false, 60, 5, 4},
    {"2160p60-hevc", {3840, 2160}, 60, true, 10, 3, 0.5},
};

const ExportCase& chosenCase()
{
    const QString wanted = qEnvironmentVariable("FRAMBOLT_BENCH_EXPORT_CASE", "1080p30");
    for (const ExportCase& c : kCases)
        if (wanted == QLatin1String(c.name))
            return c;
    std::fprintf(stderr, "FRAMBOLT_BENCH_EXPORT_CASE is one of 1080p30, 2160p60-hevc\n");
    std::exit(2);
}

double median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// Holds the x265 threads of a running reference to this process's processors, as the export
// holds its own (x265 pins them to the whole NUMA node), so a run under `taskset` compares like
// with like.
constexpr int kConfinementMs = 200;

bool ffmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{"-y", "-hide_banner", "-loglevel", "error"} + arguments);
    if (!process.waitForStarted(-1))
        return false;
    ThreadConfinement threads = ThreadConfinement::ofProcess(process.processId());
    while (process.state() != QProcess::NotRunning) {
        threads.confine();
        process.waitForFinished(kConfinementMs);
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

MouseTraceFile pointerTrace(double seconds, int fps)
{
    MouseTraceFile trace;
    trace.captureAreaOnScreen = {0, 0, 1920, 1080};
    trace.sampleIntervalSeconds = 1.0 / fps;
    trace.cursorSampleIntervalSeconds = 1.0 / fps;
    trace.recordedDurationSeconds = seconds;
    for (int i = 0; i <= int(seconds * fps); ++i) {
        MouseTraceSample sample;
        sample.timeOffsetSeconds = double(i) / fps;
        sample.normalizedX = 0.2 + 0.6 * (0.5 + 0.5 * std::sin(i / 40.0));
        sample.normalizedY = 0.5 + 0.3 * std::cos(i / 55.0);
        sample.screenX = 1920 * *sample.normalizedX;
        sample.screenY = 1080 * *sample.normalizedY;
        sample.isInsideCaptureBounds = true;
        sample.cursorKindRawValue = QStringLiteral("arrow");
        trace.samples.push_back(sample);
    }
    trace.cursorSamples = trace.samples;
    return trace;
}

ZelEditorState benchLook(double seconds)
{
    ZelEditorState look;
    look.canvasRatioRawValue = "16:9";
    look.backgroundModeRawValue = "Wallpaper";
    look.selectedWallpaperPresetID = "wallpaper42";
    look.paddingAmount = 80;
    look.cornerRadius = 30;
    look.shadowStrength = 40;
    look.mediaStrokeWidth = 2;
    ZelZoomKeyframe key;
    key.id = QUuid::createUuid();
    key.time = 0;
    key.zoomPercent = 150;
    key.anchorX = 0.4;
    key.anchorY = 0.5;
    key.animationDuration = 0;
    key.animationTimingRawValue = "linear";
    key.rotationXDegrees = 12;
    key.rotationYDegrees = -10;
    key.perspectiveAmount = 0.5;
    look.mediaZoomKeyframes = {key};
    look.cameraPiPPositionRawValue = "bottomRight";
    look.cameraPiPShapeRawValue = "circle";
    for (double start = 0; start < seconds; start += 3) {
        ZelAnnotation caption;
        caption.id = QUuid::createUuid();
        caption.toolRawValue = QStringLiteral("text");
        caption.roleRawValue = QStringLiteral("caption");
        caption.geometry = ZelAnnotationGeometry::text(
            {0.5, 0.9}, QStringLiteral("Caption %1: what is said on screen now").arg(int(start)));
        caption.color = RGBAColorData{1, 1, 1, 1};
        caption.fontSize = 42;
        caption.textBackgroundColor = RGBAColorData{0, 0, 0, 0.62};
        caption.startTime = start;
        caption.duration = 2.5;
        look.annotations.push_back(caption);
    }
    return look;
}

TimelineClip clip(const QString& path, double duration)
{
    TimelineClip c;
    c.id = QUuid::createUuid();
    c.sourceURL = QUrl::fromLocalFile(path);
    c.duration = duration;
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    frambolt::configureProcessAllocator(); // as the application runs its exports
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // draws off screen; needs no display
    QGuiApplication app(argc, argv);
    const ExportCase& exportCase = chosenCase();
    const QSize kStage = exportCase.stage;
    const int kFps = exportCase.fps;
    const int kRounds = exportCase.rounds;
    const double seconds = qEnvironmentVariableIsSet("FRAMBOLT_BENCH_EXPORT_SECONDS")
                               ? qEnvironmentVariable("FRAMBOLT_BENCH_EXPORT_SECONDS").toDouble()
                               : exportCase.defaultSeconds;
    QTemporaryDir dir;
    const QString screen = dir.filePath("screen.mp4");
    const QString camera = dir.filePath("camera.mp4");
    const QString length = QString::number(seconds);
    // The recording's sound: a voice's tone over the room noise every microphone picks up. A
    // tone alone is the AAC encoder's worst case and no recording's: with nothing to spend its
    // bit rate on, it searches harder frame after frame, and a minute of it costs three to four
    // times what the same minute with noise beneath does (in the floor as much as in ours).
    const QString recordedSound =
        QStringLiteral("anoisesrc=c=pink:r=48000:a=0.05:seed=7:d=%1[noise];"
                       "sine=f=220:r=48000:d=%1[tone];"
                       "[noise][tone]amix=inputs=2[out0]")
            .arg(length);
    const QString rate = QString::number(kFps);
    if (!ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=" + rate + ":d=" + length, "-f",
                 "lavfi", "-i", recordedSound, "-c:v", "libx264", "-preset", "ultrafast", "-g",
                 QString::number(2 * kFps), "-c:a", "aac", "-shortest", screen}) ||
        // The camera in 4:2:0, as every camera recording of ours and nearly every camera's is;
        // left to itself the tool would keep its RGB test picture's full chroma (4:4:4).
        !ffmpeg({"-f", "lavfi", "-i", "testsrc=s=320x240:r=" + rate + ":d=" + length, "-c:v",
                 "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", camera})) {
        std::fprintf(stderr, "could not generate the project's media\n");
        return 1;
    }

    ExportPlanningSnapshot planning;
    planning.rate = ExportFrameRate::perSecond(kFps);
    planning.frames.projectLook = benchLook(seconds);
    planning.frames.settings.stageSize = kStage;
    planning.frames.timeline = TimelineProject::empty(QStringLiteral("bench"));
    planning.frames.timeline.append(clip(screen, seconds), TimelineTrackKind::screen);
    planning.frames.timeline.append(clip(camera, seconds), TimelineTrackKind::camera);
    for (const QString& path : {screen, camera}) {
        const QUrl url = FileSystem::standardizedFileURL(QUrl::fromLocalFile(path));
        planning.frames.sourceFacts[url] = *probedSourceFacts(url);
    }
    planning.frames.mouseTraces[FileSystem::standardizedFileURL(QUrl::fromLocalFile(screen))] =
        pointerTrace(seconds, kFps);
    ExportPictureServices pictures;
    pictures.backgroundPictures = std::make_shared<BackgroundPictures>(
        QStringList{QDir(bench::checkoutDirectory()).filePath("resources")});
    pictures.annotations = std::make_shared<PainterAnnotationPictureSource>(
        FrameAnnotationServices{}, frameTimelineDuration(planning.frames.timeline),
        planning.frames.settings.previewStageSize);

    // Planning alone: the composition and the compositor instructions of the whole range.
    QElapsedTimer timer;
    timer.start();
    auto composition = buildExportComposition(planning);
    if (!composition) {
        std::fprintf(stderr, "%s\n", qPrintable(composition.error().message));
        return 1;
    }
    auto plan = planExportInstructions(planning, *composition,
                                       {{MediaTime::zero(), composition->duration}, 0, 1, {}, {}},
                                       pictures);
    const double planningSeconds = timer.nsecsElapsed() / 1e9;

    const auto cpuNow = [] {
        return bench::cpuSeconds(RUSAGE_SELF) + bench::cpuSeconds(RUSAGE_CHILDREN);
    };
    // The export and the references take turns, kRounds times: the median of each side is
    // reported, as one round's figures move with whatever else the machine does at that moment.
    std::vector<double> exportSeconds, exportCpu, floorSeconds, floorCpu, x264Seconds, x264Cpu;
    // What the host of a virtual machine took from these cores meanwhile, for each side.
    std::vector<double> exportStolen, floorStolen, x264Stolen;
    double exportPeak = 0;
    const int total = int(seconds * kFps);
    // The references' frames: the first 4 s, composed after the first export (whose peak memory
    // they would otherwise swell) and held for every round.
    std::vector<QImage> composed;
    const int held = std::min(std::max(1, int(exportCase.heldSeconds * kFps)), total);
    // The settings the export's first preset gives: HEVC where the case exports it.
    const VideoEncoderSettings settings = *presetVideoSettings(
        exportCase.hevc ? exportpreset::hevcHighestQuality : exportpreset::highestQuality,
        QSizeF(kStage), ExportFrameRate::perSecond(kFps));
    const AudioEncoderSettings sound = readerWriterAudioSettings(EditorExportSoundQuality::high);
    const QString size = QStringLiteral("%1x%2").arg(kStage.width()).arg(kStage.height());
    // The export's video settings, as the tool spells them.
    const QStringList x264Settings = {"-c:v",
                                      exportCase.hevc ? "libx265" : "libx264",
                                      "-preset",
                                      settings.preset,
                                      "-profile:v",
                                      settings.profile,
                                      "-b:v",
                                      QString::number(settings.bitRate),
                                      "-g",
                                      QString::number(settings.keyFrameInterval),
                                      "-pix_fmt",
                                      "yuv420p",
                                      "-colorspace",
                                      "bt709",
                                      "-color_primaries",
                                      "bt709",
                                      "-color_trc",
                                      "bt709"};
    // x265's pool sized to the processors this process may use (its threads are held to them
    // while it runs), as the export's encoder is.
    const QStringList x264 = exportCase.hevc && !x265PoolParameter().isEmpty()
                                 ? x264Settings + QStringList{"-x265-params", x265PoolParameter()}
                                 : x264Settings;
    const QString converted = dir.filePath("held.yuv");
    VideoExportHooks hooks;
    hooks.planarFrames = !qEnvironmentVariableIsSet("FRAMBOLT_BENCH_EXPORT_PIXELS");
    for (int round = 0; round < kRounds; ++round) {
        // The export.
        // FRAMBOLT_BENCH_EXPORT_LOG=1 prints the first round's export log (its stages, presets and
        // counters) on the standard error.
        ExportLogSink logSink;
        if (round == 0 && qEnvironmentVariableIsSet("FRAMBOLT_BENCH_EXPORT_LOG"))
            logSink = [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
        VideoExportRun run({}, logSink);
        double cpuStart = cpuNow();
        double stolenStart = bench::stolenSeconds();
        timer.restart();
        auto exported = exportVideo(
            planning, pictures,
            VideoExportJob(VideoExportFormat::mp4, ExportFrameRate::perSecond(kFps), kStage),
            dir.filePath("export.mp4"), run, hooks);
        exportSeconds.push_back(timer.nsecsElapsed() / 1e9);
        exportCpu.push_back(cpuNow() - cpuStart);
        exportStolen.push_back(bench::stolenSeconds() - stolenStart);
        if (round == 0)
            exportPeak = peakMegabytes();
        if (!exported) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(exported.error().message));
            return 1;
        }

        if (composed.empty()) {
            for (int i = 0; i < held; ++i) {
                auto frame = composeStillImage(
                    planning.frames, double(i) / kFps, std::make_shared<ReaderFrameSource>(),
                    pictures.backgroundPictures, FrameAnnotationServices{});
                composed.push_back(frame ? frame->convertToFormat(QImage::Format_ARGB32)
                                         : QImage());
            }
            // The held frames in the encoder's own format, for x264 alone.
            QProcess convert;
            convert.start(QStringLiteral("ffmpeg"),
                          QStringList{"-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
                                      "-pix_fmt", "bgra", "-s", size, "-r", QString::number(kFps),
                                      "-i", "-", "-f", "rawvideo", "-pix_fmt", "yuv420p",
                                      converted});
            convert.waitForStarted();
            for (const QImage& frame : composed) {
                convert.write(reinterpret_cast<const char*>(frame.constBits()),
                              frame.sizeInBytes());
                while (convert.bytesToWrite() > 0)
                    convert.waitForBytesWritten(-1);
            }
            convert.closeWriteChannel();
            convert.waitForFinished(-1);
        }

        // x264 alone: frames already in the encoder's format, read from a file, no sound.
        cpuStart = cpuNow();
        stolenStart = bench::stolenSeconds();
        timer.restart();
        const bool encoded =
            ffmpeg(QStringList{"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", size, "-r",
                               QString::number(kFps), "-stream_loop", "-1", "-i", converted,
                               "-frames:v", QString::number(total)} +
                   x264 + QStringList{dir.filePath("x264.mp4")});
        x264Seconds.push_back(timer.nsecsElapsed() / 1e9);
        x264Cpu.push_back(cpuNow() - cpuStart);
        x264Stolen.push_back(bench::stolenSeconds() - stolenStart);
        if (!encoded) {
            std::fprintf(stderr, "the x264-alone reference failed\n");
            return 1;
        }

        // The fair floor: the held frames fed to the tool over and over, with the recording's
        // sound encoded as the export encodes it.
        cpuStart = cpuNow();
        stolenStart = bench::stolenSeconds();
        timer.restart();
        QProcess tool;
        tool.start(QStringLiteral("ffmpeg"),
                   QStringList{"-hide_banner", "-loglevel", "error",    "-y",
                               "-f",           "rawvideo",  "-pix_fmt", "bgra",
                               "-s",           size,        "-r",       QString::number(kFps),
                               "-i",           "-",         "-i",       screen,
                               "-map",         "0:v",       "-map",     "1:a"} +
                       x264 +
                       QStringList{"-c:a", "aac", "-b:a", QString::number(sound.bitRate), "-ar",
                                   QString::number(kAudioMixSampleRate), "-ac",
                                   QString::number(kAudioMixChannels), "-shortest",
                                   dir.filePath("floor.mp4")});
        tool.waitForStarted();
        ThreadConfinement toolThreads = ThreadConfinement::ofProcess(tool.processId());
        for (int n = 0; n < total; ++n) {
            toolThreads.confineAtMostEvery(std::chrono::milliseconds(kConfinementMs));
            const QImage& frame = composed[size_t(n % held)];
            tool.write(reinterpret_cast<const char*>(frame.constBits()), frame.sizeInBytes());
            while (tool.bytesToWrite() > 0)
                tool.waitForBytesWritten(-1);
        }
        tool.closeWriteChannel();
        tool.waitForFinished(-1);
        floorSeconds.push_back(timer.nsecsElapsed() / 1e9);
        floorCpu.push_back(cpuNow() - cpuStart); // the tool's and this process's writing
        floorStolen.push_back(bench::stolenSeconds() - stolenStart);

        std::printf("round %d: export %.2f s (%.1f s CPU, %.1f s stolen), fair floor %.2f s "
                    "(%.1f s CPU, %.1f s stolen), x264 alone %.2f s (%.1f s CPU, %.1f s stolen)\n",
                    round + 1, exportSeconds.back(), exportCpu.back(), exportStolen.back(),
                    floorSeconds.back(), floorCpu.back(), floorStolen.back(), x264Seconds.back(),
                    x264Cpu.back(), x264Stolen.back());
    }
    const double exportWall = median(exportSeconds);
    const double floorWall = median(floorSeconds);
    const double x264Wall = median(x264Seconds);

    std::printf("case %s: %.0f s of a 1080p%d recording exported at %dx%d %d fps %s, %d frames, "
                "sound AAC %d kb/s; the references' encoder is %s\n",
                exportCase.name, seconds, kFps, kStage.width(), kStage.height(), kFps,
                exportCase.hevc ? "HEVC" : "H.264", total, int(sound.bitRate / 1000),
                exportCase.hevc ? "x265 (\"x264 alone\" below)" : "x264");
    std::printf("medians of %d rounds: export %.2f s, fair floor (ffmpeg from a pipe, with sound) "
                "%.2f s, x264 alone %.2f s\n",
                kRounds, exportWall, floorWall, x264Wall);
    std::printf("export CPU %.1f s, fair floor CPU %.1f s, x264 alone CPU %.1f s\n",
                median(exportCpu), median(floorCpu), median(x264Cpu));
    std::printf("processor time the host took from these cores (steal): export %.1f s, fair "
                "floor %.1f s, x264 alone %.1f s (medians)\n",
                median(exportStolen), median(floorStolen), median(x264Stolen));
    std::printf("export / fair floor, CPU = %.2fx\n", median(exportCpu) / median(floorCpu));
    // The fair-floor and real-time goals were set for the 1080p30 H.264 export; the 4K60 HEVC
    // export's own goal is its ratio to x265 alone, so there they are figures to compare runs by.
    const bool h264Goals = !exportCase.hevc;
    if (h264Goals)
        printGoal("export / fair floor, real", exportWall / floorWall, GoalOp::atMost, 0.6);
    else
        std::printf("export / fair floor, real = %.2fx (its goal is set for the 1080p30 export)\n",
                    exportWall / floorWall);
    // The export encodes with the same settings, so it cannot take less time than x264 alone:
    // its ratio to the fair floor is read against this bound.
    std::printf("the least export / fair floor this machine allows (x264 alone / fair floor) = "
                "%.2fx\n",
                x264Wall / floorWall);
    printGoal("export / x264 alone, real", exportWall / x264Wall, GoalOp::atMost, 1.15);
    printGoal("export / x264 alone, CPU", median(exportCpu) / median(x264Cpu), GoalOp::atMost,
              1.25);
    // The same within each round, the two run back to back: a host whose speed drifts over the
    // minutes of the run moves both sides of one round alike.
    std::vector<double> roundRatios;
    for (size_t i = 0; i < exportSeconds.size(); ++i)
        roundRatios.push_back(exportSeconds[i] / x264Seconds[i]);
    std::printf("export / x264 alone of the same round = %.2fx real (median; rounds from %.2fx "
                "to %.2fx)\n",
                median(roundRatios), *std::ranges::min_element(roundRatios),
                *std::ranges::max_element(roundRatios));
    cpu_set_t cores;
    CPU_ZERO(&cores);
    sched_getaffinity(0, sizeof(cores), &cores);
    // The real-time goal is set for 8 cores; on fewer it is a figure to compare runs by.
    std::printf("%d render workers on %d cores\n", defaultExportWorkerCount(), CPU_COUNT(&cores));
    if (h264Goals && CPU_COUNT(&cores) >= 8)
        printGoal("times real time", seconds / exportWall, GoalOp::atLeast, 5);
    else
        std::printf("times real time = %.2fx (its goal is set for the 1080p30 export on 8 cores)\n",
                    seconds / exportWall);
    // The least time the export's processor time allows on these cores, however well its
    // stages overlap: the drawing, decoding and sound come on top of the encoder's work.
    const double cpuBound = median(exportCpu) / CPU_COUNT(&cores);
    std::printf("export CPU spread over the %d cores = %.2f s = %.2fx x264 alone; the export "
                "kept them %.0f %% busy\n",
                CPU_COUNT(&cores), cpuBound, cpuBound / x264Wall,
                100.0 * median(exportCpu) / (exportWall * CPU_COUNT(&cores)));
    std::printf("peak memory of the export = %.0f MB\n", exportPeak);
    std::printf("planning time = %.3f s (%zu instructions)\n", planningSeconds,
                plan ? plan->instructions.size() : 0);
    std::printf("%s; frames drawn %s\n", bench::vectorLevelLine().c_str(),
                hooks.planarFrames && planarProjectionIsFast() ? "in the encoder's planes"
                                                               : "in pixels");
    bench::printKernelPaths({{"planar projection", planarProjectionPath()},
                             {"projected image", projectedImagePath()},
                             {"YUV rows", detail::yuvRowsPath()}});
    return 0;
}
