#pragma once

#include "capture/geometry/capture_pickers.h"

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

// The three pickers for the screen capture service. Each select call may come from any
// thread: the overlay opens on the main thread and the call waits for its end (blocking a
// worker, or running a local event loop when it is called on the main thread itself).
//
// Thread contract: construct and destroy on the main thread; the calls from any thread.
class WidgetCaptureSelectionPickers final : public CaptureSelectionPickers {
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

    // A region picked over a still of one monitor: the region as selectRegion gives it, and its
    // place in the monitor's frame (from its top-left, in the monitor's logical pixels).
    struct RegionOverStill {
        RegionSelectionResult region;
        QRectF onMonitor;
    };
    // The region picker over `still` on the screen showing `monitor` (Qt's global coordinates),
    // for a desktop whose screen an X client cannot grab (Wayland).
    std::expected<RegionOverStill, PickerError>
    selectRegionOverStill(const QImage& still, QRect monitor, AspectRatioPreset ratioPreset,
                          RegionSelectionPurpose purpose,
                          std::function<void(CaptureOutputKind)> onCaptureOutputSwitchRequested);
    // The region picker over the part of a still of the whole desktop (see monitorPartOfStill)
    // that shows the screen it opens on, the one under the last region, else under the
    // pointer: the region, and the part of the still it covers.
    struct RegionOfStill {
        RegionSelectionResult region;
        QImage picture;
    };
    std::expected<RegionOfStill, PickerError> selectRegionOfDesktopStill(
        const QImage& desktopStill, AspectRatioPreset ratioPreset, RegionSelectionPurpose purpose,
        std::function<void(CaptureOutputKind)> onCaptureOutputSwitchRequested);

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
