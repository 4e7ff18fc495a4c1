#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include <optional>

namespace frambolt {

// Where a new editor window goes (its client area, without the window manager's frame):
// inside the screen's available area (what panels and docks leave), clear of `keepClear`
// (the always-on-top recording bar) by `gap` points, centred in the largest free band beside
// it, and shrunk to fit, though not below `minimum`. Where no band beside `keepClear` holds
// the minimum size, the window uses the whole available area. `frame` is the room the window
// manager's frame takes around the client area.
QRect editorWindowPlacement(QSize wanted, QSize minimum, const QRect& available,
                            const std::optional<QRect>& keepClear, QMargins frame = {},
                            int gap = 8);

} // namespace frambolt
