#pragma once

// The system cursor shapes a mouse trace distinguishes and that the application has pictures
// for; raw values are the case names.

#include <QString>

#include <array>
#include <optional>

namespace frambolt {

enum class MouseTraceCursorKind {
    arrow,
    iBeam,
    pointingHand,
    openHand,
    closedHand,
    crosshair,
    dragLink,
    dragCopy,
    operationNotAllowed,
};

namespace MouseTraceCursorKinds {
inline constexpr std::array<MouseTraceCursorKind, 9> allCases = {
    MouseTraceCursorKind::arrow,
    MouseTraceCursorKind::iBeam,
    MouseTraceCursorKind::pointingHand,
    MouseTraceCursorKind::openHand,
    MouseTraceCursorKind::closedHand,
    MouseTraceCursorKind::crosshair,
    MouseTraceCursorKind::dragLink,
    MouseTraceCursorKind::dragCopy,
    MouseTraceCursorKind::operationNotAllowed};
QString rawValue(MouseTraceCursorKind kind);
// Exact, case-sensitive match; any other text gives no kind.
std::optional<MouseTraceCursorKind> fromRawValue(const QString& raw);
} // namespace MouseTraceCursorKinds

} // namespace frambolt
