#pragma once

// The area of a Wayland desktop's monitor a recording is to keep: the desktop says which
// monitor through its screen-cast portal (its chooser, unless the kept token spares it), its
// Screenshot portal gives a still of that monitor, the region picker is drawn over the still
// (an X client through XWayland cannot grab the screen itself), and the monitor's stream is
// opened again cropped to the chosen area. A cancel anywhere is a cancelled start (a picker
// cancel); a refusal is said in words; either way the desktop's session is closed and nothing
// records. A screenshot's area is picked over the still alone (pickOnStill).
//
// Thread contract: pick() blocks and is called from a worker (or the main thread, which then
// runs the event loop meanwhile), as the pickers' calls are; construct on the main thread.

#include "capture/geometry/capture_pickers.h"
#include "capture/geometry/desktop_still_pickers.h"
#include "capture/screen/screen_capture_engine.h"
#include "capture/wayland/wayland_screen_capture.h"

#include <QImage>

#include <functional>
#include <memory>

namespace frambolt {

class WaylandDesktopScreen;

class WaylandAreaPicker {
public:
    struct Picked {
        RegionSelectionResult region; // screen space, as the region picker gives it
        WaylandScreenCapture capture; // the cropped stream, open until the screen is closed
        QImage still; // the part of the still under the area: a screenshot chosen there
    };

    WaylandAreaPicker(std::shared_ptr<WaylandDesktopScreen> desktop,
                      std::shared_ptr<DesktopStillPickers> pickers);

    ScreenCaptureResult<Picked>
    pick(AspectRatioPreset ratioPreset, RegionSelectionPurpose purpose,
         std::function<void(CaptureOutputKind)> onCaptureOutputSwitchRequested);

    // An area for a screenshot, which needs no stream: the region picker over a still of the
    // desktop, on the screen under the last area (else the pointer), and the part of that still
    // under the chosen area, the very picture the user chose on. Cancels and refusals as pick().
    struct PickedStill {
        RegionSelectionResult region;
        QImage picture;
    };
    ScreenCaptureResult<PickedStill>
    pickOnStill(AspectRatioPreset ratioPreset,
                std::function<void(CaptureOutputKind)> onCaptureOutputSwitchRequested);

private:
    std::shared_ptr<WaylandDesktopScreen> m_desktop;
    std::shared_ptr<DesktopStillPickers> m_pickers;
};

} // namespace frambolt
