// Picture and sound of a screen recording in step from the recording's first flash on: the
// display flashes white each second while a player beeps on the sink whose monitor, remapped,
// is the microphone.
#include "capture/screen_capture_service.h"

#include "private_x_server.h"
#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/private_sound_server.h"
#include "support/tone_analysis.h"
#include "support/tone_player.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using namespace frambolt;
using frambolt::test::PrivateSoundServer;
using frambolt::test::PrivateXServer;
using frambolt::test::TonePlayer;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int flashes = 4;
constexpr int fps = 60;

// The times (seconds into the file) at which the picture turns bright.
std::vector<double> flashTimes(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("movie=%1,signalstats").arg(path), QStringLiteral("-show_entries"),
             QStringLiteral("frame=pts_time:frame_tags=lavfi.signalstats.YAVG"),
             QStringLiteral("-of"), QStringLiteral("csv=p=0")});
    p.waitForFinished(60000);
    std::vector<double> times;
    // A flash the file begins in began before the recording: its start is not in the file.
    bool bright = true;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() < 2)
            continue;
        const bool now = fields[1].toDouble() > 128;
        if (now && !bright)
            times.push_back(fields[0].toDouble());
        bright = now;
    }
    return times;
}

// The times (seconds into the file) at which the microphone's track turns loud after a
// tenth of a second of quiet; the track is padded to the file's start.
std::vector<double> beepTimes(const QString& path, const QString& folder)
{
    const QString wav = QDir(folder).filePath(QStringLiteral("microphone.wav"));
    if (!test::runFfmpeg({"-i", path, "-map", "0:a:0", "-af", "aresample=async=1:first_pts=0",
                          "-ac", "2", "-ar", "48000", wav}))
        return {};
    const std::vector<float> samples = test::decodeStereo48k(wav);
    std::vector<double> times;
    // Likewise a beep heard before the track's first tenth of a second of quiet.
    std::size_t quiet = 0;
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        const bool loud = std::abs(samples[i]) > 0.1f;
        if (loud && quiet >= 4800)
            times.push_back(double(i / 2) / 48000);
        quiet = loud ? 0 : quiet + 1;
    }
    return times;
}

} // namespace

TEST(RecordingAvSync, TheFirstFlashIsAsCloseToItsBeepAsTheOthers)
{
    PrivateXServer x(1280, 720);
    if (!x.isRunning())
        GTEST_SKIP() << "Xvfb could not be started";
    PrivateSoundServer sound(
        PrivateSoundServer::nullSinkOnly()
            << QStringLiteral("module-remap-source master=capx_null.monitor source_name=capx_mic"),
        QStringLiteral("capx_mic"));
    if (!sound.isRunning())
        GTEST_SKIP() << "pulseaudio could not be started";
    const QRect screen(0, 0, 1280, 720);
    x.fill(0, screen, Qt::black);
    QTemporaryDir folder;
    // A 1 kHz beep of 50 ms at each whole second.
    const QString beeps = QDir(folder.path()).filePath(QStringLiteral("beeps.wav"));
    ASSERT_TRUE(test::runFfmpeg(
        {"-f", "lavfi", "-i",
         "aevalsrc=if(lt(mod(t\\,1)\\,0.05)\\,0.8*sin(2*PI*1000*t)\\,0):s=48000:d=8", beeps}));
    TonePlayer player(beeps);
    ASSERT_TRUE(player.isPlaying());
    const auto playedAt = Clock::now();
    // Flashes for 100 ms with each beep from the second one on, as the player plays them.
    std::thread flasher([&] {
        for (int k = 2; k < 2 + flashes + 1; ++k) {
            std::this_thread::sleep_until(playedAt + std::chrono::seconds(k));
            x.fill(0, screen, Qt::white);
            std::this_thread::sleep_until(playedAt + std::chrono::seconds(k) +
                                          std::chrono::milliseconds(100));
            x.fill(0, screen, Qt::black);
        }
    });
    // Started 0.7 s before the first flash: the recording's first frames come a few tenths of
    // a second after the start, so the first flash falls into its first second, while the
    // encoder is still getting up to speed.
    std::this_thread::sleep_until(playedAt + std::chrono::milliseconds(1300));
    ScreenCaptureService service;
    RecordingOptions options;
    options.mode = CaptureMode::display;
    options.resolution = RecordingResolution::p720;
    options.frameRate = RecordingFrameRate::fps60;
    options.includeMicrophone = true;
    auto started = service.startRecording(options, QDir(folder.path()).filePath("out"));
    ASSERT_TRUE(started) << started.error().description().toStdString();
    std::this_thread::sleep_until(playedAt + std::chrono::milliseconds(2800));
    if (const auto stats = service.recordingStats())
        std::printf("at the start: %lld slots, %lld dropped, %lld with the queue full\n",
                    (long long)stats->ticks, (long long)stats->framesDropped,
                    (long long)stats->framesQueueFull);
    flasher.join();
    auto stopped = service.stopRecording();
    ASSERT_TRUE(stopped) << stopped.error().description().toStdString();

    const std::vector<double> video = flashTimes(*stopped);
    const std::vector<double> audio = beepTimes(*stopped, folder.path());
    std::vector<double> offsets;
    for (double flash : video) {
        const auto nearest = std::ranges::min_element(
            audio, {}, [&](double beep) { return std::abs(beep - flash); });
        if (nearest != audio.end() && std::abs(*nearest - flash) < 0.3) {
            offsets.push_back(flash - *nearest);
            std::printf("flash %.3f s, beep %.3f s: %+.1f ms\n", flash, *nearest,
                        (flash - *nearest) * 1000);
        }
    }
    ASSERT_GE(offsets.size(), 3u) << video.size() << " flashes, " << audio.size() << " beeps";
    std::vector<double> later(offsets.begin() + 1, offsets.end());
    std::ranges::sort(later);
    const double typical = later[later.size() / 2];
    EXPECT_LE(std::abs(offsets.front() - typical), 1.0 / fps + 0.004)
        << "the first flash is " << (offsets.front() - typical) * 1000 << " ms off the later ones";
}
