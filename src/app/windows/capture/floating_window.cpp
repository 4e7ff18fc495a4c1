/*
 * Chooses window flags by session kind and raises shown windows through the platform's stacking
 * code.
 */
#include "app/windows/capture/floating_window.h"

#include "platform/desktop_session.h"
#include "platform/floating_window_stack.h"

#include <QWidget>
#include <QWindow>

namespace frambolt {

Qt::WindowFlags floatingWindowFlags(Qt::WindowFlags flags)
{
    if (desktopSessionKind() == DesktopSessionKind::wayland)
        flags |= Qt::X11BypassWindowManagerHint;
    return flags;
}

void keepFloatingAbove(QWidget& window)
{
    // The handle is null until the native window exists; then nothing happens.
    if (QWindow* handle = window.windowHandle())
        keepAboveOtherWindows(*handle);
}

} // namespace frambolt
