#pragma once

#include "capture/x11/window_stack.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <memory>

// The window stack of an X server read through EWMH: _NET_CLIENT_LIST_STACKING when a window
// manager keeps one, else the root's children in stacking order. Layer 0 holds the normal,
// dialog and utility windows (and windows without a type) that are not kept above; override-
// redirect windows (menus, tooltips, our own overlays) lie above it. Root, desktop and dock
// windows are the "Window Server"'s. Alpha is _NET_WM_WINDOW_OPACITY; bounds include the
// frame the window manager draws (_NET_FRAME_EXTENTS).
namespace frambolt {

class X11WindowStack : public WindowStackProvider {
public:
    // Connects to `displayName` (DISPLAY when empty).
    static std::expected<std::unique_ptr<X11WindowStack>, QString>
    open(const QByteArray& displayName = {});
    ~X11WindowStack() override;

    // The stack is read once (the stack, the geometry of every window, the properties of the
    // windows under a point: three pipelined round trips) and kept until the server reports a
    // change; while nothing changes, a call costs one round trip that catches up with the
    // server, so a change made by any client before the call is always seen.
    std::vector<StackedWindow> windowsAt(QPoint rootPoint) override;
    // Describes the windows under the point front to back, first one, then the rest, and
    // stops at the first that qualifies.
    std::optional<SelectableWindow>
    selectableWindowAt(QPoint rootPoint, std::uint32_t belowWindow,
                       const QSet<std::int32_t>& excludingPIDs) override;

    // Every viewable window front to back with its bounds only (properties left default).
    std::vector<StackedWindow> stackFrontToBack();

    // Whether a compositing manager owns _NET_WM_CM_S<screen> (translucent windows then blend).
    bool hasCompositingManager();

private:
    struct Impl;
    explicit X11WindowStack(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace frambolt
