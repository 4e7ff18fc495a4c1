#pragma once

#include "capture/geometry/capture_pickers.h"

#include <QImage>
#include <QPointF>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QScreen;

namespace frambolt {

class DisplaySelectionView;

// Opens the display picker over the screen under the pointer and hands back that display's
// ID (the RandR output the capture engine records) and the chosen output kind.
//
// Thread contract: main thread only.
class DisplaySelectionService {
public:
    using Result = std::expected<DisplayCaptureSelectionResult, PickerError>;
    using Completion = std::function<void(Result)>;
    // The capture engine's ID of a screen; none when it has none.
    using DisplayIDLookup = std::function<std::optional<std::uint32_t>(const QScreen*)>;

    // `lookup` null: the RandR output of the screen's name on the X server.
    explicit DisplaySelectionService(DisplayIDLookup lookup = {});
    ~DisplaySelectionService();

    // `completion` runs exactly once; a request while one is open fails at once with
    // "Display selection cancelled.". `desktopStill`, when not null, is a still of the whole
    // desktop (see monitorPartOfStill): the screen's part of it is drawn beneath the picker.
    void selectDisplayAction(Completion completion, const QImage& desktopStill = {});
    void finish(Result result);

    // The first screen containing the pointer (Qt global coordinates), else the primary one.
    static QScreen* screenAt(QPointF pointerGlobal);
    bool isOpen() const { return static_cast<bool>(m_completion); }
    DisplaySelectionView* view() const { return m_view.get(); }

private:
    DisplayIDLookup m_lookup;
    std::unique_ptr<DisplaySelectionView> m_view;
    Completion m_completion;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The RandR output ID of a screen: the display of X11Session::displays() with the screen's
// name, else the one with its geometry.
std::optional<std::uint32_t> x11DisplayID(const QScreen* screen);

} // namespace frambolt
