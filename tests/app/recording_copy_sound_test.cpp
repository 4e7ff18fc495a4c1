// The media-library copy of a screen recording with system sound (the smaller HEVC file the
// optimisation after a recording makes) keeps all of the recorded sound, in step with the
// picture, as the recording itself does. Real recordings of the test's X display at 30 and
// 60 fps with a private PulseAudio whose null sink plays a sound file, the real optimisation
// through the ffmpeg tool, and ffprobe/ffmpeg to measure the files.
#include "app/services/video_optimization_service.h"
#include "capture/screen/screen_capture_service.h"

#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/media_generator.h"
#include "support/private_sound_server.h"
#include "support/tone_analysis.h"
#include "support/tone_player.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <thread>

#include <pulse/simple.h>
#include <xcb/xcb.h>

namespace frambolt {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kAudioFrameSeconds = 1024.0 / 48000; // one AAC frame
// How long before the stop a starved grabber may have taken its last frame on a busy machine.
constexpr double kLateLastFrames = 0.5;
constexpr double kToneStart = 5.0; // seconds of silence the player plays before its tone
// The null sink renders up to this far ahead while no stream asks for a low latency. A tone it
// rendered before the watcher's low-latency stream connected is rendered again when the sink
// rewinds for that stream, and the recording's stream, which had it already, then holds it
// twice: such a run measures the rewind, not the recording.
constexpr double kSinkRenderAhead = 2.0;
constexpr int kAttempts = 3;
// How far from where it was heard the recording may place its sound, beyond the picture's own
// frame. The recorder places a track by the sound server's word on its samples' age, which on a
// starved machine (the whole suite on two cores) has been seen up to 10 ms off; a fixed amount,
// as it does not depend on the picture's rate, and far inside what a viewer notices (sound
// 45 ms early or 125 ms late).
constexpr double kSoundPlacement = 0.020;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Paints the whole display black, and once watch() was called, watches the default sink's
// monitor on a thread of its own and paints the display white the moment the tone reaches it:
// the sound's onset and the picture's change happen together, each moment measured on the
// steady clock. The onset is taken from when its samples arrive, in chunks of 5 ms, not from
// the server's word on their age, which lags for a while after a stream connects to a sink
// that was rendering far ahead; the null sink renders in real time once streams asking for a
// low latency are connected.
class ToneFlash {
public:
    struct Moments {
        Clock::time_point watching; // when the watcher's stream had connected
        Clock::time_point heard;    // when the tone's first sample passed the sink
        Clock::time_point fillFrom; // the white was asked for from here…
        Clock::time_point fillTo;   // …and on the display here
    };

    ToneFlash()
    {
        m_x = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_x))
            return;
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
        fill(m_screen->black_pixel);
    }
    ~ToneFlash()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        xcb_disconnect(m_x);
    }

    void watch()
    {
        if (m_screen)
            m_thread = std::thread([this] { watchMonitor(); });
    }

    std::optional<Moments> moments() const
    {
        std::lock_guard lock(m_mutex);
        return m_moments;
    }

private:
    void fill(std::uint32_t pixel)
    {
        const xcb_gcontext_t gc = xcb_generate_id(m_x);
        const std::uint32_t values[] = {pixel, XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS};
        xcb_create_gc(m_x, gc, m_screen->root, XCB_GC_FOREGROUND | XCB_GC_SUBWINDOW_MODE, values);
        const xcb_rectangle_t all{0, 0, m_screen->width_in_pixels, m_screen->height_in_pixels};
        xcb_poly_fill_rectangle(m_x, m_screen->root, gc, 1, &all);
        xcb_free_gc(m_x, gc);
        // A round trip: the server has drawn once it answers.
        free(xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr));
    }

    void watchMonitor()
    {
        constexpr int rate = 48000;
        constexpr int chunk = rate / 200; // 5 ms
        const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, rate, 1};
        pa_buffer_attr attributes{};
        attributes.maxlength = std::uint32_t(-1);
        attributes.fragsize = chunk * sizeof(float);
        int error = 0;
        pa_simple* monitor =
            pa_simple_new(nullptr, "tone-flash", PA_STREAM_RECORD, "@DEFAULT_MONITOR@",
                          "tone onset", &format, nullptr, &attributes, &error);
        if (!monitor)
            return;
        const auto watching = Clock::now();
        std::vector<float> samples(chunk);
        while (!m_stop) {
            if (pa_simple_read(monitor, samples.data(), samples.size() * sizeof(float), &error) < 0)
                break;
            const auto arrived = Clock::now();
            int first = 0;
            while (first < chunk && std::abs(samples[std::size_t(first)]) < 0.1f)
                ++first;
            if (first == chunk)
                continue;
            Moments moments;
            moments.watching = watching;
            moments.heard =
                arrived - std::chrono::microseconds((chunk - first) * 1'000'000LL / rate);
            moments.fillFrom = Clock::now();
            fill(m_screen->white_pixel);
            moments.fillTo = Clock::now();
            std::lock_guard lock(m_mutex);
            m_moments = moments;
            break;
        }
        pa_simple_free(monitor);
    }

    xcb_connection_t* m_x = nullptr;
    xcb_screen_t* m_screen = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::optional<Moments> m_moments; // guarded by m_mutex
};

