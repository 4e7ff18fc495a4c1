/*
 * Finds the window under the pointer that may be picked: a provider lists the windows at a point
 * from front to back, and a walk from just below a given window returns the first that passes the
 * filter. The overload taking a provider goes through the virtual selectableWindowAt(), so a
 * provider's own shorter walk is used where it has one.
 */
#include "capture/x11/window_stack.h"

#include <algorithm>

namespace frambolt {

QString windowServerOwnerName()
{
    return QStringLiteral("Window Server");
}

bool isSelectable(const StackedWindow& window, const QSet<std::int32_t>& excludingPIDs)
{
    return !excludingPIDs.contains(window.pid) && window.layer == 0 && window.alpha > 0.01 &&
           window.ownerName != windowServerOwnerName();
}

std::optional<SelectableWindow> selectableWindow(std::span<const StackedWindow> windowsAtPoint,
                                                 std::uint32_t belowWindow,
                                                 const QSet<std::int32_t>& excludingPIDs)
{
    auto it = std::find_if(windowsAtPoint.begin(), windowsAtPoint.end(),
                           [&](const StackedWindow& w) { return w.id == belowWindow; });
    // With ids 7, 5, 3 from the front, belowWindow 7 starts at 5, an unlisted 9 starts at 7, and 3
    // leaves nothing to walk, which gives none.
    it = it == windowsAtPoint.end() ? windowsAtPoint.begin() : std::next(it);
    for (; it != windowsAtPoint.end(); ++it)
        if (isSelectable(*it, excludingPIDs))
            return SelectableWindow{it->id, it->bounds};
    return std::nullopt;
}

std::optional<SelectableWindow>
WindowStackProvider::selectableWindowAt(QPoint rootPoint, std::uint32_t belowWindow,
                                        const QSet<std::int32_t>& excludingPIDs)
{
    const std::vector<StackedWindow> windows = windowsAt(rootPoint);
    return selectableWindow(windows, belowWindow, excludingPIDs);
}

std::optional<SelectableWindow> selectableWindow(WindowStackProvider& provider, QPoint rootPoint,
                                                 std::uint32_t belowWindow,
                                                 const QSet<std::int32_t>& excludingPIDs)
{
    return provider.selectableWindowAt(rootPoint, belowWindow, excludingPIDs);
}

} // namespace frambolt
