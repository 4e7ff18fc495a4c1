/*
 * Builds the inspector's binding groups around one shared BindingCommits and forwards the tab
 * choice.
 */
#include "editor/bindings/inspector_bindings_controller.h"

#include "editor/bindings/camera_inspector_tab_selection.h"
#include "core/main_thread_check.h"

namespace frambolt {

// Members are built in the order the header declares them, not the order listed here. m_commits
// must stay ahead of the groups that take it, and m_camera ahead of m_animation, which receives
// it.
InspectorBindingsController::InspectorBindingsController(EditorCommitPort& editor,
                                                         BindingCommits::Writers writers)
    : m_editor(editor), m_commits(editor, std::move(writers)), m_typography(m_commits),
      m_colours(m_commits), m_camera(m_commits), m_animation(m_commits, m_camera),
      m_shapes(m_commits), m_zoom(m_commits), m_clipSpeed(m_commits)
{
}

void InspectorBindingsController::selectCameraInspectorTab(CameraLayerInspectorTab tab)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The namespace is spelled out because the member of the same name hides the free function
    // here.
    frambolt::selectCameraInspectorTab(m_editor, m_commits.inspectorTabs(), tab);
}

} // namespace frambolt