// What a movie file shows and sounds.
struct Measured {
    double video = 0; // stream durations in seconds
    double audio = 0;
    double darkUntil = -1; // the last dark frame's time
    double whiteAt = -1;   // the first white frame's time
    double toneAt = -1;    // the first sample of the tone
};

double number(const QJsonObject& stream, const char* key)
{
    return stream.value(QLatin1String(key)).toString().toDouble();
}

Measured measure(const QString& path)
{
    Measured m;
    const QJsonObject probe = test::probeWithFfprobe(path);
    m.video = number(test::ffprobeStream(probe, QStringLiteral("video")), "duration");
    m.audio = number(test::ffprobeStream(probe, QStringLiteral("audio")), "duration");
    // Each frame's time and mean brightness.
    QProcess frames;
    frames.start(QStringLiteral("ffprobe"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("movie=%1,signalstats").arg(path), QStringLiteral("-show_entries"),
                  QStringLiteral("frame=pts_time:frame_tags=lavfi.signalstats.YAVG"),
                  QStringLiteral("-of"), QStringLiteral("csv=p=0")});
    const bool finished = frames.waitForFinished(60000);
    if (!finished || frames.exitCode() != 0) {
        ADD_FAILURE() << "ffprobe did not read the frames of " << path.toStdString() << ": "
                      << (finished ? frames.readAllStandardError().toStdString()
                                   : std::string("still running after a minute"));
        frames.kill();
        frames.waitForFinished();
    }
    for (const QByteArray& line : frames.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() != 2)
            continue;
        if (fields[1].toDouble() > 128) {
            m.whiteAt = fields[0].toDouble();
            break;
        }
        m.darkUntil = fields[0].toDouble();
    }
    const std::vector<float> sound = test::decodeStereo48k(path);
    for (std::size_t i = 0; i < sound.size(); i += 2) {
        if (std::abs(sound[i]) > 0.1f) {
            m.toneAt = double(i / 2) / 48000;
            break;
        }
    }
    return m;
}

