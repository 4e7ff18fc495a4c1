// System audio of a screen recording from a real PulseAudio server with a silent sink.
#include "capture/screen/screen_capture_service.h"

#include "capture/private_x_server.h"
#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/media_generator.h"
#include "support/private_sound_server.h"
#include "support/tone_analysis.h"
#include "support/tone_player.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <limits>

#include <cmath>

using namespace frambolt;
using frambolt::test::PrivateSoundServer;
using frambolt::test::PrivateXServer;
using frambolt::test::TonePlayer;

namespace {

// A private sound server whose only sink is a null sink and whose default source (the
// microphone) is a sine source of `microphoneToneHz`.
QStringList sinkAndMicrophone(int microphoneToneHz)
{
    return PrivateSoundServer::nullSinkOnly()
           << QStringLiteral("module-sine-source source_name=capx_mic rate=48000 frequency=%1")
                  .arg(microphoneToneHz);
}

// Mean volume in dB of the file's first audio track (ffmpeg's volumedetect).
std::optional<double> meanVolume(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-hide_banner"), QStringLiteral("-i"), path, QStringLiteral("-map"),
             QStringLiteral("0:a:0"), QStringLiteral("-af"), QStringLiteral("volumedetect"),
             QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    p.waitForFinished(60000);
    const auto match = QRegularExpression(QStringLiteral("mean_volume: (-?[0-9.]+|-inf) dB"))
                           .match(QString::fromUtf8(p.readAllStandardError()));
    if (!match.hasMatch())
        return std::nullopt;
    if (match.captured(1) == QStringLiteral("-inf"))
        return -std::numeric_limits<double>::infinity(); // digital silence
    return match.captured(1).toDouble();
}

// Strength of `frequency` in audio track `track` of the file (mono mix), by the Goertzel
// filter over each tenth of a second, averaged, as an amplitude relative to full scale.
double toneStrength(const QString& path, int track, double frequency)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
             QStringLiteral("-map"), QStringLiteral("0:a:%1").arg(track), QStringLiteral("-ac"),
             QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("48000"),
             QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-")});
    p.waitForFinished(60000);
    const QByteArray raw = p.readAllStandardOutput();
    const auto* samples = reinterpret_cast<const float*>(raw.constData());
    const std::size_t count = std::size_t(raw.size()) / sizeof(float);
    if (count == 0)
        return 0;
    // Measured over tenths of a second and averaged: the tone's phase jumps where the
    // recording was paused or the player fell behind, and one measurement over the whole
    // track would let the pieces cancel each other out.
    constexpr std::size_t block = 4800;
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / 48000);
    double sum = 0;
    std::size_t blocks = 0;
    for (std::size_t start = 0; start + block <= count; start += block, ++blocks) {
        double previous = 0;
        double beforePrevious = 0;
        for (std::size_t i = start; i < start + block; ++i) {
            const double current = samples[i] + coefficient * previous - beforePrevious;
            beforePrevious = previous;
            previous = current;
        }
        const double power = previous * previous + beforePrevious * beforePrevious -
                             coefficient * previous * beforePrevious;
        sum += 2 * std::sqrt(std::max(0.0, power)) / double(block);
    }
    return blocks == 0 ? 0 : sum / double(blocks);
}

// The handler names of the file's audio tracks, in order.
QStringList audioTrackNames(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
             QStringLiteral("a"), QStringLiteral("-show_entries"),
             QStringLiteral("stream_tags=handler_name"), QStringLiteral("-of"),
             QStringLiteral("json"), path});
    p.waitForFinished(30000);
    QStringList names;
    const QJsonArray streams = QJsonDocument::fromJson(p.readAllStandardOutput())
                                   .object()
                                   .value(QStringLiteral("streams"))
                                   .toArray();
    for (const QJsonValue& stream : streams)
        names << stream.toObject()
                     .value(QStringLiteral("tags"))
                     .toObject()
                     .value(QStringLiteral("handler_name"))
                     .toString();
    return names;
}

