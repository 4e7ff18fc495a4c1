#pragma once

// The camera pane's shown tab (Layout or Audio), stored in the editor's state: choosing it is
// no undo step and no save.
//
// Thread contract: main thread only.

#include "editor/editor_state_writer.h"
#include "editor/model/bindings/inspector_tab_state.h"
#include "render/editor_options.h"

namespace frambolt {

class EditorCommitPort;

// Nothing when the tab shows already.
void selectCameraInspectorTab(EditorCommitPort& editor, EditorStateWriter<InspectorTabState>& tabs,
                              CameraLayerInspectorTab tab);

} // namespace frambolt
