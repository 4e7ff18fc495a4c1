#pragma once

#include <QPoint>
#include <QRect>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The window picker's hit test: which window under the pointer may be picked.
namespace frambolt {

// One top-level window as the hit test reads it.
struct StackedWindow {
    std::uint32_t id = 0;
    std::int32_t pid = 0; // 0 when unknown
    int layer = 0;        // 0: an ordinary application window (normal, dialog, utility)
    QString ownerName;    // "Window Server" for the root, desktop and dock windows
    double alpha = 1;     // 0 (invisible) to 1 (opaque)
    QRect bounds;         // root space (y down), frame included

    bool operator==(const StackedWindow&) const = default;
};

// Owner name of the windows that belong to the desktop rather than an application.
QString windowServerOwnerName();

// The windows of the display, front to back.
//
// Thread contract: the thread that owns the provider.
class WindowStackProvider {
public:
    virtual ~WindowStackProvider() = default;
    // The viewable top-level windows whose bounds contain `rootPoint`, frontmost first,
    // described in one snapshot (one call per pointer move).
    virtual std::vector<StackedWindow> windowsAt(QPoint rootPoint) = 0;

    // The first selectable window at the point below `belowWindow` (from the front when it is
    // not listed). The default walks windowsAt(); a provider that can describe windows one
    // at a time stops at the first that qualifies.
    virtual std::optional<struct SelectableWindow>
    selectableWindowAt(QPoint rootPoint, std::uint32_t belowWindow,
                       const QSet<std::int32_t>& excludingPIDs);
};

struct SelectableWindow {
    std::uint32_t id = 0;
    QRect bounds; // root space
    bool operator==(const SelectableWindow&) const = default;
};

// Whether the hit test may offer the window: not owned by an excluded process, layer 0,
// alpha above 0.01 and not a desktop window.
bool isSelectable(const StackedWindow& window, const QSet<std::int32_t>& excludingPIDs);

// Walks `windowsAtPoint` (front to back) from the window below `belowWindow` (from the front
// when it is not listed) to the first selectable one.
std::optional<SelectableWindow> selectableWindow(std::span<const StackedWindow> windowsAtPoint,
                                                 std::uint32_t belowWindow,
                                                 const QSet<std::int32_t>& excludingPIDs);

// The same against a provider, at a root point.
std::optional<SelectableWindow> selectableWindow(WindowStackProvider& provider, QPoint rootPoint,
                                                 std::uint32_t belowWindow,
                                                 const QSet<std::int32_t>& excludingPIDs);

} // namespace frambolt
