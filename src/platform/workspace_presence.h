#pragma once

class QWindow;

namespace frambolt {

// Asks the window manager to keep a top-level window on every workspace: _NET_WM_DESKTOP
// 0xFFFFFFFF and the _NET_WM_STATE_STICKY state. On a window that is not mapped yet the two
// properties are written for the window manager to read when it maps the window (the
// toolkit keeps states it did not set itself), and the window manager is asked again with the
// EWMH client messages once the event loop runs, after the toolkit's map request; on a mapped
// one the window manager is asked with the client messages. A window manager drops both hints
// when a window is withdrawn, so call it before every showing. Does nothing off X11.
//
// Thread contract: main thread only.
void keepOnEveryWorkspace(QWindow& window);

// Asks the window manager to leave a top-level window out of (or put it back into) the
// taskbar and pager: the _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER states. An
// unmapped window gets the states written for the window manager to read when it maps the
// window; a mapped one gets the EWMH client message, and the property is rewritten as well so
// a session without a window manager still shows the choice. Call it before every showing.
// Does nothing off X11.
//
// Thread contract: main thread only.
void setSkippedByTaskbar(QWindow& window, bool skipped);
// Whether the window's _NET_WM_STATE property holds _NET_WM_STATE_SKIP_TASKBAR.
bool isSkippedByTaskbar(QWindow& window);

} // namespace frambolt
