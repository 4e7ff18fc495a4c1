// A recording whose microphone or system audio goes away while it runs, under a real private
// PulseAudio server: the module behind the chosen source is unloaded mid-recording.
#include "capture/screen/screen_capture_service.h"

#include "capture/private_x_server.h"
#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/private_sound_server.h"
#include "support/tone_analysis.h"
#include "support/tone_player.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <vector>

using namespace frambolt;
using frambolt::test::PrivateSoundServer;
using frambolt::test::PrivateXServer;
using frambolt::test::TonePlayer;

namespace {

constexpr double kAacFrameSeconds = 1024.0 / 48000;

// The stream's duration in seconds as ffprobe reads it; none without such a stream.
std::optional<double> streamDuration(const QJsonObject& probe, const QString& type)
{
    const QJsonObject stream = test::ffprobeStream(probe, type);
    if (stream.isEmpty())
        return std::nullopt;
    return stream.value(QStringLiteral("duration")).toString().toDouble();
}

// Keeps recording until `seconds` more picture was written than when called.
bool recordPictureFor(const ScreenCaptureService& service, double seconds, int fps)
{
    const auto atStart = service.recordingStats();
    if (!atStart)
        return false;
    const auto wanted = atStart->framesWritten + std::int64_t(seconds * fps);
    return test::waitFor(
        [&] {
            const auto now = service.recordingStats();
            return now && now->framesWritten >= wanted;
        },
        60'000);
}

struct LossCase {
    const char* name;
    RecordingDevice device;
    // The chosen source's sound and the other sound the server could move the stream to.
    int chosenHz;
    int otherHz;
};

class RecordingDeviceLossTest : public ::testing::TestWithParam<LossCase> {};

// Seconds of picture before and after the loss: 2 and 2, or "before,after" from
// FRAMBOLT_DEVICE_LOSS_SOAK (scripts/soak/device_loss.sh records 5 s and 15 s).
std::pair<double, double> recordedSpans()
{
    const QStringList given = qEnvironmentVariable("FRAMBOLT_DEVICE_LOSS_SOAK").split(',');
    if (given.size() == 2 && given[0].toDouble() > 0 && given[1].toDouble() > 0)
        return {given[0].toDouble(), given[1].toDouble()};
    return {2.0, 2.0};
}

// The chosen source's module is unloaded 2 s in while another source has sound: the loss is
// reported within a second, the recording goes on, its sound track lasts as long as the picture
// and is silent from the loss on (not the other source's sound).
TEST_P(RecordingDeviceLossTest, ALostSourceLeavesItsTrackSilentToTheEndAndIsReported)
{
    const LossCase& c = GetParam();
    PrivateXServer x;
    if (!x.isRunning())
        GTEST_SKIP() << "Xvfb could not be started";
    const bool microphone = c.device == RecordingDevice::microphone;
    QStringList modules;
    QString chosenModule;
    if (microphone) {
        // The chosen microphone and the default source, each a tone of its own.
        modules = PrivateSoundServer::nullSinkOnly()
                  << QStringLiteral("module-sine-source source_name=capx_mic rate=48000 "
                                    "frequency=%1")
                         .arg(c.chosenHz)
                  << QStringLiteral("module-sine-source source_name=capx_other rate=48000 "
                                    "frequency=%1")
                         .arg(c.otherHz);
        chosenModule = QStringLiteral("source_name=capx_mic");
    } else {
        // The chosen output and a spare one: the player moves to the spare when the chosen
        // one goes, and its monitor then has the tone.
        modules = PrivateSoundServer::nullSinkOnly()
                  << QStringLiteral("module-null-sink sink_name=capx_spare");
        chosenModule = QStringLiteral("sink_name=capx_null");
    }
    PrivateSoundServer sound(modules, microphone ? std::optional(QStringLiteral("capx_other"))
                                                 : std::nullopt);
    if (!sound.isRunning())
        GTEST_SKIP() << "pulseaudio could not be started";
    if (!microphone) {
        ASSERT_TRUE(test::pactl({QStringLiteral("set-default-sink"), QStringLiteral("capx_null")}));
    }
    QTemporaryDir folder;
    std::optional<TonePlayer> player;
    if (!microphone) {
        player.emplace(folder.path(), 90.0, c.otherHz);
        ASSERT_TRUE(player->isPlaying());
    }

    ScreenCaptureService service;
    std::vector<RecordingDeviceLoss> losses;
    service.onRecordingDeviceLost = [&](const RecordingDeviceLoss& loss) {
        losses.push_back(loss);
    };
    RecordingOptions options;
    options.mode = CaptureMode::display;
    options.resolution = RecordingResolution::p720;
    options.includeMicrophone = microphone;
    options.microphoneDeviceID = QStringLiteral("capx_mic");
    options.includeSystemAudio = !microphone;
    options.systemAudioDeviceID = QStringLiteral("capx_null");
    const int fps = rawValue(options.frameRate);
    auto started = service.startRecording(options, QDir(folder.path()).filePath("out"));
    ASSERT_TRUE(started) << started.error().description().toStdString();
    const auto [before, after] = recordedSpans();
    ASSERT_TRUE(recordPictureFor(service, before, fps));

    ASSERT_TRUE(sound.unloadModuleWith(chosenModule));
    QElapsedTimer sinceUnload;
    sinceUnload.start();
    ASSERT_TRUE(test::waitFor([&] { return !losses.empty(); }, 10'000)) << "no loss reported";
    const qint64 reportedAfterMs = sinceUnload.elapsed();
    EXPECT_LT(reportedAfterMs, 1000);
    ASSERT_EQ(losses.size(), 1u);
    EXPECT_EQ(losses[0].device, c.device);
    EXPECT_GT(losses[0].at, before - 0.5);
    EXPECT_LT(losses[0].at, before + 8.0);
    ASSERT_TRUE(recordPictureFor(service, after, fps));
    auto stopped = service.stopRecording();
    ASSERT_TRUE(stopped) << stopped.error().description().toStdString();

    const QJsonObject probe = test::probeWithFfprobe(*stopped);
    const auto video = streamDuration(probe, QStringLiteral("video"));
    const auto audio = streamDuration(probe, QStringLiteral("audio"));
    ASSERT_TRUE(video && audio);
    EXPECT_NEAR(*audio, *video, kAacFrameSeconds + 0.002)
        << "audio " << *audio << " s, video " << *video << " s";

    const auto samples = test::decodeStereo48k(*stopped);
    const double lostAt = losses[0].at;
    if (microphone) {
        EXPECT_GT(test::toneAmplitude(samples, 0.5, 0.5, c.chosenHz), 0.01)
            << "the chosen microphone is heard before the loss";
    }
    // From a little after the loss (the server's last buffered sound) to the end: silence.
    const double from = lostAt + 0.3;
    const double span = *video - from - 0.05;
    ASSERT_GT(span, 1.0);
    EXPECT_LT(test::rmsLevel(samples, from, span), 1e-4);
    EXPECT_LT(test::toneAmplitude(samples, from, span, c.otherHz), 1e-4)
        << "the other source's sound is in the gap";
    std::printf("device loss figures (%s): video %.3f s, audio %.3f s, difference %+.1f ms "
                "(one AAC frame %.1f ms); lost at %.2f s, reported %lld ms after the unload; "
                "gap RMS %.2g, other source's tone %.2g\n",
                c.name, *video, *audio, (*audio - *video) * 1000, kAacFrameSeconds * 1000, lostAt,
                static_cast<long long>(reportedAfterMs), test::rmsLevel(samples, from, span),
                test::toneAmplitude(samples, from, span, c.otherHz));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, RecordingDeviceLossTest,
    ::testing::Values(LossCase{"Microphone", RecordingDevice::microphone, 1000, 1500},
                      LossCase{"SystemAudio", RecordingDevice::systemAudio, 0, 440}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
