#pragma once

#include <QProcessEnvironment>

namespace frambolt {

// The kind of desktop session the application runs in, which decides how it captures the
// screen: through the X server, or through the desktop's screen-cast portal.
enum class DesktopSessionKind { x11, wayland };

// Wayland when XDG_SESSION_TYPE says "wayland" or WAYLAND_DISPLAY names a compositor (an X
// client there sees only the other X clients); X11 otherwise.
DesktopSessionKind desktopSessionKind(
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace frambolt
