#pragma once

// The screen recorder of a Wayland desktop: the desktop's portal says which display, window or
// monitor the user shares (its chooser, unless the kept restore token spares it), its PipeWire
// stream is what the service records, and its Screenshot portal gives the stills screenshots
// and the pickers are drawn over. An area is picked over a still of the shared monitor and its
// cropped stream held for the start that follows (or for the screenshot the picker's Capture
// asks for, cut from that still). The session ends with the take, a failed start or a source
// let go. The window and display pickers, window lists and planned sizes stay the service's.
//
// Thread contract: as ScreenCaptureEngine's; construct and destroy on the main thread.

#include "capture/geometry/desktop_still_pickers.h"
#include "capture/screen/screen_capture_engine.h"
#include "capture/screen/screen_capture_service.h"
#include "capture/wayland/wayland_area_picker.h"

#include <QImage>
#include <QRectF>

#include <memory>
#include <optional>

namespace frambolt {

class SettingsStore;
class WaylandDesktopScreen;

class WaylandScreenCaptureEngine final : public ScreenCaptureEngine {
public:
    // `pickers` and `stillPickers` are the capture interface's pickers (one object, as a rule);
    // the restore tokens are kept in `settings` (none: asked each time).
    WaylandScreenCaptureEngine(std::shared_ptr<WaylandDesktopScreen> desktop,
                               std::shared_ptr<CaptureSelectionPickers> pickers,
                               std::shared_ptr<DesktopStillPickers> stillPickers,
                               std::shared_ptr<SettingsStore> settings);

    void cancelPendingInteractiveSelection() override;
    ScreenCaptureResult<DisplayCaptureSelectionResult> selectDisplayCaptureAction() override;
    ScreenCaptureResult<WindowCaptureSelectionResult> selectWindowCaptureAction() override;
    ScreenCaptureResult<RegionSelectionResult>
    selectRegionCaptureAction(AspectRatioPreset preset) override;
    ScreenCaptureResult<std::uint32_t> selectWindowID() override;
    std::optional<QSize> plannedRecordingOutputSize(const RecordingOptions& options) override;
    ScreenCaptureResult<RecordingStartResult>
    startRecording(const RecordingOptions& options, const QString& outputDirectory) override;
    void releaseChosenSource() override;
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
    // The area of a monitor over its still, its cropped stream held for the start that follows.
    ScreenCaptureResult<RegionSelectionResult> pickDesktopArea(AspectRatioPreset preset,
                                                               RegionSelectionPurpose purpose);
    // The desktop's stream for the recording, recorded by the service; gives the area (screen
    // space) when one was picked.
    ScreenCaptureResult<std::optional<QRectF>> chooseDesktopScreen(const RecordingOptions& options);
    void releaseDesktopScreen();

    ScreenCaptureService m_service;
    std::shared_ptr<WaylandDesktopScreen> m_desktop;
    WaylandAreaPicker m_areas;
    // The area picked with its cropped stream open, until a start takes it or it is let go.
    bool m_areaHeld = false;
    QRectF m_heldArea;
    AspectRatioPreset m_heldRatio = AspectRatioPreset::free;
    QImage m_heldStill;
    // An area the picker's Capture chose, with the part of the still it was chosen on, for the
    // screenshot that follows.
    struct PickedShot {
        QRectF area;
        QImage picture;
    };
    std::optional<PickedShot> m_pickedShot;
    // What the desktop's stream of the recording starting tells the user of its pointer.
    std::optional<QString> m_pointerNotice;
};

} // namespace frambolt
