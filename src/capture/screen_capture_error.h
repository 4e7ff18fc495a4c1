/*
 * Describes a failed capture request as a code plus, for one of the codes, a free text. Errors are
 * built through failed() when there is a text to carry and through of() when the code says enough;
 * description() turns either into a sentence for display.
 */
#pragma once

#include <QString>

namespace frambolt {

// The one error type of ScreenCaptureService. `recordingDidFail` carries a text; every other
// case has a fixed English description. Callers match on `code`.
struct ScreenCaptureServiceError {
    // A new case also needs its sentence in description(), which would otherwise return an empty
    // string for it.
    enum class Code {
        recordingDidFail,
        permissionDenied,
        noDisplayAvailable,
        noWindowAvailable,
        captureCancelled,
        recordingNotSupported,
        recordingAlreadyActive,
        unsupportedMode,
        noActiveRecording,
        recordingNotPaused,
        invalidImageData,
    };

    // A default-constructed error is thus a general recording failure, described as "Screen
    // recording failed."
    Code code = Code::recordingDidFail;
    QString message; // only read for recordingDidFail

    static ScreenCaptureServiceError failed(const QString& text)
    {
        return {Code::recordingDidFail, text};
    }
    // Leaves the message empty, so of(Code::recordingDidFail) gets the general sentence too.
    static ScreenCaptureServiceError of(Code code) { return {code, {}}; }

    // The text the user sees.
    QString description() const
    {
        switch (code) {
        case Code::recordingDidFail:
            return message.isEmpty() ? QStringLiteral("Screen recording failed.") : message;
        case Code::permissionDenied:
            return QStringLiteral("Screen recording permission is required.");
        case Code::noDisplayAvailable: return QStringLiteral("No display available for capture.");
        case Code::noWindowAvailable:
            return QStringLiteral("No matching window available for capture.");
        case Code::captureCancelled: return QStringLiteral("Capture cancelled.");
        case Code::recordingNotSupported:
            return QStringLiteral("Screen recording needs an X11 session.");
        case Code::recordingAlreadyActive:
            return QStringLiteral("A screen recording is already active.");
        case Code::unsupportedMode:
            return QStringLiteral("This capture mode is not implemented yet.");
        case Code::noActiveRecording: return QStringLiteral("No active recording to stop.");
        case Code::recordingNotPaused: return QStringLiteral("Screen recording is not paused.");
        case Code::invalidImageData: return QStringLiteral("Failed to encode screenshot image.");
        }
        return {};
    }

    // Compares the message along with the code: two recordingDidFail errors with different texts
    // are unequal, so a test for the kind of failure has to compare `code` alone.
    bool operator==(const ScreenCaptureServiceError&) const = default;
};

} // namespace frambolt
