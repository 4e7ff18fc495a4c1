#pragma once

// What the window layer asks of a screen recorder, whichever desktop it records: the X11
// engine (the X server's displays, windows and pickers) or the Wayland one (the desktop's
// portal and its PipeWire stream); both encode through ScreenCaptureService. The window layer
// picks one engine for the session and forwards to it.
//
// Thread contract: as ScreenCaptureService's. The operations block and run on any thread, one
// at a time (the owner serialises them on a worker); cancelPendingInteractiveSelection() comes
// from the main thread, while an operation may be waiting. The callbacks are installed before
// the first operation and delivered on the application object's thread.

#include "capture/capture_options.h"
#include "capture/geometry/capture_pickers.h"
#include "capture/recording/recording_device_loss.h"
#include "capture/screen/screen_capture_service.h"
#include "capture/screen_capture_error.h"

#include <QDateTime>
#include <QSize>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace frambolt {

// A failed step: the service's own error, a picker's (a cancel is a picker cancel, the
// desktop's chooser's too), or a sentence saying what the desktop did.
using ScreenCaptureFailure = std::variant<ScreenCaptureServiceError, PickerError, QString>;
template <typename T>
using ScreenCaptureResult = std::expected<T, ScreenCaptureFailure>;

class ScreenCaptureEngine {
public:
    virtual ~ScreenCaptureEngine() = default;

    // As ScreenCaptureService's callbacks of the same names.
    std::function<void(CaptureOutputKind)> onInteractiveCaptureOutputSwitchRequested;
    std::function<void()> onRecordingStopInitiatedExternally;
    std::function<void()> onRecordingStoppedExternally;
    std::function<void(const RecordingDeviceLoss&)> onRecordingDeviceLost;
    std::function<void(const QString&)> onRecordingDiskFull;

    // Ends a waiting picker (and on Wayland a wait for the desktop) as a cancel.
    virtual void cancelPendingInteractiveSelection() = 0;
    virtual ScreenCaptureResult<DisplayCaptureSelectionResult> selectDisplayCaptureAction() = 0;
    virtual ScreenCaptureResult<WindowCaptureSelectionResult> selectWindowCaptureAction() = 0;
    virtual ScreenCaptureResult<RegionSelectionResult>
    selectRegionCaptureAction(AspectRatioPreset preset) = 0;
    virtual ScreenCaptureResult<std::uint32_t> selectWindowID() = 0;
    virtual std::optional<QSize> plannedRecordingOutputSize(const RecordingOptions& options) = 0;

    virtual ScreenCaptureResult<RecordingStartResult>
    startRecording(const RecordingOptions& options, const QString& outputDirectory) = 0;
    // Lets go of a source chosen for a start that will not come (a picked area's stream).
    virtual void releaseChosenSource() = 0;
    // The take's file.
    virtual ScreenCaptureResult<QString> stopRecording() = 0;
    // Why the last take ended on its own (the stream or the grab broke), until the next start.
    virtual std::optional<QString> externalStopReason() const = 0;
    virtual ScreenCaptureResult<QString> pauseRecording() = 0;
    virtual ScreenCaptureResult<QDateTime> resumeRecording() = 0;

    virtual ScreenCaptureResult<ScreenshotResult>
    captureScreenshot(const CaptureOptions& options, const QString& outputDirectory) = 0;
    virtual void focusWindow(std::uint32_t windowID) = 0;
    virtual std::vector<CaptureWindow> availableWindows() = 0;

protected:
    // Hands the service's callbacks on to this engine's.
    void forwardEventsOf(ScreenCaptureService& service);
};

// A service's failure as an engine's.
inline ScreenCaptureFailure screenCaptureFailure(const ScreenCaptureServiceError& error)
{
    return error;
}
inline ScreenCaptureFailure
screenCaptureFailure(const std::variant<ScreenCaptureServiceError, PickerError>& error)
{
    return std::visit([](const auto& e) { return ScreenCaptureFailure(e); }, error);
}
inline ScreenCaptureFailure screenCaptureFailure(const ScreenCaptureFailure& error)
{
    return error;
}

// A service's result as an engine's.
template <typename T, typename E>
ScreenCaptureResult<T> engineResult(std::expected<T, E> result)
{
    if (!result)
        return std::unexpected(screenCaptureFailure(result.error()));
    return std::move(*result);
}

} // namespace frambolt
