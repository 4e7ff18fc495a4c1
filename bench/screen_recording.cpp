// Real-time screen recording of a moving picture: the whole display of a private Xvfb at
// 1920x1080 recorded at 60 fps and at 3840x2160 recorded at 30 fps, each on an idle machine,
// with one busy thread per core beside it, and with one busy thread per core running as the
// application runs its background work (an export's render workers), by the recorder the
// application uses (ScreenCaptureStream with the application's default recording settings: MP4,
// H.264, "balanced" quality) and, right after it under the same conditions, by the ffmpeg tool's
// X11 grabber with libx264 at the same settings (size, rate, preset, bit rate, key-frame interval).
//
// The picture: a child process draws every frame slot scrolling stripes, a bouncing square and
// a checkerboard whose cells swap colours, so every recorded frame differs from the one before.
// The X server runs in a session of its own, as a desktop's does. The busy threads run in a
// child process in the recorder's session at the ordinary priority (the hardest case: only the
// threads' own priorities set them apart), so they show in neither side's CPU time; in the
// "background" cases they run in the idle scheduling class, as the application's background
// workers do (runCurrentThreadInIdleTime), which any user may choose.
//
// Prints per case: frames kept of frames expected (the slots of the recording's rate that hold
// a picture grabbed in that slot, counted in the file; the reference is written with its
// grabbers' own times, so its catch-up grabs after a stall count once) and the recorder's own
// counters (slots missed by a late grab, dropped with the encoder behind), beside the
// reference's; CPU seconds per recorded second beside the reference's, and the ratio; each with
// its goal (0 frames lost idle, <= 0.5 % lost busy, CPU <= 1.0x the reference), and CPU per
// kept frame beside the reference's (a side that lost frames did less work); the load
// average when the case started and ended (other programs of a shared machine), the processor
// time the host of a virtual machine took from its cores while each side recorded (steal: a
// grabber or X server held back longer than a frame interval misses that slot whatever the
// recorder does, so a lost slot is read beside it), and the nice values the recorder's threads
// and its grabber reached (below 0 only where the system lets this user raise them).
//
// FRAMBOLT_BENCH_RECORDING_SECONDS sets the length of every recording (default 20),
// FRAMBOLT_BENCH_RECORDING_CASES picks cases by name (e.g. "1080p60-idle,2160p30-busy"; by
// default all six). Needs Xvfb, ffmpeg and ffprobe; no display of the caller is used.
#include "capture/screen/screen_capture_stream.h"
#include "core/real_time_thread_priority.h"

#include "bench_support.h"
#include "support/child_processes.h"
#include "support/packet_times.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using frambolt::bench::cpuSeconds;
using frambolt::bench::GoalOp;
using frambolt::bench::printGoal;
using frambolt::bench::runBusyThreads;
using frambolt::bench::spawnChild;
using frambolt::bench::startXvfb;
using frambolt::bench::stolenSeconds;
using frambolt::bench::stopChild;

struct RecordingCase {
    const char* name;
    int width;
    int height;
    int fps;
    enum class Load { idle, busy, background };
    Load load;
};

constexpr RecordingCase allCases[] = {
    {"1080p60-idle", 1920, 1080, 60, RecordingCase::Load::idle},
    {"1080p60-busy", 1920, 1080, 60, RecordingCase::Load::busy},
    {"1080p60-background", 1920, 1080, 60, RecordingCase::Load::background},
    {"2160p30-idle", 3840, 2160, 30, RecordingCase::Load::idle},
    {"2160p30-busy", 3840, 2160, 30, RecordingCase::Load::busy},
    {"2160p30-background", 3840, 2160, 30, RecordingCase::Load::background},
};

constexpr double lostGoalIdle = 0.0; // per cent of the expected frames
constexpr double lostGoalBusy = 0.5; // per cent of the expected frames
constexpr double cpuRatioGoal = 1.0; // ours / reference

// ---- child processes ---------------------------------------------------------------------

