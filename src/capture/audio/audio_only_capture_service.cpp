#include "capture/audio/audio_only_capture_service.h"

#include "capture/devices/capture_device_resolver.h"
#include "capture/capture_file_names.h"
#include "capture/capture_log.h"
#include "capture/audio/shared_microphone_stream.h"
#include "media/encoder.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace frambolt {

namespace {

using AudioOnlyError = AudioOnlyCaptureServiceError;
using Clock = std::chrono::steady_clock;

constexpr int sampleRate = 44100;
constexpr int channels = 1;
constexpr std::int64_t bitRate = 128'000;

} // namespace

struct AudioOnlyCaptureService::State {
    // Configuration; main thread.
    bool isConfigured = false;
    std::optional<QString> configuredMicrophoneDeviceID;
    std::unique_ptr<SharedMicrophoneStream> microphone; // shared with the other windows' recorders

    // The running recording; guarded by mutex.
    mutable std::mutex mutex;
    bool isRecording = false;
    std::unique_ptr<Encoder> encoder;
    QString outputPath;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> firstSampleWallClockDate;
    std::int64_t samplesWritten = 0;
    std::int64_t lastChunkStart = -1; // in samples from the first one; -1: none yet
    std::condition_variable changed;
    Clock::time_point startedAtSteady;
    Clock::time_point stopRequestedAt;
    Clock::time_point coveredUntil; // the sound that arrived reaches this moment
    bool draining = false;          // stopped; sound captured before the stop still comes in
    std::optional<QString> writingError;
    // The microphone's stream ended (its source went away); the next preparation opens it
    // again. A recording then goes on in silence to its stop.
    bool microphoneGone = false;
    std::optional<Clock::time_point> firstSampleAt; // when the file's first sample was captured

    // A chunk captured from `capturedAt` on. Sound captured before the start is left out;
    // after a stop only sound captured before it is still taken.
    void samplesArrived(const float* samples, int frames, Clock::time_point capturedAt)
    {
        std::lock_guard lock(mutex);
        if (!(isRecording || draining) || writingError || !encoder)
            return;
        const auto frameAt = [&](Clock::time_point moment) {
            return int(std::floor(std::chrono::duration<double>(moment - capturedAt).count() *
                                  sampleRate));
        };
        const int first = std::clamp(frameAt(startedAtSteady), 0, frames);
        const int end = draining ? std::clamp(frameAt(stopRequestedAt), 0, frames) : frames;
        coveredUntil =
            std::max(coveredUntil, capturedAt + std::chrono::microseconds(std::int64_t(frames) *
                                                                          1'000'000 / sampleRate));
        changed.notify_all();
        if (first >= end)
            return;
        if (!firstSampleWallClockDate) {
            firstSampleWallClockDate = QDateTime::currentDateTime();
            firstSampleAt = capturedAt +
                            std::chrono::microseconds(std::int64_t(first) * 1'000'000 / sampleRate);
        }
        auto appended = encoder->appendAudioSamples(samples + first * channels, end - first);
        if (!appended) {
            writingError = appended.error().message.isEmpty()
                               ? QStringLiteral("Audio samples could not be written.")
                               : appended.error().message;
            return;
        }
        lastChunkStart = samplesWritten;
        samplesWritten += end - first;
    }

    // The microphone went away: what was recorded is kept and the file goes on in silence to
    // the stop (see keepLostSoundUp); no other microphone is taken in its place.
    void microphoneLost(const QString& message)
    {
        std::lock_guard lock(mutex);
        microphoneGone = true;
        changed.notify_all(); // a stop waiting for the microphone's sound
        if (isRecording)
            qCWarning(lcCapture).noquote() << "Audio recording lost its microphone:" << message;
    }

    // After the microphone went away during the recording: silence from the last sound to
    // `stoppedAt`, so the file lasts as long as the recording. The caller holds the lock.
    void keepLostSoundUp(Clock::time_point stoppedAt)
    {
        if (!microphoneGone || !firstSampleAt || !encoder || writingError)
            return;
        const auto until = std::int64_t(
            std::chrono::duration<double>(stoppedAt - *firstSampleAt).count() * sampleRate);
        const std::vector<float> silence(std::size_t(sampleRate / 10) * channels, 0.0f);
        while (samplesWritten < until) {
            const auto frames = std::min<std::int64_t>(sampleRate / 10, until - samplesWritten);
            if (!encoder->appendAudioSamples(silence.data(), frames)) {
                writingError = QStringLiteral("Audio samples could not be written.");
                return;
            }
            lastChunkStart = samplesWritten;
            samplesWritten += frames;
        }
    }

