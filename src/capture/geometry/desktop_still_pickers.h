#pragma once

#include "capture/geometry/capture_pickers.h"

#include <QImage>
#include <QRect>
#include <QRectF>

#include <expected>
#include <functional>

namespace frambolt {

// The region picker drawn over a still the desktop took, for a desktop whose screen an X client
// cannot grab (Wayland): what the Wayland capture engine needs of the capture user interface.
// Each call shows the picker and returns when the user chooses or cancels, blocking the caller
// (the implementation runs the picker on the main thread); finishRegion of the pickers ends a
// waiting one.
class DesktopStillPickers {
public:
    virtual ~DesktopStillPickers() = default;

    // A region picked over a still of one monitor: the region as selectRegion gives it, and its
    // place in the monitor's frame (from its top-left, in the monitor's logical pixels).
    struct RegionOverStill {
        RegionSelectionResult region;
        QRectF onMonitor;
    };
    // The region picker over `still` on the screen showing `monitor` (the toolkit's global
    // coordinates).
    virtual std::expected<RegionOverStill, PickerError> selectRegionOverStill(
        const QImage& still, QRect monitor, AspectRatioPreset ratioPreset,
        RegionSelectionPurpose purpose,
        std::function<void(CaptureOutputKind)> onCaptureOutputSwitchRequested) = 0;

    // The region picker over the part of a still of the whole desktop (see monitorPartOfStill)
    // that shows the screen it opens on, the one under the last region, else under the
    // pointer: the region, and the part of the still it covers.
    struct RegionOfStill {
        RegionSelectionResult region;
        QImage picture;
    };
    virtual std::expected<RegionOfStill, PickerError> selectRegionOfDesktopStill(
        const QImage& desktopStill, AspectRatioPreset ratioPreset, RegionSelectionPurpose purpose,
        std::function<void(CaptureOutputKind)> onCaptureOutputSwitchRequested) = 0;
};

} // namespace frambolt
