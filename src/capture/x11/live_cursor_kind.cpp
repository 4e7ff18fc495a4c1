/*
 * Tells which cursor kind a live X cursor shows by trying one clue after another: its name, then
 * the signature of its picture, then its size and hotspot. The functions keep no state between
 * calls; their tables are constant. A caller builds the signature table once from the display's
 * standard cursors and passes it to later lookups, so those pictures need not be signed again for
 * each question.
 */
#include "capture/x11/live_cursor_kind.h"

#include <cmath>

namespace frambolt::LiveCursorKind {

// The match is exact and case-sensitive: "xterm" gives iBeam, "XTerm" gives nothing. No name
// stands twice in the table, so the order of its rows does not matter.
std::optional<MouseTraceCursorKind> kindForCursorName(const QString& name)
{
    using K = MouseTraceCursorKind;
    // Cursor names of the X core cursor font and of the freedesktop cursor themes.
    static const struct {
        const char* name;
        K kind;
    } kTable[] = {
        {"left_ptr", K::arrow},
        {"default", K::arrow},
        {"arrow", K::arrow},
        {"top_left_arrow", K::arrow},
        {"left_arrow", K::arrow},
        {"xterm", K::iBeam},
        {"text", K::iBeam},
        {"ibeam", K::iBeam},
        {"vertical-text", K::iBeam},
        {"hand2", K::pointingHand},
        {"hand1", K::pointingHand},
        {"hand", K::pointingHand},
        {"pointer", K::pointingHand},
        {"pointing_hand", K::pointingHand},
        {"openhand", K::openHand},
        {"grab", K::openHand},
        {"closedhand", K::closedHand},
        {"grabbing", K::closedHand},
        {"dnd-move", K::closedHand},
        {"crosshair", K::crosshair},
        {"cross", K::crosshair},
        {"tcross", K::crosshair},
        {"cross_reverse", K::crosshair},
        {"alias", K::dragLink},
        {"link", K::dragLink},
        {"dnd-link", K::dragLink},
        {"copy", K::dragCopy},
        {"dnd-copy", K::dragCopy},
        {"not-allowed", K::operationNotAllowed},
        {"no-drop", K::operationNotAllowed},
        {"forbidden", K::operationNotAllowed},
        {"crossed_circle", K::operationNotAllowed},
        {"circle", K::operationNotAllowed},
        {"dnd-no-drop", K::operationNotAllowed},
    };
    for (const auto& entry : kTable) {
        if (name == QLatin1String(entry.name))
            return entry.kind;
    }
    return std::nullopt;
}

MouseTraceCursorKind fallbackCursorKind(const LiveCursorImage& cursor)
{
    using K = MouseTraceCursorKind;
    static const struct {
        double width, height, hotX, hotY;
        K kind;
    } kTable[] = {
        {32, 32, 13, 8, K::pointingHand}, {32, 32, 16, 17, K::openHand},
        {24, 24, 11, 11, K::crosshair},   {16, 21, 11, 3, K::dragLink},
        {28, 40, 5, 5, K::dragCopy},
    };
    // Image sizes and hotspots are whole numbers, as are the table's, so half a pixel of tolerance
    // amounts to equality: 32 fits 32, 33 does not.
    const auto near = [](double value, double target) { return std::abs(value - target) <= 0.5; };
    for (const auto& row : kTable) {
        if (near(cursor.image.width(), row.width) && near(cursor.image.height(), row.height) &&
            near(cursor.hotspot.x(), row.hotX) && near(cursor.hotspot.y(), row.hotY))
            return row.kind;
    }
    return K::arrow;
}

SignatureTable signatureTable(const std::vector<StandardCursorPicture>& standardCursors)
{
    SignatureTable table;
    // The kinds drive the outer loop, so a signature shared by two kinds ends up with the later
    // kind whatever the order of the pictures; insert_or_assign overwrites where insert would keep
    // the first.
    for (MouseTraceCursorKind kind : MouseTraceCursorKinds::allCases) {
        for (const StandardCursorPicture& picture : standardCursors) {
            if (picture.kind != kind)
                continue;
            if (const auto signature = CursorSignatures::signature(picture.image, picture.hotspot))
                table.insert_or_assign(*signature, kind);
        }
    }
    return table;
}

MouseTraceCursorKind kindOf(const std::optional<LiveCursorImage>& cursor,
                            const SignatureTable& standardCursors)
{
    if (!cursor)
        return MouseTraceCursorKind::arrow;
    if (const auto named = kindForCursorName(cursor->name))
        return *named;
    // There is no accessibility hit test to ask here: a cursor without a signature is an arrow.
    const auto signature = CursorSignatures::signature(cursor->image, cursor->hotspot);
    // This return comes before the size table, so a cursor that cannot be signed is an arrow even
    // if its size and hotspot would fit a row there.
    if (!signature)
        return MouseTraceCursorKind::arrow;
    if (const auto known = standardCursors.find(*signature); known != standardCursors.end())
        return known->second;
    if (const auto inferred = CursorSignatures::inferredCursorKind(*signature))
        return *inferred;
    return fallbackCursorKind(*cursor);
}

} // namespace frambolt::LiveCursorKind