    std::expected<void, AudioOnlyError>
    configureIfNeeded(const std::optional<QString>& microphoneDeviceID)
    {
        bool gone = false;
        {
            std::lock_guard lock(mutex);
            gone = microphoneGone;
        }
        if (isConfigured && microphone && !gone &&
            (microphoneDeviceID ? microphoneDeviceID == configuredMicrophoneDeviceID : true))
            return {};
        microphone.reset();
        {
            std::lock_guard lock(mutex);
            microphoneGone = false;
        }
        // Kept ready in long fragments until a recording starts: a microphone armed for a
        // voice-over holds neither itself nor the sink it may monitor to short chunks while
        // the editor waits. Every editor window keeps one armed: they share its stream.
        auto opened = SharedMicrophoneStream::openMicrophone(
            microphoneDeviceID, sampleRate, channels,
            [this](const float* samples, int frames, Clock::time_point at) {
                samplesArrived(samples, frames, at);
            },
            [this](const QString& message) { microphoneLost(message); },
            PulseAudioRecordDelivery::waiting());
        if (!opened)
            return std::unexpected(
                AudioOnlyError::of(AudioOnlyError::Code::cannotAddInput, opened.error()));
        if (!*opened)
            return std::unexpected(AudioOnlyError::of(AudioOnlyError::Code::microphoneUnavailable));
        microphone = std::move((*opened)->input);
        configuredMicrophoneDeviceID = (*opened)->device.uniqueID;
        isConfigured = true;
        return {};
    }

    // Clears the writer state; the caller holds the lock.
    void resetWriterState()
    {
        encoder.reset();
        outputPath.clear();
        startedAt.reset();
        firstSampleWallClockDate.reset();
        firstSampleAt.reset();
        samplesWritten = 0;
        lastChunkStart = -1;
    }
};

AudioOnlyCaptureService::AudioOnlyCaptureService() : m_state(std::make_unique<State>()) {}

AudioOnlyCaptureService::~AudioOnlyCaptureService()
{
    if (isRecording())
        (void)stopRecording(); // a voice-over in progress is kept, not thrown away
    m_state->microphone.reset();
}

std::expected<void, AudioOnlyCaptureServiceError>
AudioOnlyCaptureService::prepareRecording(const std::optional<QString>& microphoneDeviceID)
{
    return m_state->configureIfNeeded(microphoneDeviceID);
}

std::expected<AudioOnlyRecordingStartResult, AudioOnlyCaptureServiceError>
AudioOnlyCaptureService::startRecording(const QDir& outputDirectory,
                                        const std::optional<QString>& microphoneDeviceID)
{
    State& s = *m_state;
    if (isRecording())
        return std::unexpected(
            AudioOnlyError::of(AudioOnlyError::Code::writerFailed,
                               QStringLiteral("An audio recording is already active.")));
    if (auto prepared = prepareRecording(microphoneDeviceID); !prepared)
        return std::unexpected(prepared.error());
    if (!outputDirectory.exists())
        QDir().mkpath(outputDirectory.absolutePath());
    // A free name: a voice-over started within the same second as an earlier one keeps both.
    const QString path =
        freeCaptureFilePath(outputDirectory, QStringLiteral("audio"), QStringLiteral("m4a"));
    EncoderSettings settings;
    settings.path = path;
    settings.container = ContainerFormat::m4a;
    settings.growing = true;
    settings.audio = AudioEncoderSettings{sampleRate, channels, bitRate, {}};
    auto encoder = Encoder::create(settings);
    if (!encoder)
        return std::unexpected(
            AudioOnlyError::of(AudioOnlyError::Code::cannotCreateWriter, encoder.error().message));
    const QDateTime now = QDateTime::currentDateTime();
    std::unique_lock lock(s.mutex);
    s.resetWriterState();
    s.encoder = std::move(*encoder);
    s.outputPath = path;
    s.startedAt = now;
    s.startedAtSteady = Clock::now();
    s.coveredUntil = {};
    s.writingError.reset();
    s.isRecording = true;
    lock.unlock();
    // Sound captured before the start that is still on its way is cut at the start by its
    // capture time. Outside the lock: the stream's thread takes it for each chunk while it
    // holds the stream's own.
    s.microphone->setFragmentMilliseconds(PulseAudioRecordDelivery{}.fragmentMilliseconds);
    return AudioOnlyRecordingStartResult{QUrl::fromLocalFile(path), now};
}

