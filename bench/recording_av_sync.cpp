// Picture and sound of a screen recording in step: a player on a private PulseAudio plays a
// 1 kHz beep of 50 ms at each whole second of its sound into the default sink, whose monitor,
// remapped, is the microphone; at the moment the sink says each beep plays, the display of a
// private Xvfb (in a session of its own, as a desktop's X server) turns white for 200 ms. The
// application's recorder (ScreenCaptureStream with the microphone, MP4, H.264, "balanced"
// quality) records the display at 1920x1080 60 fps and at 3840x2160 30 fps, each quiet and with
// one busy thread per core beside it (a child process in the recorder's session at the ordinary
// priority), starting between two beeps so that the first flash falls into the recording's
// first second, while the encoder gets up to speed.
//
// Each flash's offset: its first bright frame's time in the file less its beep's onset in the
// file's microphone track, less how long after the sink's moment the server had drawn the white
// (by its answer to the flasher's next request). That span is the flasher's lateness in asking
// and the server's in drawing, 3 to 15 ms for the whole of a 3840x2160 screen, neither of them
// the recorder's: the server carries out one request whole before the next, so no grab sees the
// white before it is drawn. A frame holds what the screen showed at its slot's start, so a flash
// drawn between two slots shows from the next one: up to one frame interval of picture after
// the beep is the sampling itself. Prints per case and round the offsets, each with the time
// the server took to draw it and the frames dropped just before it, and the recorder's
// counters; then the first flash's offset (the worst of the rounds), the median and the worst
// of all flashes, each against the goal |offset| <= one frame interval; and the load average
// at the case's start and end (other programs of a shared machine).
//
// FRAMBOLT_BENCH_AV_ROUNDS sets the recordings per case (default 3), FRAMBOLT_BENCH_AV_FLASHES
// the flashes per recording (default 5), FRAMBOLT_BENCH_AV_CASES picks cases by name
// ("1080p60-quiet,1080p60-loaded,2160p30-quiet,2160p30-loaded", all by default). Needs Xvfb,
// pulseaudio, ffmpeg and ffprobe; no display or sound server of the caller is used.
#include "capture/screen/screen_capture_stream.h"

#include "support/flash_and_beep.h"
#include "support/private_sound_server.h"

#include "bench_support.h"
#include "support/child_processes.h"
#include "core/process_allocator.h"

#include <pulse/simple.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using frambolt::bench::allowedCores;

struct SyncCase {
    const char* name;
    int width;
    int height;
    int fps;
    bool loaded;
};

constexpr SyncCase allCases[] = {
    {"1080p60-quiet", 1920, 1080, 60, false},
    {"1080p60-loaded", 1920, 1080, 60, true},
    {"2160p30-quiet", 3840, 2160, 30, false},
    {"2160p30-loaded", 3840, 2160, 30, true},
};

constexpr int rate = 48000;
constexpr auto flashLength = std::chrono::milliseconds(200);

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// ---- the flash-and-beep source ---------------------------------------------------------

// One flash as the source made it: when its beep played (by the sink's word), when the flasher
// asked for the white and when the server had drawn it, and the wall clock at the asking.
struct Flash {
    Clock::time_point played;
    Clock::time_point asked;
    Clock::time_point drawn;
    QDateTime askedWall;
};

// Turns the root window white at each moment handed to it, for 200 ms, on a connection of its
// own. Thread contract: flashAt() from any thread; flashes() once stop() returned.
class Flasher {
public:
    explicit Flasher(const std::string& display)
    {
        m_connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_area = {0, 0, screen->width_in_pixels, screen->height_in_pixels};
        m_gc = xcb_generate_id(m_connection);
        const std::uint32_t values[] = {0, 0};
        xcb_create_gc(m_connection, m_gc, m_root, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES,
                      values);
        fill(0x000000);
        drawn();
        m_thread = std::thread([this] { run(); });
    }
    ~Flasher()
    {
        stop();
        xcb_disconnect(m_connection);
    }
    bool ready() const { return m_thread.joinable(); }

    void flashAt(Clock::time_point due)
    {
        std::lock_guard lock(m_mutex);
        m_due.push_back(due);
        m_changed.notify_all();
    }
    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
            m_changed.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }
    const std::vector<Flash>& flashes() const { return m_flashes; }

