#pragma once

#include <QDateTime>
#include <QDir>
#include <QUrl>

#include <expected>
#include <memory>
#include <optional>

namespace frambolt {

struct AudioOnlyCaptureServiceError {
    enum class Code {
        cannotCreateWriter,
        writerFailed,
        microphoneUnavailable,
        cannotAddInput,
        cannotAddOutput,
        noActiveRecording,
        noAudioSamples,
    };

    Code code = Code::writerFailed;
    QString message; // read for cannotCreateWriter, writerFailed and cannotAddInput

    static AudioOnlyCaptureServiceError of(Code code, const QString& message = {})
    {
        return {code, message};
    }

    // The text the user sees.
    QString description() const
    {
        switch (code) {
        case Code::cannotCreateWriter:
            return message.isEmpty() ? QStringLiteral("Could not create audio recorder.") : message;
        case Code::writerFailed:
            return message.isEmpty() ? QStringLiteral("Audio recording failed.") : message;
        case Code::microphoneUnavailable:
            return QStringLiteral("No microphone input device is available.");
        case Code::cannotAddInput:
            return message.isEmpty() ? QStringLiteral("Could not configure microphone input.")
                                     : message;
        case Code::cannotAddOutput:
            return QStringLiteral("Could not configure audio recording output.");
        case Code::noActiveRecording: return QStringLiteral("Audio recording is not active.");
        case Code::noAudioSamples:
            return QStringLiteral("Frambolt did not receive any microphone audio.");
        }
        return {};
    }

    bool operator==(const AudioOnlyCaptureServiceError&) const = default;
};

struct AudioOnlyRecordingStartResult {
    QUrl outputURL;
    std::optional<QDateTime> startedAt;
    bool operator==(const AudioOnlyRecordingStartResult&) const = default;
};

struct AudioOnlyRecordingArtifact {
    QUrl url;
    double duration = 0.05;             // seconds
    std::optional<QDateTime> startedAt; // the first sound's arrival, else the start
    bool operator==(const AudioOnlyRecordingArtifact&) const = default;
};

// Records the microphone alone into "audio-<stamp>.m4a" (AAC, mono, 44.1 kHz, 128 kbit/s)
// for a voice-over. The microphone stays open between recordings while the voice-over mode
// is armed, asking its source for long fragments until a recording starts (the recorders of
// all windows that keep one microphone armed share its stream); the file's sound starts with
// the first sound the microphone delivers. A microphone that goes away while recording ends
// nothing: the file keeps what was recorded and is silent from then to the stop, and no other
// microphone is taken in its place.
//
// Thread contract: one thread at a time (the main thread, or a worker that makes every call,
// as stopRecording() completes the file and may take a while). The sound arrives on the sound
// server's thread.
class AudioOnlyCaptureService {
public:
    AudioOnlyCaptureService();
    ~AudioOnlyCaptureService();
    AudioOnlyCaptureService(const AudioOnlyCaptureService&) = delete;
    AudioOnlyCaptureService& operator=(const AudioOnlyCaptureService&) = delete;

    // Opens the microphone (the preferred one while attached, else the default, else any
    // other); the same microphone again, or none asked after one was opened, changes nothing.
    std::expected<void, AudioOnlyCaptureServiceError>
    prepareRecording(const std::optional<QString>& microphoneDeviceID);
    std::expected<AudioOnlyRecordingStartResult, AudioOnlyCaptureServiceError>
    startRecording(const QDir& outputDirectory, const std::optional<QString>& microphoneDeviceID);
    std::expected<AudioOnlyRecordingArtifact, AudioOnlyCaptureServiceError> stopRecording();
    // Closes the microphone unless a recording runs.
    void stopPreparedSession();

    bool isRecording() const;
    std::optional<QString> configuredMicrophoneDeviceID() const;
    // Seconds of sound written to the running recording's file so far (any thread).
    double writtenSeconds() const;

    // The length a stop reports: the span of the sound written, from the first chunk to the
    // end of the last, when above 0.05 s, else the time since the start when that is, else
    // 0.05 s.
    static double resolvedDuration(std::optional<double> sampleSpan,
                                   std::optional<double> secondsSinceStart);

    struct State;

private:
    std::expected<AudioOnlyRecordingArtifact, AudioOnlyCaptureServiceError> finishRecording();

    std::unique_ptr<State> m_state;
};

} // namespace frambolt
