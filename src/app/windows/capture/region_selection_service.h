#pragma once

#include "capture/geometry/capture_pickers.h"

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QScreen;

namespace frambolt {

class RegionSelectionView;
class SettingsStore;

// Opens the region picker on one screen and hands back the accepted region (screen space),
// its ratio preset and, in the capture action, the output kind. The last accepted region is
// stored under "frambolt.pref.lastRegionSelection" as "{{x, y}, {w, h}}" (screen space, y up)
// and offered again, clipped to the screen, the next time.
//
// What the picker shows beneath it in place of a grab of the screen under the pointer: a still
// of one screen from the desktop (a Wayland desktop's Screenshot portal), drawn over that screen.
struct RegionPickerBackdrop {
    QPointer<QScreen> screen; // null: the primary one
    QImage still;
};

// Thread contract: main thread only.
class RegionSelectionService {
public:
    using Result = std::expected<RegionSelectionResult, PickerError>;
    using Completion = std::function<void(Result)>;

    explicit RegionSelectionService(std::shared_ptr<SettingsStore> settings);
    ~RegionSelectionService();

    // Shows the picker; `completion` runs exactly once, when it ends. A request while one is
    // open fails at once with "Region selection cancelled." and leaves the open one alone.
    void selectRegion(AspectRatioPreset ratioPreset, RegionSelectionPurpose purpose,
                      std::function<void(CaptureOutputKind)> onCaptureOutputSwitchRequested,
                      Completion completion, std::optional<RegionPickerBackdrop> backdrop = {});
    // Ends the open selection with a result or an error; nothing when none is open.
    void finish(Result result);

    // The screen under the centre of the last region, else under the pointer (Qt global
    // coordinates), else the primary one.
    QScreen* preferredScreen(QPointF pointerGlobal) const;
    bool isOpen() const { return static_cast<bool>(m_completion); }
    RegionSelectionView* view() const { return m_view.get(); }
    std::optional<QRectF> lastSelectionOnScreen() const { return m_lastSelectionOnScreen; }

private:
    std::shared_ptr<SettingsStore> m_settings;
    std::unique_ptr<RegionSelectionView> m_view;
    Completion m_completion;
    std::optional<QRectF> m_lastSelectionOnScreen;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace frambolt