int audioTrackCount(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
             QStringLiteral("a"), QStringLiteral("-show_entries"), QStringLiteral("stream=index"),
             QStringLiteral("-of"), QStringLiteral("json"), path});
    p.waitForFinished(30000);
    return int(QJsonDocument::fromJson(p.readAllStandardOutput())
                   .object()
                   .value(QStringLiteral("streams"))
                   .toArray()
                   .size());
}

// A display recording at 720p with system audio.
RecordingOptions displayWithSystemAudio()
{
    RecordingOptions options;
    options.mode = CaptureMode::display;
    options.resolution = RecordingResolution::p720;
    options.includeSystemAudio = true;
    return options;
}

// Keeps recording until every audio track of the running recording has `seconds` more sound
// written than when called; false when that takes a minute (a source that never delivers).
// A busy machine starts the sound server's capture streams late, so a fixed recording time
// could end before a source has sent anything.
bool recordSoundFor(const ScreenCaptureService& service, double seconds)
{
    const auto atStart = service.recordingStats();
    if (!atStart)
        return false;
    const auto wanted = std::int64_t(seconds * 48000);
    return test::waitFor(
        [&] {
            const auto now = service.recordingStats();
            if (!now)
                return false;
            for (std::size_t i = 0; i < now->audioFramesWritten.size(); ++i)
                if (now->audioFramesWritten[i] - atStart->audioFramesWritten[i] < wanted)
                    return false;
            return true;
        },
        60'000);
}

} // namespace

TEST(SystemAudio, RecordingHoldsTheTonePlayedOnTheDefaultSink)
{
    PrivateXServer x;
    if (!x.isRunning())
        GTEST_SKIP() << "Xvfb could not be started";
    PrivateSoundServer sound;
    if (!sound.isRunning())
        GTEST_SKIP() << "pulseaudio could not be started";
    QTemporaryDir folder;
    ScreenCaptureService service;
    const RecordingOptions options = displayWithSystemAudio();
    const QString out = QDir(folder.path()).filePath(QStringLiteral("out"));
    TonePlayer player(folder.path(), 90.0, 440);
    ASSERT_TRUE(player.isPlaying());
    auto started = service.startRecording(options, out);
    ASSERT_TRUE(started) << started.error().description().toStdString();
    ASSERT_TRUE(recordSoundFor(service, 1.5));
    auto stopped = service.stopRecording();
    player.stop();
    ASSERT_TRUE(stopped) << stopped.error().description().toStdString();
    EXPECT_EQ(audioTrackCount(*stopped), 1);
    const auto volume = meanVolume(*stopped);
    ASSERT_TRUE(volume);
    EXPECT_GT(*volume, -40.0); // the tone, not the sink's silence (about -91 dB)

    // Without anything playing the track is silent. It is measured over a second of sound
    // written, not a second of wall time: a busy machine may start the capture stream so late
    // that a fixed wait ends before the track holds anything to measure.
    auto quiet = service.startRecording(options, out);
    ASSERT_TRUE(quiet) << quiet.error().description().toStdString();
    ASSERT_TRUE(recordSoundFor(service, 1.0));
    auto quietFile = service.stopRecording();
    ASSERT_TRUE(quietFile);
    EXPECT_EQ(audioTrackCount(*quietFile), 1);
    EXPECT_LT(meanVolume(*quietFile).value_or(0), -60.0);
}

