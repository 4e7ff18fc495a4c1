#pragma once

// What the capture windows that float above the others (the recording bar, its camera bubble,
// the stop strip and HUD, the pickers, the capture card) do so that they take the clicks
// where they are drawn.
//
// Thread contract: main thread only.

#include <Qt>

class QWidget;

namespace frambolt {

// The window flags of a floating capture window: `flags` and, on a Wayland desktop (where the
// window is on the compositor's XWayland), the override-redirect hint. The compositor ignores
// a managed X11 window's request to be restacked, so only an override-redirect window can
// stay above a raised X11 window in X's stacking, which is where XWayland delivers a click.
Qt::WindowFlags floatingWindowFlags(Qt::WindowFlags flags);

// Keeps the shown `window` (a top-level widget) above every other window in the X stacking,
// in the order the floating windows were shown (see platform/floating_window_stack.h). Call it
// from the showEvent, or after show().
void keepFloatingAbove(QWidget& window);

} // namespace frambolt
