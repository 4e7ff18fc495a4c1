#pragma once

// What the camera recorder reports: its errors, with the text the user sees, and the counters
// of a recording. Shared by the camera capture service and its parts.

#include "media/encoder.h"

#include <QString>

#include <cstdint>

namespace frambolt {

struct CameraCaptureServiceError {
    enum class Code {
        exportFailed, // the MP4 conversion failed; `message` says why
        cameraUnavailable,
        cannotAddInput,
        noActiveRecording,
        recordingNotPaused,
        exportSessionUnavailable,
        microphoneUnavailable, // the microphone was asked for but none is attached
        deviceFailed,          // no attached device could be opened; the last one's reason
        recordingFailed,       // writing the file failed; `message` says why
    };

    Code code = Code::recordingFailed;
    QString message;

    static CameraCaptureServiceError of(Code code, const QString& message = {})
    {
        return {code, message};
    }

    // The text the user sees.
    QString description() const
    {
        switch (code) {
        case Code::exportFailed:
            return message.isEmpty() ? QStringLiteral("Camera export failed.") : message;
        case Code::cameraUnavailable: return QStringLiteral("No camera device is available.");
        case Code::cannotAddInput: return QStringLiteral("Could not configure camera input.");
        case Code::noActiveRecording: return QStringLiteral("Camera recording is not active.");
        case Code::recordingNotPaused: return QStringLiteral("Camera recording is not paused.");
        case Code::exportSessionUnavailable:
            return QStringLiteral("Unable to create camera export session.");
        case Code::microphoneUnavailable:
            return QStringLiteral("No microphone input device is available.");
        case Code::deviceFailed:
        case Code::recordingFailed: break;
        }
        return message.isEmpty() ? QStringLiteral("Camera recording failed.") : message;
    }

    bool operator==(const CameraCaptureServiceError&) const = default;
};

// Counters of the current or last recording, for logs and benchmarks.
struct CameraRecordingStats {
    std::int64_t framesWritten = 0;
    std::int64_t framesDropped = 0;      // arrived while the encoder was behind
    std::int64_t audioFramesWritten = 0; // sample frames of sound written
    EncoderWorkTimes encoderTimes;       // the encode thread's, up to the stop
};

} // namespace frambolt