// Runs a program to its end; gives its CPU seconds (user + system, its threads and children),
// or a negative number when it failed.
double runMeasured(const std::vector<std::string>& args)
{
    const pid_t pid = spawnChild(args);
    if (pid <= 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// ---- the moving picture (a child process: bench_screen_recording --animate FPS) ----------

std::uint32_t colourOf(int frame, int phase)
{
    const auto wave = [](int v) { return std::uint32_t(std::abs((v % 510) - 255)); };
    return (wave(frame * 3 + phase) << 16) | (wave(frame * 5 + phase * 2) << 8) |
           wave(frame * 7 + phase * 3);
}

// Draws on the root window once per frame slot until terminated: stripes scrolling over the
// upper half, a square bouncing over the lower half in a colour of its own each frame, and a
// checkerboard whose cells swap colours every frame (detail the encoder spends bits on). Only
// what moves is drawn, so the X server spends little of the machine on the picture.
int animate(int fps)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const int w = screen->width_in_pixels;
    const int h = screen->height_in_pixels;
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t values[] = {0, 0};
    xcb_create_gc(c, gc, screen->root, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    const auto fill = [&](std::uint32_t colour, const std::vector<xcb_rectangle_t>& rects) {
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &colour);
        xcb_poly_fill_rectangle(c, screen->root, gc, std::uint32_t(rects.size()), rects.data());
    };
    const auto rect = [](int x, int y, int width, int height) {
        return xcb_rectangle_t{std::int16_t(x), std::int16_t(y), std::uint16_t(width),
                               std::uint16_t(height)};
    };
    constexpr std::uint32_t stripeColour = 0x3060c0, paper = 0xe8e4dc, floor = 0x202830;
    constexpr int period = 128, stripe = 64, step = 4;
    const int half = h / 2;
    fill(paper, {rect(0, 0, w, half)});
    fill(floor, {rect(0, half, w, h - half)});
    const int side = h / 6;
    const int travelX = w - side, travelY = h - half - side;
    std::optional<xcb_rectangle_t> square;
    const int cell = 8, cells = 64;
    const xcb_rectangle_t board =
        rect(w - cell * cells - 32, half + 32, cell * cells, cell * cells);

    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    const long slotNs = 1'000'000'000L / fps;
    for (int frame = 0;; ++frame) {
        // Each stripe moves `step` pixels to the right: paper where its left edge was,
        // stripe colour past its right edge.
        const int offset = (frame * step) % period;
        std::vector<xcb_rectangle_t> uncovered, covered;
        for (int x = offset - period; x < w; x += period) {
            uncovered.push_back(rect(x - step, 0, step, half));
            covered.push_back(rect(x + stripe - step, 0, step, half));
        }
        fill(paper, uncovered);
        fill(stripeColour, covered);
        // The bouncing square.
        if (square)
            fill(floor, {*square});
        square = rect(std::abs((frame * 9) % (2 * travelX) - travelX),
                      half + std::abs((frame * 5) % (2 * travelY) - travelY), side, side);
        fill(colourOf(frame, 0), {*square});
        // The checkerboard, drawn over the square where they meet.
        std::vector<xcb_rectangle_t> dark, light;
        for (int row = 0; row < cells; ++row)
            for (int col = 0; col < cells; ++col)
                ((row + col + frame) % 2 ? dark : light)
                    .push_back(rect(board.x + col * cell, board.y + row * cell, cell, cell));
        fill(0x101010, dark);
        fill(0xf0f0f0, light);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // drawn
        if (xcb_connection_has_error(c))
            return 1;
        next.tv_nsec += slotNs;
        while (next.tv_nsec >= 1'000'000'000L) {
            next.tv_nsec -= 1'000'000'000L;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
}

// ---- measuring ---------------------------------------------------------------------------

// The video of a recorded file: its frames, and the frame slots of the recording's rate
// that hold a picture of their own (a frame stamped in that slot; two frames grabbed in one
// slot after a stall count once).
struct FileFrames {
    int frames = 0;
    int slotsWithPicture = 0;
    double duration = 0; // seconds from the first frame's time to the last one's
};

FileFrames countFrames(const QString& path, int fps)
{
    const std::vector<double> times = frambolt::bench::videoPacketTimes(path);
    FileFrames out;
    if (times.empty())
        return out;
    std::set<long long> covered;
    for (double t : times)
        covered.insert(std::llround((t - times.front()) * fps));
    out.frames = int(times.size());
    out.slotsWithPicture = int(covered.size());
    out.duration = times.back() - times.front();
    return out;
}

double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

double percentLost(int kept, int expected)
{
    return expected > 0 ? 100.0 * double(std::max(0, expected - kept)) / expected : 0;
}

struct Result {
    const RecordingCase* recordingCase = nullptr;
    int expected = 0;
    FileFrames ours;
    FileFrames reference;
    frambolt::ScreenCaptureStreamStats stats;
    double oursCpu = 0;
    double referenceCpu = 0;
    double loadBefore = 0;
    double loadAfter = 0;
    double oursStolen = 0;
    double referenceStolen = 0;
    QString settings;
    QString error;
    int recorderNice = 0;
    int grabberNice = 0;
};

std::int64_t referenceBitRate(const RecordingCase& c)
{
    // The application's "balanced" quality: 0.07 bits per pixel.
    return std::int64_t(double(c.width) * c.height * c.fps * 0.07);
}

Result runCase(const RecordingCase& c, int seconds, const std::string& self,
               const QTemporaryDir& dir)
{
    Result r;
    r.recordingCase = &c;
    r.expected = seconds * c.fps;
    pid_t xvfb = 0;
    const std::string display = startXvfb(c.width, c.height, xvfb);
    if (display.empty()) {
        r.error = QStringLiteral("Xvfb could not be started");
        return r;
    }
    qputenv("DISPLAY", QByteArray::fromStdString(display));
    const pid_t painter =
        spawnChild({self, "--animate", std::to_string(c.fps)}, {"DISPLAY=" + display});
    pid_t spinner = 0;
    if (c.load != RecordingCase::Load::idle)
        spinner = spawnChild({self, c.load == RecordingCase::Load::busy ? "--busy" : "--background",
                              std::to_string(frambolt::bench::allowedCores())});
    // Let the picture and the busy threads get going.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    r.loadBefore = loadAverage();
    // What the recorder's threads reach when they raise themselves.
    std::thread([&r] { r.recorderNice = frambolt::raiseCurrentThreadForRealTimeWork(); }).join();
    std::thread([&r] { r.grabberNice = frambolt::raiseCurrentThreadForPunctualWork(); }).join();

    const QString ours = QDir(dir.path()).filePath(QStringLiteral("%1.mp4").arg(c.name));
    {
        frambolt::CaptureSource source;
        source.rootRect = QRect(0, 0, c.width, c.height);
        auto stream =
            frambolt::ScreenCaptureStream::create(source, QSize(c.width, c.height), c.fps, {});
        if (!stream) {
            r.error = stream.error();
        } else if (auto added =
                       (*stream)->addRecordingOutput({ours, frambolt::VideoExportFormat::mp4,
                                                      frambolt::RecordingQuality::balanced});
                   !added) {
            r.error = added.error();
        } else {
            r.settings = (*stream)->encoderDescription();
            const double before = cpuSeconds(RUSAGE_SELF);
            const double stolenBefore = stolenSeconds();
            if (auto started = (*stream)->startCapture(); !started) {
                r.error = started.error();
            } else {
                std::this_thread::sleep_for(std::chrono::seconds(seconds));
                if (auto stopped = (*stream)->stopCapture(); !stopped)
                    r.error = stopped.error();
                r.oursCpu = cpuSeconds(RUSAGE_SELF) - before;
                r.oursStolen = stolenSeconds() - stolenBefore;
                r.stats = (*stream)->stats();
            }
        }
    }

    // The reference: the same size, rate, codec, preset, bit rate and key-frame interval.
    const QString theirs =
        QDir(dir.path()).filePath(QStringLiteral("%1-reference.mp4").arg(c.name));
    const double stolenBefore = stolenSeconds();
    r.referenceCpu = runMeasured({"ffmpeg",
                                  "-y",
                                  "-loglevel",
                                  "error",
                                  "-f",
                                  "x11grab",
                                  "-framerate",
                                  std::to_string(c.fps),
                                  "-video_size",
                                  std::to_string(c.width) + 'x' + std::to_string(c.height),
                                  "-draw_mouse",
                                  "0",
                                  "-i",
                                  display,
                                  "-t",
                                  std::to_string(seconds),
                                  "-c:v",
                                  "libx264",
                                  "-preset",
                                  "ultrafast",
                                  "-b:v",
                                  std::to_string(referenceBitRate(c)),
                                  "-g",
                                  std::to_string(c.fps * 2),
                                  "-pix_fmt",
                                  "yuv420p",
                                  "-fps_mode",
                                  "passthrough",
                                  theirs.toStdString()});
    r.referenceStolen = stolenSeconds() - stolenBefore;
    r.loadAfter = loadAverage();

    stopChild(spinner);
    stopChild(painter);
    stopChild(xvfb);
    r.ours = countFrames(ours, c.fps);
    r.reference = countFrames(theirs, c.fps);
    QFile::remove(ours);
    QFile::remove(theirs);
    return r;
}

void print(const Result& r, int seconds)
{
    const RecordingCase& c = *r.recordingCase;
    std::printf("\n%s: %dx%d at %d fps for %d s, %s (load average %.2f at the start, %.2f at "
                "the end, %u cores)\n",
                c.name, c.width, c.height, c.fps, seconds,
                c.load == RecordingCase::Load::busy ? "one busy thread per core beside it"
                : c.load == RecordingCase::Load::background
                    ? "one busy thread per core beside it in the background class"
                    : "idle",
                r.loadBefore, r.loadAfter, frambolt::bench::allowedCores());
    if (!r.error.isEmpty()) {
        std::printf("  failed: %s\n", qPrintable(r.error));
        return;
    }
    std::printf("  settings: %s; recording threads at nice %d, the grabber at %d\n",
                qPrintable(r.settings), r.recorderNice, r.grabberNice);
    const double goal = c.load == RecordingCase::Load::idle ? lostGoalIdle : lostGoalBusy;
    const double oursLost = percentLost(r.ours.slotsWithPicture, r.expected);
    std::printf("  frames kept:   ours %d of %d, reference %d of %d (%.2f %% lost)\n",
                r.ours.slotsWithPicture, r.expected, r.reference.slotsWithPicture, r.expected,
                percentLost(r.reference.slotsWithPicture, r.expected));
    printGoal(std::string("  ") + c.name + ", frames lost", oursLost, GoalOp::atMost, goal, "%");
    std::printf("  host steal:    ours %.1f s, reference %.1f s (processor time the host took from "
                "the cores while each side recorded)\n",
                r.oursStolen, r.referenceStolen);
    std::printf("  in the files:  ours %d frames over %.3f s, reference %d frames over %.3f s\n",
                r.ours.frames, r.ours.duration, r.reference.frames, r.reference.duration);
    std::printf("  recorder:      %lld slots, %lld written, %lld lost (%lld of them with the "
                "encoder behind)\n",
                static_cast<long long>(r.stats.ticks),
                static_cast<long long>(r.stats.framesWritten),
                static_cast<long long>(r.stats.framesDropped),
                static_cast<long long>(r.stats.framesQueueFull));
    if (r.referenceCpu > 0) {
        std::printf("  CPU:           ours %.2f s per recorded s, reference %.2f s\n",
                    r.oursCpu / seconds, r.referenceCpu / seconds);
        printGoal(std::string("  ") + c.name + ", CPU / reference", r.oursCpu / r.referenceCpu,
                  GoalOp::atMost, cpuRatioGoal);
    } else
        std::printf("  CPU:           ours %.2f s per recorded s, the reference failed\n",
                    r.oursCpu / seconds);
    // A reference that lost frames did less work: the cost of a kept frame compares the same.
    if (r.referenceCpu > 0 && r.ours.slotsWithPicture > 0 && r.reference.slotsWithPicture > 0) {
        const double oursPerFrame = r.oursCpu / r.ours.slotsWithPicture;
        const double theirsPerFrame = r.referenceCpu / r.reference.slotsWithPicture;
        std::printf("  CPU per frame: ours %.2f ms per kept frame, reference %.2f ms → %.2fx\n",
                    oursPerFrame * 1000, theirsPerFrame * 1000, oursPerFrame / theirsPerFrame);
    }
}

int runBench(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds =
        qEnvironmentVariableIsSet("FRAMBOLT_BENCH_RECORDING_SECONDS")
            ? std::max(1, qEnvironmentVariableIntValue("FRAMBOLT_BENCH_RECORDING_SECONDS"))
            : 20;
    const QStringList wanted =
        qEnvironmentVariable("FRAMBOLT_BENCH_RECORDING_CASES").split(',', Qt::SkipEmptyParts);
    QTemporaryDir dir;
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    std::vector<Result> results;
    for (const RecordingCase& c : allCases) {
        if (!wanted.isEmpty() && !wanted.contains(QLatin1String(c.name)))
            continue;
        results.push_back(runCase(c, seconds, self, dir));
        print(results.back(), seconds);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--animate")
        return animate(std::max(1, std::atoi(argv[2])));
    if (argc == 3 && std::string(argv[1]) == "--busy")
        return runBusyThreads(std::max(1, std::atoi(argv[2])), false);
    if (argc == 3 && std::string(argv[1]) == "--background")
        return runBusyThreads(std::max(1, std::atoi(argv[2])), true);
    return runBench(argc, argv);
}