TEST(RecordingCopySoundTest, TheCopyKeepsTheWholeSoundInStepWithThePicture)
{
    for (const RecordingFrameRate rate : {RecordingFrameRate::fps30, RecordingFrameRate::fps60}) {
        const int fps = int(rate);
        SCOPED_TRACE(fps);
        const double frame = 1.0 / fps;
        for (int attempt = 1;; ++attempt) {
            // A server of its own for each recording: its sink starts out rendering far ahead for
            // a player that asked for no particular latency, as on an ordinary desktop.
            test::PrivateSoundServer sound;
            if (!sound.isRunning())
                GTEST_SKIP() << "pulseaudio could not be started";
            QTemporaryDir folder;
            const QString soundFile = folder.filePath(QStringLiteral("silence-then-tone.wav"));
            ASSERT_TRUE(test::runFfmpeg(
                {"-f", "lavfi", "-i",
                 QStringLiteral("aevalsrc='if(gte(t,%1),0.5*sin(2*PI*1000*t),0)':s=48000:d=%2")
                     .arg(kToneStart)
                     .arg(kToneStart + 3),
                 "-ac", "2", soundFile}));
            test::TonePlayer player(soundFile);
            ASSERT_TRUE(player.isPlaying());
            const auto playing = Clock::now();

            ToneFlash flash;
            ScreenCaptureService service;
            RecordingOptions options;
            options.mode = CaptureMode::display;
            options.resolution = RecordingResolution::p720;
            options.frameRate = rate;
            options.quality = RecordingQuality::best; // its copy is HEVC
            options.includeSystemAudio = true;
            auto started = service.startRecording(options, folder.filePath(QStringLiteral("out")));
            ASSERT_TRUE(started) << started.error().description().toStdString();
            flash.watch();
            ASSERT_TRUE(test::waitFor([&] { return flash.moments().has_value(); }, 15000));
            const ToneFlash::Moments moments = *flash.moments();
            // A second of tone and white screen, then the stop.
            ASSERT_TRUE(test::waitFor(
                [&] { return Clock::now() - moments.fillTo > std::chrono::seconds(1); }, 5000));
            auto stopped = service.stopRecording();
            ASSERT_TRUE(stopped) << stopped.error().description().toStdString();
            player.stop();
            const double watchedAfter = seconds(moments.watching - playing);
            if (watchedAfter >= kToneStart - kSinkRenderAhead) {
                std::printf("%d fps: the tone's watcher connected %.2f s after the player started, "
                            "after the sink may have rendered the tone\n",
                            fps, watchedAfter);
                ASSERT_LT(attempt, kAttempts) << "every recording started too late to measure";
                continue;
            }

            const QString copy = folder.filePath(QStringLiteral("copy.mp4"));
            ASSERT_TRUE(QFile::copy(*stopped, copy));
            // A recording of a plain screen is small already: the copy is kept whatever its size.
            const auto optimized =
                VideoOptimizationService(-std::int64_t(1) << 40)
                    .optimizeVideo(QUrl::fromLocalFile(copy), VideoExportFormat::mp4,
                                   RecordingQuality::best);
            ASSERT_TRUE(optimized) << optimized.error().description().toStdString();
            ASSERT_TRUE(optimized->didReplaceOriginal);

            const Measured recording = measure(*stopped);
            const Measured copied = measure(copy);
            for (const auto& [name, file] :
                 {std::pair{"recording", recording}, std::pair{"copy", copied}}) {
                std::printf("%d fps %s: picture %.3f s, sound %.3f s, dark until %.3f s, white at "
                            "%.3f s, tone at %.3f s; heard %.3f-%.3f s before the fill\n",
                            fps, name, file.video, file.audio, file.darkUntil, file.whiteAt,
                            file.toneAt, seconds(moments.fillFrom - moments.heard),
                            seconds(moments.fillTo - moments.heard));
            }
            // The recording's sound lasts as long as its picture, within an audio frame. On a busy
            // machine the grabber may miss the last frames before the stop: the picture then ends
            // with the last one taken while the sound runs on to the stop, so only a longer sound
            // is allowed a little more…
            EXPECT_GE(recording.audio, recording.video - kAudioFrameSeconds - 0.001);
            EXPECT_LE(recording.audio, recording.video + kAudioFrameSeconds + kLateLastFrames);
            // …and has the tone where it was heard, within a frame and the sound's placement:
            // the screen turned white after the last dark frame was taken and before the first
            // white one was.
            ASSERT_GE(recording.darkUntil, 0);
            ASSERT_GE(recording.whiteAt, 0);
            ASSERT_GE(recording.toneAt, 0);
            EXPECT_GE(recording.toneAt, recording.darkUntil -
                                            seconds(moments.fillTo - moments.heard) - frame -
                                            kSoundPlacement);
            EXPECT_LE(recording.toneAt, recording.whiteAt -
                                            seconds(moments.fillFrom - moments.heard) + frame +
                                            kSoundPlacement);
            // The copy keeps all of that.
            EXPECT_NEAR(copied.video, recording.video, frame + 0.001);
            EXPECT_NEAR(copied.audio, recording.audio, kAudioFrameSeconds + 0.001);
            EXPECT_NEAR(copied.whiteAt, recording.whiteAt, 0.001);
            EXPECT_NEAR(copied.toneAt, recording.toneAt, frame);
            break;
        }
    }
}

} // namespace
} // namespace frambolt
