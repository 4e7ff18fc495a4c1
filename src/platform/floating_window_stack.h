#pragma once

class QWindow;

namespace frambolt {

// Keeps a window that floats above the others (the recording bar, the stop strip, a picker, the
// capture card, a toast) above every other top-level window of the X server, the toolkit's
// own included, for as long as it lives: whenever another window is mapped or restacked, the
// kept windows are restacked above it.
//
// On an XWayland server this is what makes a click land where the compositor draws: the
// compositor draws its unmanaged (override-redirect) windows above all it manages, in the
// order they were mapped, while the X server delivers a click to the window that X's own
// stacking puts under the pointer, where a raised or focused X11 window lies above ours. So
// the kept windows are stacked in the order they were last mapped, the latest on top, as
// that compositor draws them. Managed kept windows are restacked through the window manager,
// which may refuse (sway does): on XWayland, keep only override-redirect windows.
//
// Call it whenever the window is shown (once it has a native window); it is kept until it is
// destroyed. Does nothing off X11.
//
// Thread contract: main thread only.
void keepAboveOtherWindows(QWindow& window);

} // namespace frambolt
