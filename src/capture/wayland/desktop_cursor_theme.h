#pragma once

// The pointer shapes of the desktop's cursor theme, which a Wayland desktop draws its pointer
// from and sends as the stream's cursor bitmap (the theme desktop_cursor_theme_name.h finds; the
// "default" theme and those it inherits when none is named, in the folders XCURSOR_PATH or the
// usual icon folders hold), at the size of the bitmap. With them a bitmap is told apart as the
// X server's cursors are by their standard names.

#include "capture/x11/live_cursor_kind.h"
#include "core/cursor_signature.h"

#include <QString>

#include <utility>
#include <vector>

namespace frambolt {

// The signatures of the pictures of `theme` (empty: the default theme) behind the standard
// cursor names of each kind, drawn at `pixelSize` (the nearest size the theme has). Empty when
// no theme has them. Reads files: a few milliseconds. Any thread.
std::vector<std::pair<CursorSignature, MouseTraceCursorKind>>
desktopCursorThemeSignatures(int pixelSize, const QString& theme);

// The kind of a bitmap the desktop sent: the theme picture of its size and hotspot with its
// pixels, or else with its silhouette (a desktop may send the pixels premultiplied or not),
// then as an unnamed X cursor is told (the application's pictures, then size and hotspot).
// Pure; any thread.
MouseTraceCursorKind
desktopCursorKind(const LiveCursorImage& cursor,
                  const std::vector<std::pair<CursorSignature, MouseTraceCursorKind>>& theme);

} // namespace frambolt