private:
    void fill(std::uint32_t colour)
    {
        xcb_change_gc(m_connection, m_gc, XCB_GC_FOREGROUND, &colour);
        xcb_poly_fill_rectangle(m_connection, m_root, m_gc, 1, &m_area);
    }
    // Returns once the server has handled everything asked before.
    void drawn()
    {
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    void run()
    {
        while (true) {
            Clock::time_point due;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stopped || !m_due.empty(); });
                if (m_stopped)
                    return;
                due = m_due.front();
                m_due.pop_front();
            }
            std::this_thread::sleep_until(due);
            Flash flash{due, Clock::now(), {}, QDateTime::currentDateTimeUtc()};
            fill(0xffffff);
            drawn();
            flash.drawn = Clock::now();
            m_flashes.push_back(flash);
            std::this_thread::sleep_until(due + flashLength);
            fill(0x000000);
            drawn();
        }
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_gcontext_t m_gc = 0;
    xcb_rectangle_t m_area{};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Clock::time_point> m_due; // guarded by m_mutex
    bool m_stopped = false;              // guarded by m_mutex
    std::vector<Flash> m_flashes;        // the flasher thread's until stop()
    std::thread m_thread;
};

// Plays a beep at each whole second of its sound from its second second on into the default
// sink, in 5 ms pieces with 100 ms buffered, as a player does; tells `beepPlays` when each
// beep will play, by the server's word on the sound written so far, as it writes the beep.
class BeepPlayer {
public:
    explicit BeepPlayer(std::function<void(Clock::time_point)> beepPlays)
        : m_beepPlays(std::move(beepPlays))
    {
        const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, rate, 2};
        pa_buffer_attr buffer{};
        buffer.maxlength = std::uint32_t(-1);
        buffer.tlength = std::uint32_t(rate / 10 * 2 * sizeof(float));
        buffer.prebuf = std::uint32_t(-1);
        buffer.minreq = std::uint32_t(-1);
        buffer.fragsize = std::uint32_t(-1);
        int error = 0;
        m_stream = pa_simple_new(nullptr, "bench", PA_STREAM_PLAYBACK, nullptr, "beeps", &format,
                                 nullptr, &buffer, &error);
        if (m_stream)
            m_thread = std::thread([this] { run(); });
    }
    ~BeepPlayer()
    {
        m_stopped = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_stream)
            pa_simple_free(m_stream);
    }
    bool playing() const { return m_thread.joinable(); }

private:
    void run()
    {
        constexpr int piece = rate / 200;
        std::vector<float> samples(std::size_t(piece) * 2);
        std::int64_t written = 0;
        while (!m_stopped) {
            std::optional<std::int64_t> onset;
            for (int i = 0; i < piece; ++i) {
                const std::int64_t k = written + i;
                const bool beep = k >= rate && k % rate < rate / 20;
                if (beep && k % rate == 0)
                    onset = k;
                const float v =
                    beep ? 0.8f * float(std::sin(2 * M_PI * 1000 * double(k) / rate)) : 0.0f;
                samples[std::size_t(i) * 2] = samples[std::size_t(i) * 2 + 1] = v;
            }
            int error = 0;
            if (pa_simple_write(m_stream, samples.data(), samples.size() * sizeof(float), &error) <
                0)
                return;
            written += piece;
            // The last sample written plays `latency` from now.
            const pa_usec_t latency = pa_simple_get_latency(m_stream, &error);
            const auto now = Clock::now();
            if (onset)
                m_beepPlays(now + std::chrono::microseconds(latency) -
                            std::chrono::microseconds((written - *onset) * 1'000'000 / rate));
        }
    }

    std::function<void(Clock::time_point)> m_beepPlays;
    pa_simple* m_stream = nullptr;
    std::atomic<bool> m_stopped = false;
    std::thread m_thread;
};

// ---- reading the file --------------------------------------------------------------------

// ---- one recording -----------------------------------------------------------------------

struct FlashOffset {
    double atInFile = 0;   // seconds
    double offset = 0;     // ms, picture after sound
    double drawing = 0;    // ms the server took to draw the white
    int droppedBefore = 0; // frame slots without a picture just before the flash
};

