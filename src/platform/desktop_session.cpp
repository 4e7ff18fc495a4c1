/*
 * Derives both the session kind and the Qt platform request from the environment passed in, the
 * second by way of the first.
 */
#include "platform/desktop_session.h"

namespace frambolt {

DesktopSessionKind desktopSessionKind(const QProcessEnvironment& environment)
{
    // Either sign is enough: a non-empty WAYLAND_DISPLAY decides for Wayland even when
    // XDG_SESSION_TYPE says x11.
    if (environment.value(QStringLiteral("XDG_SESSION_TYPE"))
                .compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0 ||
        !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return DesktopSessionKind::wayland;
    return DesktopSessionKind::x11;
}

std::optional<QByteArray> qtPlatformToAskFor(const QProcessEnvironment& environment)
{
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty() ||
        desktopSessionKind(environment) != DesktopSessionKind::wayland)
        return std::nullopt;
    return QByteArrayLiteral("xcb");
}

} // namespace frambolt
