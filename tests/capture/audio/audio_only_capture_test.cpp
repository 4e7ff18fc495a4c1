// Voice-over recordings of a private PulseAudio server's microphones: a sine-wave source,
// and a pipe source nobody writes to (a microphone that never delivers sound).
#include "capture/audio/audio_only_capture_service.h"

#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/private_sound_server.h"
#include "support/tone_analysis.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>

namespace frambolt {
namespace {

using test::PrivateSoundServer;
using AudioOnlyCode = AudioOnlyCaptureServiceError::Code;

// A server whose default source is a sine-wave microphone "capx_mic".
PrivateSoundServer sineMicrophone()
{
    return PrivateSoundServer({QStringLiteral("module-null-sink sink_name=capx_null"),
                               QStringLiteral("module-sine-source source_name=capx_mic "
                                              "rate=48000 frequency=440")},
                              QStringLiteral("capx_mic"));
}

TEST(AudioOnlyCapture, RecordsTheMicrophoneAsMonoAacM4a)
{
    const PrivateSoundServer sound = sineMicrophone();
    if (!sound.isRunning())
        GTEST_SKIP() << "pulseaudio could not be started";
    QTemporaryDir dir;
    AudioOnlyCaptureService service;
    ASSERT_TRUE(service.prepareRecording(std::nullopt));
    EXPECT_EQ(service.configuredMicrophoneDeviceID(), "capx_mic");

    const auto started = service.startRecording(QDir(dir.path()), std::nullopt);
    const auto recordingSince = std::chrono::steady_clock::now();
    ASSERT_TRUE(started) << started.error().description().toStdString();
    EXPECT_TRUE(QFileInfo(started->outputURL.toLocalFile()).fileName().startsWith("audio-"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the voice-over's length
    // A loaded machine may wake the test well after the sleep: the file holds what passed.
    const double recordedFor =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - recordingSince).count();
    const auto artifact = service.stopRecording();
    ASSERT_TRUE(artifact) << artifact.error().description().toStdString();
    EXPECT_EQ(artifact->url, started->outputURL);
    ASSERT_TRUE(artifact->startedAt.has_value());
    EXPECT_GE(*artifact->startedAt, *started->startedAt);

    const QJsonObject probe = test::probeWithFfprobe(artifact->url.toLocalFile());
    const QJsonObject audio = test::ffprobeStream(probe, QStringLiteral("audio"));
    EXPECT_EQ(probe.value("format").toObject().value("format_name").toString(),
              "mov,mp4,m4a,3gp,3g2,mj2");
    EXPECT_TRUE(artifact->url.toLocalFile().endsWith(".m4a"));
    EXPECT_EQ(audio.value("codec_name").toString(), "aac");
    EXPECT_EQ(audio.value("channels").toInt(), 1);
    EXPECT_EQ(audio.value("sample_rate").toString(), "44100");
    EXPECT_NEAR(audio.value("duration").toString().toDouble(), artifact->duration, 0.1);
    EXPECT_NEAR(artifact->duration, recordedFor, 0.25);

    const auto again = service.stopRecording();
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().description(), "Audio recording is not active.");

    // Two voice-overs in quick succession (mostly within one second) keep both files. The
    // second stops once its first sound is written: a stop before any sound keeps no file
    // (below), and a busy machine may start the microphone's stream later than any fixed wait.
    const auto second = service.startRecording(QDir(dir.path()), std::nullopt);
    ASSERT_TRUE(second);
    ASSERT_TRUE(test::waitFor([&] { return service.writtenSeconds() > 0; }));
    ASSERT_TRUE(service.stopRecording());
    EXPECT_NE(second->outputURL, started->outputURL);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// The microphone's module is unloaded during a voice-over: the file is kept, lasts until the
// stop and is silent after the loss; the next recording opens the microphone again.
TEST(AudioOnlyCapture, ALostMicrophoneKeepsTheFileSilentToTheStop)
{
    PrivateSoundServer sound({QStringLiteral("module-null-sink sink_name=capx_null"),
                              QStringLiteral("module-sine-source source_name=capx_mic "
                                             "rate=48000 frequency=440"),
                              QStringLiteral("module-sine-source source_name=capx_mic2 "
                                             "rate=48000 frequency=440")},
                             QStringLiteral("capx_mic"));
    if (!sound.isRunning())
        GTEST_SKIP() << "pulseaudio could not be started";
    QTemporaryDir dir;
    AudioOnlyCaptureService service;
    const auto started = service.startRecording(QDir(dir.path()), QStringLiteral("capx_mic"));
    ASSERT_TRUE(started) << started.error().description().toStdString();
    // The sine source hands its sound over in bursts: some of it is in the file first.
    ASSERT_TRUE(test::waitFor([&] { return service.writtenSeconds() >= 0.5; }));
    const double beforeLoss = service.writtenSeconds();
    ASSERT_TRUE(sound.unloadModuleWith(QStringLiteral("source_name=capx_mic")));
    const auto lostAt = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto artifact = service.stopRecording();
    ASSERT_TRUE(artifact) << artifact.error().description().toStdString();
    const double afterLoss =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - lostAt).count();

    const QString path = artifact->url.toLocalFile();
    const double duration = test::ffprobeStream(test::probeWithFfprobe(path), "audio")
                                .value("duration")
                                .toString()
                                .toDouble();
    EXPECT_NEAR(duration, artifact->duration, 0.1);
    EXPECT_GT(duration, beforeLoss + afterLoss - 0.1) << "the file ends at the loss";
    const auto samples = test::decodeStereo48k(path);
    EXPECT_GT(test::rmsLevel(samples, 0.1, 0.3), 0.01);
    EXPECT_LT(test::rmsLevel(samples, duration - afterLoss + 0.1, afterLoss - 0.2), 1e-4);

    // The next voice-over opens a microphone afresh instead of keeping the one that went away.
    const auto next = service.startRecording(QDir(dir.path()), std::nullopt);
    ASSERT_TRUE(next) << next.error().description().toStdString();
    // Until its first sound is written, not for a fixed time: a stop before any sound keeps
    // no file, and a busy machine may start the stream late.
    ASSERT_TRUE(test::waitFor([&] { return service.writtenSeconds() > 0; }));
    const auto second = service.stopRecording();
    ASSERT_TRUE(second) << second.error().description().toStdString();
    EXPECT_EQ(service.configuredMicrophoneDeviceID(), "capx_mic2");
}

// Two editor windows keep a voice-over recorder armed on one microphone: they share its record
// stream, and each records its own voice-over, also at the same time as the other.
TEST(AudioOnlyCapture, RecordersOfTwoWindowsShareTheMicrophoneAndRecordAtOnce)
{
    const PrivateSoundServer sound = sineMicrophone();
    if (!sound.isRunning())
        GTEST_SKIP() << "pulseaudio could not be started";
    QTemporaryDir dir;
    AudioOnlyCaptureService first;
    AudioOnlyCaptureService second;
    ASSERT_TRUE(first.prepareRecording(std::nullopt));
    ASSERT_TRUE(second.prepareRecording(std::nullopt));
    EXPECT_TRUE(test::waitFor([&] { return sound.recordStreamCount() == 1; }))
        << sound.recordStreamCount();

    const auto one = first.startRecording(QDir(dir.path()), std::nullopt);
    ASSERT_TRUE(one) << one.error().description().toStdString();
    ASSERT_TRUE(test::waitFor([&] { return first.writtenSeconds() >= 0.3; }));
    const auto two = second.startRecording(QDir(dir.path()), std::nullopt);
    ASSERT_TRUE(two) << two.error().description().toStdString();
    ASSERT_TRUE(test::waitFor([&] { return second.writtenSeconds() >= 0.5; }));
    const auto firstDone = first.stopRecording();
    ASSERT_TRUE(firstDone) << firstDone.error().description().toStdString();
    // The other recording goes on after the first one's stop.
    const double secondAtStop = second.writtenSeconds();
    ASSERT_TRUE(test::waitFor([&] { return second.writtenSeconds() >= secondAtStop + 0.3; }));
    const auto secondDone = second.stopRecording();
    ASSERT_TRUE(secondDone) << secondDone.error().description().toStdString();
    EXPECT_NE(firstDone->url, secondDone->url);
    for (const auto& artifact : {*firstDone, *secondDone}) {
        const auto samples = test::decodeStereo48k(artifact.url.toLocalFile());
        EXPECT_GT(test::rmsLevel(samples, 0.05, artifact.duration - 0.1), 0.01)
            << artifact.url.toLocalFile().toStdString();
    }

    // The microphone closes when the last window lets it go.
    first.stopPreparedSession();
    EXPECT_EQ(sound.recordStreamCount(), 1);
    second.stopPreparedSession();
    EXPECT_TRUE(test::waitFor([&] { return sound.recordStreamCount() == 0; }))
        << sound.recordStreamCount();
}

TEST(AudioOnlyCapture, AStopBeforeAnySoundLeavesNoFile)
{
    QTemporaryDir fifoDir;
    PrivateSoundServer sound({QStringLiteral("module-null-sink sink_name=capx_null"),
                              QStringLiteral("module-pipe-source source_name=capx_silent file=%1 "
                                             "format=float32le rate=44100 channels=1")
                                  .arg(QDir(fifoDir.path()).filePath("silent.fifo"))},
                             QStringLiteral("capx_silent"));
    if (!sound.isRunning())
        GTEST_SKIP() << "pulseaudio could not be started";
    QTemporaryDir dir;
    AudioOnlyCaptureService service;
    const auto started = service.startRecording(QDir(dir.path()), QStringLiteral("capx_silent"));
    ASSERT_TRUE(started) << started.error().description().toStdString();
    const auto stopped = service.stopRecording();
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().description(), "Frambolt did not receive any microphone audio.");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(AudioOnlyCapture, NoMicrophoneFailsThePreparation)
{
    PrivateSoundServer outputOnly;
    if (!outputOnly.isRunning())
        GTEST_SKIP() << "pulseaudio could not be started";
    QTemporaryDir dir;
    AudioOnlyCaptureService service;
    const auto started = service.startRecording(QDir(dir.path()), std::nullopt);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().description(), "No microphone input device is available.");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(AudioOnlyCapture, DurationFallsBackToTheWallClockThenTheFloor)
{
    const struct {
        std::optional<double> span;
        std::optional<double> sinceStart;
        double expected;
    } cases[] = {{1.2, 1.4, 1.2},
                 {0.05, 0.3, 0.3},
                 {std::nullopt, 0.3, 0.3},
                 {0.01, 0.04, 0.05},
                 {std::nullopt, std::nullopt, 0.05},
                 {std::numeric_limits<double>::infinity(), 0.2, 0.2}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(AudioOnlyCaptureService::resolvedDuration(c.span, c.sinceStart),
                         c.expected);
}

} // namespace
} // namespace frambolt
