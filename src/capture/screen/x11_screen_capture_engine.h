#pragma once

// The screen recorder of an X11 desktop: the X server's displays and windows, the pickers drawn
// over its screen, its pictures grabbed by the service itself.
//
// Thread contract: as ScreenCaptureEngine's; construct and destroy on the main thread.

#include "capture/screen/screen_capture_engine.h"
#include "capture/screen/screen_capture_service.h"

#include <memory>
#include <optional>

namespace frambolt {

class X11ScreenCaptureEngine final : public ScreenCaptureEngine {
public:
    explicit X11ScreenCaptureEngine(std::shared_ptr<CaptureSelectionPickers> pickers);

    void cancelPendingInteractiveSelection() override;
    ScreenCaptureResult<DisplayCaptureSelectionResult> selectDisplayCaptureAction() override;
    ScreenCaptureResult<WindowCaptureSelectionResult> selectWindowCaptureAction() override;
    ScreenCaptureResult<RegionSelectionResult>
    selectRegionCaptureAction(AspectRatioPreset preset) override;
    ScreenCaptureResult<std::uint32_t> selectWindowID() override;
    std::optional<QSize> plannedRecordingOutputSize(const RecordingOptions& options) override;
    ScreenCaptureResult<RecordingStartResult>
    startRecording(const RecordingOptions& options, const QString& outputDirectory) override;
    void releaseChosenSource() override {}
    ScreenCaptureResult<QString> stopRecording() override;
    std::optional<QString> externalStopReason() const override
    {
        return m_service.externalStopReason();
    }
    ScreenCaptureResult<QString> pauseRecording() override;
    ScreenCaptureResult<QDateTime> resumeRecording() override;
    ScreenCaptureResult<ScreenshotResult>
    captureScreenshot(const CaptureOptions& options, const QString& outputDirectory) override;
    void focusWindow(std::uint32_t windowID) override;
    std::vector<CaptureWindow> availableWindows() override;

private:
    ScreenCaptureService m_service;
};

} // namespace frambolt
