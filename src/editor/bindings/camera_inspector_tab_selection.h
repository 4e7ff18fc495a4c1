#pragma once

// The camera pane's shown tab (Layout or Audio), stored in the editor's state: choosing it is
// no undo step and no save.
//
// Thread contract: main thread only.

#include "render/editor_options.h"

namespace frambolt {

class EditorCommitPort;

// Nothing when the tab shows already.
void selectCameraInspectorTab(EditorCommitPort& editor, CameraLayerInspectorTab tab);

} // namespace frambolt
