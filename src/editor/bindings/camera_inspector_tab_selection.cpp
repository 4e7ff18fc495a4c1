/*
 * Switches the camera pane's tab: a tab already shown returns before a change scope opens, and any
 * other is written inside one.
 */
#include "editor/bindings/camera_inspector_tab_selection.h"

#include "editor/editor_commit_port.h"

namespace frambolt {

void selectCameraInspectorTab(EditorCommitPort& editor, EditorStateWriter<InspectorTabState>& tabs,
                              CameraLayerInspectorTab tab)
{
    if (tabs.read().selectedCameraInspectorTab == tab)
        return;
    const EditorChangeScope scope(editor);
    tabs.write()->selectedCameraInspectorTab = tab;
}

} // namespace frambolt