TEST(SystemAudio, UnreachableSoundServerFailsTheStart)
{
    PrivateXServer x;
    if (!x.isRunning())
        GTEST_SKIP() << "Xvfb could not be started";
    const auto saved = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");
    QTemporaryDir folder;
    ScreenCaptureService service;
    RecordingOptions options;
    options.includeSystemAudio = true;
    auto started = service.startRecording(options, folder.path());
    if (saved.isEmpty())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", saved);
    ASSERT_FALSE(started);
    EXPECT_TRUE(started.error().description().startsWith(
        QStringLiteral("System audio could not be recorded")))
        << started.error().description().toStdString();
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

// System audio and the microphone each get a track of their own, and both tracks continue
// across a pause: the merged file keeps the two tracks with their names.
TEST(SystemAudio, MicrophoneAndSystemAudioAreSeparateTracksThroughPauses)
{
    PrivateXServer x;
    if (!x.isRunning())
        GTEST_SKIP() << "Xvfb could not be started";
    PrivateSoundServer sound(sinkAndMicrophone(1000), QStringLiteral("capx_mic"));
    if (!sound.isRunning())
        GTEST_SKIP() << "pulseaudio with a sine source could not be started";
    QTemporaryDir folder;
    ScreenCaptureService service;
    RecordingOptions options = displayWithSystemAudio();
    options.includeMicrophone = true;
    const QString out = QDir(folder.path()).filePath(QStringLiteral("out"));
    TonePlayer player(folder.path(), 150.0, 440);
    ASSERT_TRUE(player.isPlaying());
    auto started = service.startRecording(options, out);
    ASSERT_TRUE(started) << started.error().description().toStdString();
    ASSERT_TRUE(recordSoundFor(service, 1.0));
    ASSERT_TRUE(service.pauseRecording());
    QThread::msleep(300); // the pause itself: nothing recorded, whatever its length
    ASSERT_TRUE(service.resumeRecording());
    ASSERT_TRUE(recordSoundFor(service, 1.0));
    auto stopped = service.stopRecording();
    player.stop();
    ASSERT_TRUE(stopped) << stopped.error().description().toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QFileInfo(*stopped).fileName()});

    EXPECT_EQ(audioTrackNames(*stopped),
              (QStringList{QStringLiteral("System Audio"), QStringLiteral("Microphone")}));
    // Track 1 holds the tone the sink played and not the microphone's; track 2 the reverse.
    const double system440 = toneStrength(*stopped, 0, 440);
    const double system1000 = toneStrength(*stopped, 0, 1000);
    const double mic440 = toneStrength(*stopped, 1, 440);
    const double mic1000 = toneStrength(*stopped, 1, 1000);
    EXPECT_GT(system440, 0.01);
    EXPECT_GT(mic1000, 0.01);
    EXPECT_GT(system440, 20 * system1000);
    EXPECT_GT(mic1000, 20 * mic440);
}

// The test server's sine source hands its sound over in bursts of about two seconds, as a
// source behind a large buffer does. The sound keeps its place beside the picture: it is not
// pushed back to the moment its burst arrived.
TEST(SystemAudio, MicrophoneSoundThatArrivesInBurstsKeepsItsPlace)
{
    PrivateXServer x;
    if (!x.isRunning())
        GTEST_SKIP() << "Xvfb could not be started";
    PrivateSoundServer sound(sinkAndMicrophone(1000), QStringLiteral("capx_mic"));
    if (!sound.isRunning())
        GTEST_SKIP() << "pulseaudio with a sine source could not be started";
    QTemporaryDir folder;
    ScreenCaptureService service;
    RecordingOptions options = displayWithSystemAudio();
    options.includeSystemAudio = false;
    options.includeMicrophone = true;
    auto started = service.startRecording(options, QDir(folder.path()).filePath("out"));
    ASSERT_TRUE(started) << started.error().description().toStdString();
    ASSERT_TRUE(recordSoundFor(service, 2.5));
    auto stopped = service.stopRecording();
    ASSERT_TRUE(stopped) << stopped.error().description().toStdString();

    const QString wav = QDir(folder.path()).filePath(QStringLiteral("microphone.wav"));
    ASSERT_TRUE(
        test::runFfmpeg({"-i", *stopped, "-map", "0:a:0", "-ac", "2", "-ar", "48000", wav}));
    const auto samples = test::decodeStereo48k(wav);
    EXPECT_GT(test::toneAmplitude(samples, 0.5, 0.4, 1000), 0.01)
        << "the microphone is heard half a second in";
}

