#pragma once

// What the recording bar and the camera bubble do at each showing to stay on every workspace.
//
// Thread contract: main thread only.

class QWidget;

namespace frambolt {

// Asks the window manager to keep `window` (a top-level widget being shown) on every workspace,
// and shows it as a normal window when the toolkit holds it minimized: a window manager marks a
// window iconic while it lies on another workspace (openbox does, when a busy one kept the bar
// on one workspace for a moment), the toolkit keeps that state through a hiding, and the next
// showing would map the window iconified, on no workspace at all. Call it from the showEvent.
void keepShownOnEveryWorkspace(QWidget& window);

} // namespace frambolt
