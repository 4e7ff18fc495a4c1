// Real-time recording of a Wayland desktop through its screen-cast portal: a 1920x1080 picture
// at 60 frames a second from the tests' headless desktop (sway, PipeWire, xdg-desktop-portal
// and the tests' portal backend, which hands out a moving picture in shared-memory buffers, as
// the desktop's own backend cannot here: see tests/helpers/test_screen_cast_portal.cpp),
// recorded by the recorder the application uses (the PipeWire feed into ScreenCaptureStream:
// MP4, H.264, "balanced" quality, 60 fps) and, right after it on the same stream, by GStreamer's
// pipewiresrc into x264enc at the same settings (size, preset, bit rate, key-frame interval),
// each idle and with one busy thread per core beside it (in a child process, at the ordinary
// priority).
//
// Prints per case: frames kept of the frames expected (the slots of 60 fps over the recording
// that hold a picture, from the file) and the recorder's own dropped count; CPU seconds per
// recorded second of our process beside the reference's (gst-launch's own, its threads
// included), and the ratio; each beside its goal (0 frames lost idle, <= 0.5 % busy, CPU <= 1.0x
// the reference). The desktop's processes (compositor, PipeWire, the backend) are in neither
// side's time. A reference that records nothing (gst-launch ending early or failing, such as
// for a missing element) is said in words with no CPU figure against it, and the bench ends
// with status 1. FRAMBOLT_BENCH_RECORDING_SECONDS sets the length (default 10). Needs the
// Wayland test desktop's packages, gst-launch-1.0 with pipewiresrc, x264enc and mp4mux, and
// ffprobe.
#include "capture/recording/recording_disk_space.h"
#include "capture/screen/screen_capture_stream.h"
#include "capture/wayland/wayland_screen_capture.h"
#include "platform/screen_cast/screen_cast_portal.h"

#include "bench_support.h"
#include "support/checkout_directory.h"
#include "support/packet_times.h"
#include "support/goal_line.h"
#include "support/child_processes.h"
#include "support/event_loop_waits.h"
#include "support/private_wayland_desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The tests' portal backend of the build tree (set by bench/CMakeLists.txt).
#ifndef FRAMBOLT_BENCH_TEST_PORTAL
#define FRAMBOLT_BENCH_TEST_PORTAL ""
#endif

namespace {

using frambolt::bench::cpuSeconds;

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int fps = 60;

struct Side {
    int slotsWithPicture = 0;
    double cpu = -1;
    std::int64_t dropped = -1;
    std::string failure; // why the side recorded nothing to measure; empty when it did
};

// The last line the program wrote to its standard error (its own words for a failure).
std::string lastLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    return lines.isEmpty() ? std::string() : lines.back().trimmed().toStdString();
}

// What went wrong with gst-launch from its end (`status` of waitpid) and its standard error.
std::string referenceFailure(int status, bool endedEarly, const QString& errors)
{
    std::string why = "gst-launch-1.0 ";
    if (endedEarly)
        why += "ended before the recording did";
    else if (WIFSIGNALED(status))
        why += "was ended by signal " + std::to_string(WTERMSIG(status));
    else
        why += "ended with status " + std::to_string(WEXITSTATUS(status));
    const std::string said = lastLine(errors);
    return said.empty() ? why : why + ": " + said;
}

// The slots of `fps` over the file that hold a picture of their own.
int slotsWithPicture(const QString& path)
{
    const std::vector<double> times = frambolt::bench::videoPacketTimes(path);
    if (times.empty())
        return 0;
    std::set<long long> covered;
    for (double t : times)
        covered.insert(std::llround((t - times.front()) * fps));
    return int(covered.size());
}

