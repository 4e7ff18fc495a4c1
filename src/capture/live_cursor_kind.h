#pragma once

// Which of the cursor shapes an X cursor is: by its name when it has one (themed cursors are
// named: "xterm", "hand2", "text", "pointer", …), else by its size and hotspot; arrow as the
// last resort. The X server reports the name with the picture (XFixes).

#include "project/mouse_trace_file.h"

#include <QImage>
#include <QPoint>
#include <QString>

#include <optional>

namespace frambolt {

// The live cursor as the X server reports it: its picture, hotspot (pixels from the top-left)
// and name (empty for an unnamed cursor).
struct LiveCursorImage {
    QImage image; // premultiplied ARGB
    QPoint hotspot;
    QString name;
};

// Pure functions; any thread.
namespace LiveCursorKind {

std::optional<MouseTraceCursorKind> kindForCursorName(const QString& name);
// Size and hotspot table; arrow when nothing fits.
MouseTraceCursorKind fallbackCursorKind(const LiveCursorImage& cursor);
// By name, then by size and hotspot; arrow without a cursor.
MouseTraceCursorKind kindOf(const std::optional<LiveCursorImage>& cursor);

} // namespace LiveCursorKind

} // namespace frambolt