std::expected<AudioOnlyRecordingArtifact, AudioOnlyCaptureServiceError>
AudioOnlyCaptureService::stopRecording()
{
    auto artifact = finishRecording();
    // Ready for the next recording, in long fragments again until it starts.
    if (m_state->microphone)
        m_state->microphone->setFragmentMilliseconds(
            PulseAudioRecordDelivery::waiting().fragmentMilliseconds);
    return artifact;
}

std::expected<AudioOnlyRecordingArtifact, AudioOnlyCaptureServiceError>
AudioOnlyCaptureService::finishRecording()
{
    State& s = *m_state;
    std::unique_lock lock(s.mutex);
    if (!s.isRecording)
        return std::unexpected(AudioOnlyError::of(AudioOnlyError::Code::noActiveRecording));
    s.isRecording = false;
    // Sound reaches the recorder a little (some sources: seconds) after it was captured: wait
    // for what was captured before the stop, at most a few seconds.
    s.stopRequestedAt = Clock::now();
    s.draining = true;
    s.changed.wait_for(lock, std::chrono::milliseconds(2500), [&] {
        return s.coveredUntil >= s.stopRequestedAt || s.microphoneGone ||
               s.writingError.has_value();
    });
    s.draining = false;
    s.keepLostSoundUp(s.stopRequestedAt);
    if (!s.encoder || s.outputPath.isEmpty()) {
        s.resetWriterState();
        return std::unexpected(AudioOnlyError::of(AudioOnlyError::Code::noActiveRecording));
    }
    // The encoder deletes its partial file when it is cancelled or dropped before any sound
    // reached it; what a failed write left stays (its fragments play).
    if (s.writingError) {
        const QString message = *s.writingError;
        s.encoder->cancel();
        s.resetWriterState();
        return std::unexpected(AudioOnlyError::of(AudioOnlyError::Code::writerFailed, message));
    }
    if (!s.firstSampleWallClockDate) {
        s.encoder->cancel();
        s.resetWriterState();
        return std::unexpected(AudioOnlyError::of(AudioOnlyError::Code::noAudioSamples));
    }
    // The sound written, to the end of its last chunk: the length of the file. Chunks from a
    // sound server can be a large part of a second, so their starts alone would fall short.
    const std::optional<double> span =
        s.lastChunkStart >= 0 ? std::optional(double(s.samplesWritten) / sampleRate) : std::nullopt;
    const std::optional<double> sinceStart =
        s.startedAt ? std::optional(s.startedAt->msecsTo(QDateTime::currentDateTime()) / 1000.0)
                    : std::nullopt;
    AudioOnlyRecordingArtifact artifact{QUrl::fromLocalFile(s.outputPath),
                                        resolvedDuration(span, sinceStart),
                                        s.firstSampleWallClockDate};
    std::unique_ptr<Encoder> encoder = std::move(s.encoder);
    const QString path = s.outputPath;
    s.resetWriterState();
    lock.unlock();
    if (auto finished = encoder->finish(); !finished) {
        return std::unexpected(
            AudioOnlyError::of(AudioOnlyError::Code::writerFailed, finished.error().message));
    }
    return artifact;
}

void AudioOnlyCaptureService::stopPreparedSession()
{
    if (isRecording())
        return;
    // The chosen microphone is remembered, so arming the mode again opens the same one.
    m_state->microphone.reset();
}

bool AudioOnlyCaptureService::isRecording() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->isRecording;
}

std::optional<QString> AudioOnlyCaptureService::configuredMicrophoneDeviceID() const
{
    return m_state->configuredMicrophoneDeviceID;
}

double AudioOnlyCaptureService::writtenSeconds() const
{
    std::lock_guard lock(m_state->mutex);
    return double(m_state->samplesWritten) / sampleRate;
}

double AudioOnlyCaptureService::resolvedDuration(std::optional<double> sampleSpan,
                                                 std::optional<double> secondsSinceStart)
{
    constexpr double floor = 0.05;
    if (sampleSpan && std::isfinite(*sampleSpan) && *sampleSpan > floor)
        return *sampleSpan;
    if (secondsSinceStart && std::isfinite(*secondsSinceStart) && *secondsSinceStart > floor)
        return *secondsSinceStart;
    return floor;
}

} // namespace frambolt
