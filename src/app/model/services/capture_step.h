#pragma once

// What a capture step answers the recording flow: its result or a failure told apart only as
// the flow needs it (cancelled, permission denied, failed), and the screenshot a capture wrote.
// The screen and camera recorders' calls (screen_capture_hooks.h, camera_recorder.h) return
// these.

#include "capture/capture_options.h"
#include "capture/geometry/capture_pickers.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>
#include <utility>
#include <variant>

namespace frambolt {

struct CameraCaptureServiceError;
struct ScreenCaptureServiceError;

// A failure of one capture step, told apart only as the flow needs it.
struct CaptureStepError {
    enum class Kind { cancelled, permissionDenied, failed };
    Kind kind = Kind::failed;
    QString description;

    static CaptureStepError failed(QString text) { return {Kind::failed, std::move(text)}; }
    static CaptureStepError cancelled()
    {
        return {Kind::cancelled, QStringLiteral("Capture cancelled.")};
    }
    static CaptureStepError of(const ScreenCaptureServiceError& error);
    static CaptureStepError of(const CameraCaptureServiceError& error);
    static CaptureStepError of(const PickerError& error);
    // A screen capture engine's failure (ScreenCaptureFailure): a sentence is a failure.
    static CaptureStepError
    of(const std::variant<ScreenCaptureServiceError, PickerError, QString>& error);
    bool operator==(const CaptureStepError&) const = default;
};

// A screenshot written to disk.
struct CapturedScreenshot {
    QUrl url;
    int width = 0;
    int height = 0;
    std::optional<AspectRatioPreset> regionRatioPreset; // when the service showed the picker
    // The picture as taken, held in memory (null when the service keeps none): the clipboard
    // and the preview card use it rather than a decode of the file.
    QImage image;
};

template <typename T>
using CaptureStep = std::expected<T, CaptureStepError>;

} // namespace frambolt
