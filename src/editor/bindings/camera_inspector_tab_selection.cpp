#include "editor/bindings/camera_inspector_tab_selection.h"

#include "editor/editor_commit_port.h"

namespace frambolt {

void selectCameraInspectorTab(EditorCommitPort& editor, CameraLayerInspectorTab tab)
{
    if (editor.state().inspectorTabs.selectedCameraInspectorTab == tab)
        return;
    const EditorChangeScope scope(editor);
    editor.workingState().inspectorTabs.selectedCameraInspectorTab = tab;
    editor.announceStateChanged();
}

} // namespace frambolt
