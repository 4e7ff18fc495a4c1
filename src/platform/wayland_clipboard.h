#pragma once

// A picture offered to a Wayland desktop's clipboard (its selection), where the desktop's own
// applications paste from: an X11 client's clipboard reaches them only when the desktop's
// XWayland bridge forwards it, which it need not do. wl-copy (Debian's wl-clipboard) serves the
// selection from a process of its own that lives until another selection replaces it; wl-paste
// reads back what the desktop then offers.
//
// Thread contract: blocking (two short child processes); any thread.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <expected>

namespace frambolt {

// Offers `png` (a PNG file's bytes) as the selection of the desktop that `environment`'s
// WAYLAND_DISPLAY names (a socket in its XDG_RUNTIME_DIR, or a path), then reads it back;
// succeeds only when the desktop offers exactly these bytes as image/png. The error is a
// sentence for the log.
std::expected<void, QString> offerPngToWaylandClipboard(
    const QByteArray& png,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace frambolt
