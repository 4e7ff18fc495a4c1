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

// Where an editor window opened while another is open goes: `placed` (from
// editorWindowPlacement) moved so its frame starts `step` points below and right of the
// previous editor's frame `previousFrame`, so both stay in view. Near the available area's edge
// the window is pulled back inside it; where that would cover the previous window's corner
// exactly, or reach `keepClear`, the cascade steps up and left instead, and where neither fits,
// `placed` stays.
QRect cascadedEditorPlacement(const QRect& placed, const QRect& previousFrame, QMargins frame,
                              const QRect& available, const std::optional<QRect>& keepClear,
                              int step = 32);

} // namespace frambolt