Side recordOurs(const frambolt::ScreenCastSession& session, const QString& path, int seconds)
{
    Side side;
    auto capture = frambolt::openWaylandScreenCapture(session);
    if (!capture) {
        std::printf("  ours: %s\n", qPrintable(capture.error()));
        return side;
    }
    auto stream = frambolt::ScreenCaptureStream::create(
        frambolt::makePipeWireFrameSource(capture->feed), QSize(width, height), fps, {});
    if (!stream || !(*stream)->addRecordingOutput({path, frambolt::VideoExportFormat::mp4,
                                                   frambolt::RecordingQuality::balanced})) {
        std::printf("  ours: the stream did not open\n");
        return side;
    }
    std::printf("  ours: %s from %s\n", qPrintable((*stream)->encoderDescription()),
                qPrintable(capture->feed->formatDescription()));
    const double before = cpuSeconds(RUSAGE_SELF);
    if (!(*stream)->startCapture())
        return side;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    (void)(*stream)->stopCapture();
    side.cpu = cpuSeconds(RUSAGE_SELF) - before;
    side.dropped = (*stream)->stats().framesDropped;
    side.slotsWithPicture = slotsWithPicture(path);
    return side;
}

// GStreamer reads the same node over a connection of its own that the portal opened.
Side recordReference(const frambolt::ScreenCastSession& session, const QString& path, int seconds)
{
    Side side;
    const int fd = dup(session.pipeWire.fileDescriptor()); // inherited: dup() clears close-on-exec
    const std::int64_t bitRate =
        std::int64_t(double(width) * height * fps *
                     frambolt::recordingBitsPerPixel(frambolt::RecordingQuality::balanced));
    const QString errors = path + QStringLiteral(".log");
    const pid_t pid =
        frambolt::bench::spawnChild({"gst-launch-1.0",
                                     "-q",
                                     "-e",
                                     "pipewiresrc",
                                     "fd=" + std::to_string(fd),
                                     "path=" + std::to_string(session.streams.front().node),
                                     "do-timestamp=true",
                                     "keepalive-time=" + std::to_string(1000 / fps),
                                     "!",
                                     "videorate",
                                     "!",
                                     "video/x-raw,framerate=" + std::to_string(fps) + "/1",
                                     "!",
                                     "videoconvert",
                                     "!",
                                     "video/x-raw,format=I420",
                                     "!",
                                     "x264enc",
                                     "speed-preset=ultrafast",
                                     "bitrate=" + std::to_string(bitRate / 1000),
                                     "key-int-max=" + std::to_string(fps * 2),
                                     "!",
                                     "mp4mux",
                                     "!",
                                     "filesink",
                                     "location=" + path.toStdString()},
                                    {}, errors.toStdString());
    close(fd);
    if (pid <= 0) {
        side.failure = "gst-launch-1.0 could not be started (is gstreamer1.0-tools installed?)";
        return side;
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    int status = 0;
    rusage usage{};
    // A pipeline that did not build (a missing element) or broke has ended by now.
    const bool endedEarly = wait4(pid, &status, WNOHANG, &usage) == pid;
    if (!endedEarly) {
        kill(pid, SIGINT); // -e: the end of the stream goes through, the file is completed
        if (wait4(pid, &status, 0, &usage) != pid) {
            side.failure = "gst-launch-1.0 could not be waited for";
            return side;
        }
    }
    if (endedEarly || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        side.failure = referenceFailure(status, endedEarly, errors);
        return side;
    }
    side.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    side.slotsWithPicture = slotsWithPicture(path);
    if (side.slotsWithPicture == 0)
        side.failure = "the reference's file holds no picture (" + lastLine(errors) + ")";
    return side;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--busy")
        return frambolt::bench::runBusyThreads(std::atoi(argv[2]), false);
    QCoreApplication app(argc, argv);
    qputenv("FRAMBOLT_SOURCE_DIR", frambolt::bench::checkoutDirectory().toUtf8());
    const int seconds =
        std::max(2, qEnvironmentVariableIntValue("FRAMBOLT_BENCH_RECORDING_SECONDS")
                        ? qEnvironmentVariableIntValue("FRAMBOLT_BENCH_RECORDING_SECONDS")
                        : 10);
    frambolt::test::PrivateWaylandDesktop desktop(
        frambolt::test::PrivateWaylandDesktop::Backend::testService,
        QStringLiteral("%1x%2@%3").arg(width).arg(height).arg(fps),
        QStringLiteral(FRAMBOLT_BENCH_TEST_PORTAL));
    if (!desktop.isRunning()) {
        std::printf("The Wayland test desktop did not start: %s\n", qPrintable(desktop.error()));
        return 1;
    }
    frambolt::ScreenCastPortal portal(desktop.bus());
    std::optional<frambolt::ScreenCastSession> session;
    portal.start(
        {}, [&](const frambolt::ScreenCastSession& s) { session = s; },
        [&](const frambolt::ScreenCastFailure& f) {
            std::printf("The portal refused: %s\n", qPrintable(f.message));
        });
    frambolt::test::waitFor([&] { return session.has_value(); }, 30000);
    if (!session)
        return 1;
    QTemporaryDir dir;
    const unsigned cores = frambolt::bench::allowedCores();
    std::printf("%dx%d at %d fps for %d s through the portal; %u cores\n", width, height, fps,
                seconds, cores);
    std::printf("%-8s %-10s %12s %12s %10s %10s %7s  goals\n", "case", "", "kept ours", "kept ref",
                "cpu/s ours", "cpu/s ref", "ratio");
    bool referenceFailed = false;
    for (const bool busy : {false, true}) {
        pid_t load = 0;
        if (busy)
            load =
                frambolt::bench::spawnChild({QCoreApplication::applicationFilePath().toStdString(),
                                             "--busy", std::to_string(cores)});
        const QString name = busy ? QStringLiteral("busy") : QStringLiteral("idle");
        const Side ours =
            recordOurs(*session, dir.filePath(name + QStringLiteral("-ours.mp4")), seconds);
        const Side theirs = recordReference(
            *session, dir.filePath(name + QStringLiteral("-reference.mp4")), seconds);
        if (load > 0) {
            kill(load, SIGTERM);
            waitpid(load, nullptr, 0);
        }
        const int expected = seconds * fps;
        const bool measured = theirs.failure.empty();
        const std::string reference =
            measured ? std::to_string(theirs.slotsWithPicture) + "/" + std::to_string(expected)
                     : std::string("failed");
        char cpuRef[32] = "-";
        char ratio[32] = "-";
        if (measured && theirs.cpu > 0) {
            std::snprintf(cpuRef, sizeof cpuRef, "%.3f", theirs.cpu / seconds);
            std::snprintf(ratio, sizeof ratio, "%.2f", ours.cpu / theirs.cpu);
        }
        std::printf("1080p60 %-10s %6d/%-5d %12s %10.3f %10s %7s  lost %s, cpu <= 1.0x"
                    " (ours dropped %lld)\n",
                    qPrintable(name), ours.slotsWithPicture, expected, reference.c_str(),
                    ours.cpu / seconds, cpuRef, ratio, busy ? "<= 0.5 %" : "0",
                    static_cast<long long>(ours.dropped));
        const std::string label = "1080p60 " + name.toStdString();
        // Lost: the slots of the rate that hold no picture (a longer file loses none).
        const double lost =
            100.0 * std::max(0, expected - ours.slotsWithPicture) / double(expected);
        frambolt::bench::printGoal(label + " frames lost through the portal", lost,
                                   frambolt::bench::GoalOp::atMost, busy ? 0.5 : 0.0, "%", 2);
        // A reference that recorded nothing is no figure to hold ours against.
        if (!measured) {
            std::printf("%s CPU against pipewiresrc + x264enc: not measured, the reference "
                        "failed: %s\n",
                        label.c_str(), theirs.failure.c_str());
            referenceFailed = true;
        } else if (theirs.cpu > 0) {
            frambolt::bench::printGoal(label + " CPU against pipewiresrc + x264enc",
                                       ours.cpu / theirs.cpu, frambolt::bench::GoalOp::atMost, 1.0);
        }
        double load1 = 0;
        getloadavg(&load1, 1);
        std::printf("load average %.1f\n", load1);
    }
    if (referenceFailed) {
        std::printf("The reference did not record, so the CPU was not compared (scripts/setup "
                    "system installs GStreamer's elements).\n");
        return 1;
    }
    return 0;
}