// The chosen microphone is recorded instead of the default one, and a chosen output that is
// gone falls back to the default output's sound.
TEST(SystemAudio, TheChosenMicrophoneAndAnOutputThatIsGoneAreRecorded)
{
    PrivateXServer x;
    if (!x.isRunning())
        GTEST_SKIP() << "Xvfb could not be started";
    PrivateSoundServer sound(
        sinkAndMicrophone(1000) << QStringLiteral(
            "module-sine-source source_name=capx_mic2 rate=48000 frequency=1500"),
        QStringLiteral("capx_mic"));
    if (!sound.isRunning())
        GTEST_SKIP() << "pulseaudio with sine sources could not be started";
    QTemporaryDir folder;
    TonePlayer player(folder.path(), 90.0, 440);
    ASSERT_TRUE(player.isPlaying());

    ScreenCaptureService service;
    RecordingOptions options = displayWithSystemAudio();
    options.includeMicrophone = true;
    options.systemAudioDeviceID = QStringLiteral("unplugged_output");
    options.microphoneDeviceID = QStringLiteral("capx_mic2");
    auto started = service.startRecording(options, QDir(folder.path()).filePath("out"));
    ASSERT_TRUE(started) << started.error().description().toStdString();
    ASSERT_TRUE(recordSoundFor(service, 2.0));
    auto stopped = service.stopRecording();
    player.stop();
    ASSERT_TRUE(stopped) << stopped.error().description().toStdString();
    ASSERT_EQ(audioTrackCount(*stopped), 2);
    EXPECT_GT(toneStrength(*stopped, 0, 440), 0.01);
    EXPECT_GT(toneStrength(*stopped, 1, 1500), 0.01);
    EXPECT_GT(toneStrength(*stopped, 1, 1500), 20 * toneStrength(*stopped, 1, 1000));
}

// A pause is left out of the joined file: with sound, the file lasts as long as the recorded
// pictures, however long the pause was, and no track runs on past them.
TEST(SystemAudio, APauseIsLeftOutOfTheJoinedRecording)
{
    PrivateXServer x;
    if (!x.isRunning())
        GTEST_SKIP() << "Xvfb could not be started";
    PrivateSoundServer sound(sinkAndMicrophone(1000), QStringLiteral("capx_mic"));
    if (!sound.isRunning())
        GTEST_SKIP() << "pulseaudio with a sine source could not be started";
    QTemporaryDir folder;
    ScreenCaptureService service;
    RecordingOptions options = displayWithSystemAudio();
    options.includeMicrophone = true;
    const QString out = QDir(folder.path()).filePath(QStringLiteral("out"));
    TonePlayer player(folder.path(), 150.0, 440);
    ASSERT_TRUE(player.isPlaying());
    auto started = service.startRecording(options, out);
    ASSERT_TRUE(started) << started.error().description().toStdString();
    ASSERT_TRUE(recordSoundFor(service, 1.0));
    QElapsedTimer recorded;
    recorded.start();
    auto first = service.pauseRecording();
    ASSERT_TRUE(first);
    const QJsonObject firstProbe = test::probeWithFfprobe(*first);
    const double firstSeconds =
        test::ffprobeStream(firstProbe, "video")["duration"].toString().toDouble();
    ASSERT_TRUE(test::waitFor([&] { return recorded.elapsed() >= 2000; }, 10000)); // paused
    ASSERT_TRUE(service.resumeRecording());
    QElapsedTimer second;
    second.start();
    ASSERT_TRUE(recordSoundFor(service, 1.0));
    auto stopped = service.stopRecording();
    const double secondWall = second.elapsed() / 1000.0;
    player.stop();
    ASSERT_TRUE(stopped) << stopped.error().description().toStdString();

    const QJsonObject probe = test::probeWithFfprobe(*stopped);
    const double file = probe["format"].toObject()["duration"].toString().toDouble();
    EXPECT_LE(file, firstSeconds + secondWall + 0.3);
    const double picture = test::ffprobeStream(probe, "video")["duration"].toString().toDouble();
    EXPECT_GT(picture, firstSeconds);
    EXPECT_NEAR(file, picture, 0.1);
    // No track runs on past the picture (a busy machine may deliver less sound, never more).
    for (const QJsonValue& value : probe["streams"].toArray()) {
        const QJsonObject stream = value.toObject();
        EXPECT_LE(stream["duration"].toString().toDouble(), picture + 0.1)
            << stream["codec_type"].toString().toStdString();
        EXPECT_NEAR(stream["start_time"].toString().toDouble(), 0, 0.1);
    }
}
