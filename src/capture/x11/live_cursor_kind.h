#pragma once

// Which of the cursor shapes an X cursor is. Themed cursors carry a name ("xterm", "hand2",
// "text", "pointer", …) that the X server reports with the picture (XFixes); a cursor without
// a known name is told by its picture: compared with the display's own standard cursors, then
// with the application's cursor pictures drawn at its size; then by its size and hotspot
// alone, with the arrow as the last resort.

#include "core/cursor_kind.h"
#include "core/cursor_signature.h"

#include <QImage>
#include <QPoint>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace frambolt {

// The live cursor as the X server reports it: its picture, hotspot (pixels from the top-left)
// and name (empty for an unnamed cursor). X cursors have one pixel per point.
struct LiveCursorImage {
    QImage image; // premultiplied ARGB
    QPoint hotspot;
    QString name;
};

// One of the display's own cursors behind a standard cursor name, as the server would show it.
struct StandardCursorPicture {
    MouseTraceCursorKind kind = MouseTraceCursorKind::arrow;
    QImage image; // premultiplied ARGB
    QPoint hotspot;
};

// Pure functions; any thread.
namespace LiveCursorKind {

using SignatureTable = std::map<CursorSignature, MouseTraceCursorKind>;

std::optional<MouseTraceCursorKind> kindForCursorName(const QString& name);
// Size and hotspot table; arrow when nothing fits.
MouseTraceCursorKind fallbackCursorKind(const LiveCursorImage& cursor);
// The signatures of the standard cursors; of two kinds with one signature the later kind in
// the order of the kinds wins.
SignatureTable signatureTable(const std::vector<StandardCursorPicture>& standardCursors);
// By name, then by picture (`standardCursors`, then the application's pictures), then by size
// and hotspot; arrow without a cursor or without anything to tell it by.
MouseTraceCursorKind kindOf(const std::optional<LiveCursorImage>& cursor,
                            const SignatureTable& standardCursors = {});

} // namespace LiveCursorKind

} // namespace frambolt
