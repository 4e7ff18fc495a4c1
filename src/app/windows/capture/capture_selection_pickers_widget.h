#pragma once

#include "capture/geometry/capture_pickers.h"
#include "capture/geometry/desktop_still_pickers.h"

#include <QImage>
#include <QRect>
#include <QRectF>

#include <memory>

class QScreen;

namespace frambolt {

class DisplaySelectionService;
class RegionSelectionService;
class SettingsStore;
class WindowSelectionService;
class WindowStackProvider;

// The three pickers for the screen capture service, and the region picker over a desktop's
// still for the Wayland engine. Each select call may come from any
// thread: the overlay opens on the main thread and the call waits for its end (blocking a
// worker, or running a local event loop when it is called on the main thread itself).
//
// Thread contract: construct and destroy on the main thread; the calls from any thread.
class WidgetCaptureSelectionPickers final : public CaptureSelectionPickers,
                                            public DesktopStillPickers {
public:
    explicit WidgetCaptureSelectionPickers(std::shared_ptr<SettingsStore> settings,
                                           std::shared_ptr<WindowStackProvider> windowStack = {});
    ~WidgetCaptureSelectionPickers() override;

    std::expected<DisplayCaptureSelectionResult, PickerError>
    selectDisplayAction(const QImage& desktopStill) override;
    std::expected<WindowSelectionServiceResult, PickerError>
    selectWindow(const QSet<std::int32_t>& excludingPIDs, WindowSelectionPurpose purpose) override;
    std::expected<RegionSelectionResult, PickerError>
    selectRegion(AspectRatioPreset ratioPreset, RegionSelectionPurpose purpose,
                 std::function<void(CaptureOutputKind)> onCaptureOutputSwitchRequested) override;

    std::expected<RegionOverStill, PickerError> selectRegionOverStill(
        const QImage& still, QRect monitor, AspectRatioPreset ratioPreset,
        RegionSelectionPurpose purpose,
        std::function<void(CaptureOutputKind)> onCaptureOutputSwitchRequested) override;
    std::expected<RegionOfStill, PickerError> selectRegionOfDesktopStill(
        const QImage& desktopStill, AspectRatioPreset ratioPreset, RegionSelectionPurpose purpose,
        std::function<void(CaptureOutputKind)> onCaptureOutputSwitchRequested) override;

    void finishDisplay(const PickerError& error) override;
    void finishWindow(const PickerError& error) override;
    void finishRegion(const PickerError& error) override;

    // Main thread only.
    DisplaySelectionService& displaySelectionService() { return *m_display; }
    RegionSelectionService& regionSelectionService() { return *m_region; }
    WindowSelectionService& windowSelectionService() { return *m_window; }

private:
    // The region picker over `still` on `screen`, which shows `monitor`; main thread.
    void pickOverStill(QScreen* screen, const QImage& still, QRect monitor,
                       AspectRatioPreset ratioPreset, RegionSelectionPurpose purpose,
                       std::function<void(CaptureOutputKind)> onCaptureOutputSwitchRequested,
                       std::function<void(std::expected<RegionOverStill, PickerError>)> done);

    std::unique_ptr<DisplaySelectionService> m_display;
    std::unique_ptr<RegionSelectionService> m_region;
    std::unique_ptr<WindowSelectionService> m_window;
};

} // namespace frambolt