struct Round {
    std::vector<FlashOffset> flashes;
    frambolt::ScreenCaptureStreamStats stats;
    QString error;
};

Round recordOnce(const SyncCase& c, int flashes, const std::string& display, const QString& path)
{
    Round round;
    Flasher flasher(display);
    std::mutex mutex;
    std::vector<Clock::time_point> beeps; // guarded by mutex
    BeepPlayer player([&](Clock::time_point plays) {
        flasher.flashAt(plays);
        std::lock_guard lock(mutex);
        beeps.push_back(plays);
    });
    if (!flasher.ready() || !player.playing()) {
        round.error = QStringLiteral("the flasher or the player could not be started");
        return round;
    }
    // The clip plays for a while before the recording starts, a quarter of a second after a
    // beep.
    const auto beep = [&](std::size_t i) {
        while (true) {
            {
                std::lock_guard lock(mutex);
                if (beeps.size() > i)
                    return beeps[i];
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    std::this_thread::sleep_until(beep(1) + std::chrono::milliseconds(250));

    frambolt::CaptureSource source;
    source.rootRect = QRect(0, 0, c.width, c.height);
    QDateTime firstFrameAt;
    frambolt::ScreenCaptureStreamEvents events;
    events.outputStarted = [&](const QDateTime& at) {
        std::lock_guard lock(mutex);
        firstFrameAt = at.toUTC();
    };
    frambolt::CaptureAudioSources audio;
    audio.sources.push_back({frambolt::RecordingDevice::microphone, QStringLiteral("bench_mic")});
    auto stream = frambolt::ScreenCaptureStream::create(source, QSize(c.width, c.height), c.fps,
                                                        std::move(events), audio);
    if (!stream) {
        round.error = stream.error();
        return round;
    }
    if (auto added =
            (*stream)->addRecordingOutput({path, frambolt::VideoExportFormat::mp4,
                                           frambolt::RecordingQuality::balanced, false, true});
        !added) {
        round.error = added.error();
        return round;
    }
    if (auto started = (*stream)->startCapture(); !started) {
        round.error = started.error();
        return round;
    }
    std::this_thread::sleep_until(beep(std::size_t(1 + flashes)) + flashLength +
                                  std::chrono::milliseconds(300));
    auto stopped = (*stream)->stopCapture();
    round.stats = (*stream)->stats();
    flasher.stop();
    if (!stopped) {
        round.error = stopped.error();
        return round;
    }

    const std::vector<double> sound =
        frambolt::test::beepTimesInFile(path, QFileInfo(path).absolutePath());
    const double frame = 1.0 / c.fps;
    for (const frambolt::test::FlashInFile& inFile : frambolt::test::flashTimesInFile(path)) {
        const auto heard =
            std::ranges::min_element(sound, {}, [&](double b) { return std::abs(b - inFile.at); });
        const auto made = std::ranges::min_element(flasher.flashes(), {}, [&](const Flash& f) {
            return std::abs(double(firstFrameAt.msecsTo(f.askedWall)) / 1000 - inFile.at);
        });
        if (heard == sound.end() || std::abs(*heard - inFile.at) >= 0.4 ||
            made == flasher.flashes().end())
            continue;
        round.flashes.push_back(
            {inFile.at, (inFile.at - *heard) * 1000 - milliseconds(made->drawn - made->played),
             milliseconds(made->drawn - made->asked),
             int(std::lround((inFile.at - inFile.before) / frame)) - 1});
    }
    return round;
}

// ---- the cases ---------------------------------------------------------------------------

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::ranges::sort(values);
    return values[values.size() / 2];
}

void runCase(const SyncCase& c, int rounds, int flashes, const std::string& self,
             const QTemporaryDir& dir)
{
    const double loadBefore = loadAverage();
    std::printf("\n%s: %dx%d at %d fps, %s, %d rounds of %d flashes (load average %.2f, %u "
                "cores)\n",
                c.name, c.width, c.height, c.fps,
                c.loaded ? "one busy thread per core beside it" : "quiet", rounds, flashes,
                loadBefore, allowedCores());
    pid_t xvfb = 0;
    const std::string display = frambolt::bench::startXvfb(c.width, c.height, xvfb);
    if (display.empty()) {
        std::printf("  failed: Xvfb could not be started\n");
        return;
    }
    qputenv("DISPLAY", QByteArray::fromStdString(display));
    const pid_t spinner =
        c.loaded ? frambolt::bench::spawnChild({self, "--busy", std::to_string(allowedCores())})
                 : 0;
    std::vector<double> firsts, later, all;
    for (int r = 0; r < rounds; ++r) {
        const QString path =
            QDir(dir.path()).filePath(QStringLiteral("%1-%2.mp4").arg(c.name).arg(r));
        const Round round = recordOnce(c, flashes, display, path);
        if (!round.error.isEmpty()) {
            std::printf("  round %d failed: %s\n", r + 1, qPrintable(round.error));
            continue;
        }
        std::printf("  round %d: %lld slots, %lld dropped (%lld with the encoder behind); "
                    "flashes at",
                    r + 1, (long long)round.stats.ticks, (long long)round.stats.framesDropped,
                    (long long)round.stats.framesQueueFull);
        for (const FlashOffset& f : round.flashes) {
            std::printf(" %.2f s %+.1f ms (drawn in %.1f ms", f.atInFile, f.offset, f.drawing);
            if (f.droppedBefore > 0)
                std::printf(", %d dropped before", f.droppedBefore);
            std::printf(")");
        }
        std::printf("\n");
        for (std::size_t i = 0; i < round.flashes.size(); ++i) {
            (i == 0 ? firsts : later).push_back(round.flashes[i].offset);
            all.push_back(round.flashes[i].offset);
        }
        QFile::remove(path);
    }
    frambolt::bench::stopChild(spinner);
    frambolt::bench::stopChild(xvfb);
    const double goal = 1000.0 / c.fps;
    const auto worstOf = [](const std::vector<double>& values) {
        return values.empty()
                   ? 0.0
                   : *std::ranges::max_element(values, {}, [](double v) { return std::abs(v); });
    };
    std::printf(
        "  %s offsets: first flash %+.1f ms, median %+.1f ms, worst %+.1f ms (the picture after "
        "the sound when positive)\n",
        c.name, worstOf(firsts), median(later), worstOf(all));
    const std::string name = std::string("  ") + c.name;
    using frambolt::bench::GoalOp;
    using frambolt::bench::printGoal;
    printGoal(name + " first flash |offset|", std::abs(worstOf(firsts)), GoalOp::atMost, goal, "ms",
              1);
    printGoal(name + " median |offset|", std::abs(median(later)), GoalOp::atMost, goal, "ms", 1);
    printGoal(name + " worst |offset|", std::abs(worstOf(all)), GoalOp::atMost, goal, "ms", 1);
    std::printf("  load average at the end %.2f\n", loadAverage());
}

int runBench(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = std::max(1, qEnvironmentVariableIsSet("FRAMBOLT_BENCH_AV_ROUNDS")
                                       ? qEnvironmentVariableIntValue("FRAMBOLT_BENCH_AV_ROUNDS")
                                       : 3);
    const int flashes = std::max(2, qEnvironmentVariableIsSet("FRAMBOLT_BENCH_AV_FLASHES")
                                        ? qEnvironmentVariableIntValue("FRAMBOLT_BENCH_AV_FLASHES")
                                        : 5);
    const QStringList wanted =
        qEnvironmentVariable("FRAMBOLT_BENCH_AV_CASES").split(',', Qt::SkipEmptyParts);
    frambolt::test::PrivateSoundServer sound(
        {QStringLiteral("module-null-sink sink_name=bench_null"),
         QStringLiteral("module-remap-source master=bench_null.monitor source_name=bench_mic")},
        QStringLiteral("bench_mic"));
    if (!sound.isRunning()) {
        std::printf("pulseaudio could not be started\n");
        return 1;
    }
    QTemporaryDir dir;
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    for (const SyncCase& c : allCases) {
        if (!wanted.isEmpty() && !wanted.contains(QLatin1String(c.name)))
            continue;
        runCase(c, rounds, flashes, self, dir);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    frambolt::configureProcessAllocator(); // as the application runs its recordings
    if (argc == 3 && std::string(argv[1]) == "--busy")
        return frambolt::bench::runBusyThreads(std::max(1, std::atoi(argv[2])), false);
    return runBench(argc, argv);
}
