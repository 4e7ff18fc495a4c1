#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

#include <optional>

namespace frambolt {

// The kind of desktop session the application runs in, which decides how it captures the
// screen: through the X server, or through the desktop's screen-cast portal.
enum class DesktopSessionKind { x11, wayland };

// Wayland when XDG_SESSION_TYPE says "wayland" or WAYLAND_DISPLAY names a compositor (an X
// client there sees only the other X clients); X11 otherwise.
DesktopSessionKind desktopSessionKind(
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// The Qt platform plugin the application asks for before its application object exists: its
// windows are X11 clients everywhere (on a Wayland desktop, of the desktop's XWayland server),
// since hot keys, window stacking and the capture pickers need the X server. Left to Qt on an X11
// session (Qt takes xcb there) or where the user named one (QT_QPA_PLATFORM); without it, Qt on
// a Wayland session first looks for its Wayland plugin, which the application never uses, and
// warns at every start that it is missing.
std::optional<QByteArray> qtPlatformToAskFor(
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace frambolt
