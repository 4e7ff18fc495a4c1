// Picture and sound of a screen recording in step from the recording's first flash on, at 720p,
// 1080p and 2160p and 60 frames a second: the display flashes white each second while a player
// beeps on the sink whose monitor, remapped, is the microphone. A large screen takes the X
// server long to copy, the first grabs into fresh memory longest: each frame must still be
// placed when its pixels were read.
#include "capture/screen/screen_capture_service.h"

#include "capture/private_x_server.h"
#include "support/event_loop_waits.h"
#include "support/flash_and_beep.h"
#include "support/media_generator.h"
#include "support/private_sound_server.h"
#include "support/tone_player.h"

#include <QDir>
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

} // namespace

// A display of the recording's own size, recorded at that size.
struct SyncCase {
    const char* name;
    int width;
    int height;
    RecordingResolution resolution;
};

class RecordingAvSync : public ::testing::TestWithParam<SyncCase> {};

TEST_P(RecordingAvSync, TheFirstFlashIsAsCloseToItsBeepAsTheOthers)
{
    const SyncCase& size = GetParam();
    PrivateXServer x(size.width, size.height);
    if (!x.isRunning())
        GTEST_SKIP() << "Xvfb could not be started";
    PrivateSoundServer sound(
        PrivateSoundServer::nullSinkOnly()
            << QStringLiteral("module-remap-source master=capx_null.monitor source_name=capx_mic"),
        QStringLiteral("capx_mic"));
    if (!sound.isRunning())
        GTEST_SKIP() << "pulseaudio could not be started";
    const QRect screen(0, 0, size.width, size.height);
    x.fill(0, screen, Qt::black);
    QTemporaryDir folder;
    // A 1 kHz beep of 50 ms at each whole second.
    const QString beeps = QDir(folder.path()).filePath(QStringLiteral("beeps.wav"));
    ASSERT_TRUE(test::runFfmpeg(
        {"-f", "lavfi", "-i",
         "aevalsrc=if(lt(mod(t\\,1)\\,0.05)\\,0.8*sin(2*PI*1000*t)\\,0):s=48000:d=15", beeps}));
    TonePlayer player(beeps);
    ASSERT_TRUE(player.isPlaying());
    const auto playedAt = Clock::now();
    std::this_thread::sleep_until(playedAt + std::chrono::milliseconds(1300));
    ScreenCaptureService service;
    RecordingOptions options;
    options.mode = CaptureMode::display;
    options.resolution = size.resolution;
    options.frameRate = RecordingFrameRate::fps60;
    options.includeMicrophone = true;
    auto started = service.startRecording(options, QDir(folder.path()).filePath("out"));
    ASSERT_TRUE(started) << started.error().description().toStdString();
    // The first flash comes with the first beep at least a quarter of a second after the
    // recording's first frame (a busy machine delays that frame), so that it falls into the
    // recording's first second, while the encoder is still getting up to speed. Each flash
    // lasts 200 ms, longer than a busy machine keeps a grab of the largest screen waiting.
    const int firstBeep = int(std::ceil(
        std::chrono::duration<double>(Clock::now() - playedAt + std::chrono::milliseconds(250))
            .count()));
    // A busy machine wakes the flasher late, and a busy server draws late: each flash keeps when
    // it was asked for and when the server had drawn it.
    struct Fill {
        Clock::duration asked{};
        Clock::duration drawn{};
        QDateTime at;
    };
    std::vector<Fill> fills;
    std::thread flasher([&] {
        for (int k = firstBeep; k < firstBeep + flashes + 1; ++k) {
            const auto due = playedAt + std::chrono::seconds(k);
            std::this_thread::sleep_until(due);
            const auto asked = Clock::now();
            x.fill(0, screen, Qt::white);
            x.sync();
            fills.push_back({asked - due, Clock::now() - due, QDateTime::currentDateTimeUtc()});
            std::this_thread::sleep_until(due + std::chrono::milliseconds(200));
            x.fill(0, screen, Qt::black);
        }
    });
    std::this_thread::sleep_until(playedAt + std::chrono::seconds(firstBeep) +
                                  std::chrono::milliseconds(500));
    if (const auto stats = service.recordingStats())
        std::printf("at the first flash: %lld slots, %lld dropped, %lld with the queue full\n",
                    (long long)stats->ticks, (long long)stats->framesDropped,
                    (long long)stats->framesQueueFull);
    flasher.join();
    auto stopped = service.stopRecording();
    ASSERT_TRUE(stopped) << stopped.error().description().toStdString();

    // Each flash's offset from its beep: its first bright frame, less the flasher's lateness in
    // asking for it. How far a flash's offset may stray: the frame interval, another where a
    // frame just before the flash was dropped (the screen may have turned bright in either), and
    // the time the server took to draw it.
    struct Offset {
        double at = 0;
        double slack = 0;
    };
    constexpr double frame = 1.0 / 60;
    const std::vector<double> audio = test::beepTimesInFile(*stopped, folder.path());
    const QDateTime firstFrameAt = started->startedAt.value_or(QDateTime());
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    std::vector<Offset> offsets;
    for (const test::FlashInFile& flash : test::flashTimesInFile(*stopped)) {
        const auto beep =
            std::ranges::min_element(audio, {}, [&](double b) { return std::abs(b - flash.at); });
        const auto fill = std::ranges::min_element(fills, {}, [&](const Fill& f) {
            return std::abs(double(firstFrameAt.msecsTo(f.at)) / 1000 - flash.at);
        });
        if (beep == audio.end() || std::abs(*beep - flash.at) >= 0.3 || fill == fills.end())
            continue;
        const double drawing = seconds(fill->drawn - fill->asked);
        const bool afterADrop = flash.at - flash.before > 1.5 * frame;
        offsets.push_back(
            {flash.at - *beep - seconds(fill->asked), frame + (afterADrop ? frame : 0) + drawing});
        std::printf("flash %.3f s (frame before %.3f s), beep %.3f s, drawn %.1f to %.1f ms "
                    "late: %+.1f ms\n",
                    flash.at, flash.before, *beep, seconds(fill->asked) * 1000,
                    seconds(fill->drawn) * 1000, offsets.back().at * 1000);
    }
    ASSERT_GE(offsets.size(), 3u) << fills.size() << " flashes, " << audio.size() << " beeps";
    std::vector<Offset> later(offsets.begin() + 1, offsets.end());
    std::ranges::sort(later, {}, &Offset::at);
    const Offset& typical = later[later.size() / 2];
    const Offset& first = offsets.front();
    EXPECT_LE(std::abs(first.at - typical.at), std::max(first.slack, typical.slack) + 0.004)
        << "the first flash is " << (first.at - typical.at) * 1000 << " ms off the later ones";
}

INSTANTIATE_TEST_SUITE_P(Sizes, RecordingAvSync,
                         ::testing::Values(SyncCase{"p720", 1280, 720, RecordingResolution::p720},
                                           SyncCase{"p1080", 1920, 1080,
                                                    RecordingResolution::p1080},
                                           SyncCase{"p2160", 3840, 2160, RecordingResolution::p4k}),
                         [](const auto& info) { return std::string(info.param.name); });
