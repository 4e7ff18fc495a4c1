/*
 * Converts cursor kinds to and from their stored text, with one table serving both directions.
 */
#include "core/cursor_kind.h"

#include "core/enum_cases.h"

namespace frambolt {

namespace {

constexpr EnumTextTable<MouseTraceCursorKind, 9> kKindNames{{
    {MouseTraceCursorKind::arrow, "arrow"},
    {MouseTraceCursorKind::iBeam, "iBeam"},
    {MouseTraceCursorKind::pointingHand, "pointingHand"},
    {MouseTraceCursorKind::openHand, "openHand"},
    {MouseTraceCursorKind::closedHand, "closedHand"},
    {MouseTraceCursorKind::crosshair, "crosshair"},
    {MouseTraceCursorKind::dragLink, "dragLink"},
    {MouseTraceCursorKind::dragCopy, "dragCopy"},
    {MouseTraceCursorKind::operationNotAllowed, "operationNotAllowed"},
}};

// Stops the build when the table and allCases differ in content or order, so a kind added to one
// must be added to the other at the same position.
static_assert(enumCasesOf(kKindNames) == MouseTraceCursorKinds::allCases);

} // namespace

QString MouseTraceCursorKinds::rawValue(MouseTraceCursorKind kind)
{
    return enumText(kKindNames, kind);
}

std::optional<MouseTraceCursorKind> MouseTraceCursorKinds::fromRawValue(const QString& raw)
{
    return enumFromText(kKindNames, raw);
}

} // namespace frambolt
