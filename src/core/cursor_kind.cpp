#include "core/cursor_kind.h"

namespace frambolt {

QString MouseTraceCursorKinds::rawValue(MouseTraceCursorKind kind)
{
    switch (kind) {
    case MouseTraceCursorKind::arrow:
        return QStringLiteral("arrow");
    case MouseTraceCursorKind::iBeam:
        return QStringLiteral("iBeam");
    case MouseTraceCursorKind::pointingHand:
        return QStringLiteral("pointingHand");
    case MouseTraceCursorKind::openHand:
        return QStringLiteral("openHand");
    case MouseTraceCursorKind::closedHand:
        return QStringLiteral("closedHand");
    case MouseTraceCursorKind::crosshair:
        return QStringLiteral("crosshair");
    case MouseTraceCursorKind::dragLink:
        return QStringLiteral("dragLink");
    case MouseTraceCursorKind::dragCopy:
        return QStringLiteral("dragCopy");
    case MouseTraceCursorKind::operationNotAllowed:
        return QStringLiteral("operationNotAllowed");
    }
    return {};
}

std::optional<MouseTraceCursorKind> MouseTraceCursorKinds::fromRawValue(const QString& raw)
{
    for (MouseTraceCursorKind kind : allCases) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

} // namespace frambolt
