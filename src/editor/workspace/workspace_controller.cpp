/*
 * Turns window-level commands into state writes along three routes: shared panel and chrome flags
 * go through their state writers, the controller's own m_workspace through setWorkspaceValue,
 * which announces the panels when a value differs, and stored settings through the commit port.
 * Toggles read the current value back from the editor's state or settings, so no second copy is
 * kept here. The drawing tool, the selection and timeline scrolling are handed on to other
 * objects. Order matters for the sidebar drag, whose steps do nothing until it is started, and for
 * Escape, which takes one step per press.
 */
#include "editor/workspace/workspace_controller.h"

#include "editor/document/project_document_controller.h"
#include "editor/editor_change_observers.h"
#include "editor/editing_context/timeline_selection.h"
#include "core/main_thread_check.h"

namespace frambolt {

WorkspaceController::WorkspaceController(EditorCommitPort& editor,
                                         EditorStateWriter<PanelState> panels,
                                         EditorStateWriter<ChromeState> chrome,
                                         TimelineViewport& timeline, ActiveToolSelection& tools)
    : m_editor(editor), m_panels(std::move(panels)), m_chrome(std::move(chrome)),
      m_timeline(timeline), m_tools(tools)
{
}

void WorkspaceController::showVersionsPanel()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // togglePanel flips the flag, so calling it for an open panel would close it; with this check
    // a second call changes nothing.
    if (!isPanelOpen(EditorSidePanel::versions))
        togglePanel(EditorSidePanel::versions);
}

bool WorkspaceController::isPanelOpen(EditorSidePanel panel) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorViewState& state = m_editor.state();
    switch (panel) {
    case EditorSidePanel::chat: return state.panels.isProjectChatEnabled;
    case EditorSidePanel::versions: return state.panels.isProjectVersionsEnabled;
    case EditorSidePanel::performance: return state.panels.isEditorPerformanceSettingsEnabled;
    case EditorSidePanel::publish: return state.panels.isProjectPublishEnabled;
    }
    // Reached by a value not listed above. The switch has no default, so a compiler that checks
    // enum switches can point out a panel added later.
    return false;
}

// Flips one flag and leaves the other three alone, so several panels can be open together. The old
// value is read from the editor's state and the new one goes through the writer, so both must
// refer to the same panel state.
void WorkspaceController::togglePanel(EditorSidePanel panel)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    switch (panel) {
    case EditorSidePanel::chat:
        m_panels.write()->isProjectChatEnabled = !editorState().panels.isProjectChatEnabled;
        break;
    case EditorSidePanel::versions:
        m_panels.write()->isProjectVersionsEnabled = !editorState().panels.isProjectVersionsEnabled;
        break;
    case EditorSidePanel::performance:
        m_panels.write()->isEditorPerformanceSettingsEnabled =
            !editorState().panels.isEditorPerformanceSettingsEnabled;
        break;
    case EditorSidePanel::publish:
        m_panels.write()->isProjectPublishEnabled = !editorState().panels.isProjectPublishEnabled;
        break;
    }
}

void WorkspaceController::setMediaGalleryDrawerShown(bool shown)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    m_panels.write()->showMediaGalleryDrawer = shown;
}

void WorkspaceController::setMediaGalleryDropTargeted(bool targeted)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    setWorkspaceValue(m_workspace.isMediaGalleryDropTargeted, targeted);
}

void WorkspaceController::setCodeModeWindowPresented(bool presented)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    m_panels.write()->isCodeModeWindowPresented = presented;
}

void WorkspaceController::setMediaGalleryPreviewShown(bool shown)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    setWorkspaceValue(m_workspace.hasMediaGalleryPreviewItem, shown);
    // Runs after the flag is written, so the follower reads the new visibility. It also runs when
    // the flag kept its value, as when another item is chosen while the sheet is already up.
    if (m_mediaGalleryPreviewFollower)
        m_mediaGalleryPreviewFollower();
}

void WorkspaceController::setMediaGalleryOptimizationShown(bool shown)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    setWorkspaceValue(m_workspace.hasMediaGalleryOptimizationItem, shown);
}

void WorkspaceController::dismissMediaGalleryOptimization()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The guard is here and not in setMediaGalleryOptimizationShown, so calling that with false
    // closes the modal even while media is being optimised.
    if (!m_workspace.isOptimizingMedia)
        setMediaGalleryOptimizationShown(false);
}

void WorkspaceController::setOptimizingMedia(bool optimizing)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    setWorkspaceValue(m_workspace.isOptimizingMedia, optimizing);
}

void WorkspaceController::setHover(HoverArea area, const QString& controlID, bool entered)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    HoverGroup& group = m_workspace.hoverGroup(area);
    // A copy, not a reference, as enter and leave change the group in place. Comparing against it
    // keeps a repeated enter or leave that alters nothing from announcing a hover change.
    const HoverGroup before = group;
    if (entered)
        group.enter(controlID);
    else
        group.leave(controlID);
    if (group != before)
        m_editor.announceChange(EditorChange::hover);
}

void WorkspaceController::setActiveTool(EditorTool tool)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The tool and its drafts are the canvas's.
    m_tools.setActiveTool(tool);
}

void WorkspaceController::toggleLeftSidebarExpanded()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    const bool expanded = !m_editor.settings().isLeftSidebarExpanded();
    m_editor.settings().setLeftSidebarExpanded(expanded);
    // Collapsing the sidebar also closes its layers menu. toggleLeftSidebarLayersMenu counts on
    // this: a flag left true would make its next toggle close the menu instead of opening it.
    if (!expanded)
        m_chrome.write()->isLeftSidebarLayersMenuExpanded = false;
}

void WorkspaceController::toggleLeftSidebarLayersMenu()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    // From a collapsed sidebar one call does both: the sidebar expands, then the menu flag goes
    // from false to true. With the sidebar already expanded only the menu flips.
    if (!m_editor.settings().isLeftSidebarExpanded())
        m_editor.settings().setLeftSidebarExpanded(true);
    m_chrome.write()->isLeftSidebarLayersMenuExpanded =
        !editorState().chrome.isLeftSidebarLayersMenuExpanded;
}

void WorkspaceController::setAnnotationLineWidth(double width)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The selected annotation takes the width in the same step. A text without a size of its
    // own is sized by the line-width watcher once the command ends, for the command's last
    // width, inside this step.
    const std::optional<QUuid> selected = m_editor.state().selection.selectedAnnotationID;
    m_editor.commitLook([&](EditorLookEdit& edit) {
        // Set before the early returns, so the inspector's width changes even when no annotation
        // is selected.
        edit.inspector().annotationLineWidth = width;
        if (!selected)
            return;
        // The selected id may match no annotation. Looking in the live list first avoids asking
        // the edit for its list without need, and the unchecked dereference below relies on the
        // edit's list holding the same ids.
        const auto& live = m_editor.state().annotations;
        if (std::ranges::find(live, *selected, &EditorAnnotation::id) == live.end())
            return;
        auto& list = edit.annotations();
        std::ranges::find(list, *selected, &EditorAnnotation::id)->lineWidth = width;
    });
}

void WorkspaceController::setRightSidebarWidth(double width)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    setWorkspaceValue(m_workspace.rightSidebarWidth, width);
}

void WorkspaceController::setResizingRightSidebar(bool resizing)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    // The start width is taken only when a drag begins. If the drag began at 300 and the width is
    // now 340, another call with true keeps 300; taking 340 would count the travel so far twice.
    if (resizing && !m_workspace.isResizingRightSidebar)
        setWorkspaceValue(m_workspace.rightSidebarResizeStartWidth, m_workspace.rightSidebarWidth);
    setWorkspaceValue(m_workspace.isResizingRightSidebar, resizing);
}

void WorkspaceController::resizeRightSidebar(double translationX)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A step that arrives before the drag starts or after it ends is dropped, since the remembered
    // start width would belong to no drag or to an earlier one.
    if (!m_workspace.isResizingRightSidebar)
        return;
    EditorChangeScope scope(m_editor);
    // Computed from the start width and the whole travel, not from the current width, so steps do
    // not add up: travels of 10 and then 25 give the result for 25, not for 35.
    setWorkspaceValue(
        m_workspace.rightSidebarWidth,
        rightSidebarResizedWidth(m_workspace.rightSidebarResizeStartWidth, translationX));
}

void WorkspaceController::setTimelineBarHeight(double height)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    setWorkspaceValue(m_workspace.timelineBarHeight, height);
}

void WorkspaceController::setResizingTimelineBar(bool resizing)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    setWorkspaceValue(m_workspace.isResizingTimelineBar, resizing);
}

void WorkspaceController::setShowExportOptions(bool shown)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    m_panels.write()->showExportOptions = shown;
}

void WorkspaceController::changeStoredSettings(const std::function<void(EditorSettings&)>& change)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    // Runs at once, inside the scope, so the callback may capture the caller's locals by
    // reference. It must not be empty: calling an empty std::function throws.
    change(m_editor.settings());
}

void WorkspaceController::setEditorWindowNumber(std::optional<int> number)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    m_chrome.write()->editorWindowNumber = number;
}

// Each press takes the first step that applies and returns. With the title being edited and the
// preview open, the first press cancels the title edit and leaves both the preview and the
// selection as they are.
void WorkspaceController::handleEscape()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    if (m_editor.document().titleField().isEditing) {
        m_editor.document().cancelProjectTitleEditing();
        return;
    }
    if (m_workspace.hasMediaGalleryPreviewItem) {
        setMediaGalleryPreviewShown(false);
        return;
    }
    frambolt::deselectAllEditorElements(m_editor.timelineContext());
}

void WorkspaceController::selectLayer(const QUuid& screenClipID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    m_editor.selectTimelineClip(EditorTimelineSelectionTarget(selection::Screen{screenClipID}),
                                true);
    m_timeline.scrollTimelineToScreenClip(screenClipID);
}

EditorBinding<double> WorkspaceController::mediaGalleryPreviewScrubberBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Asks the hook at each use instead of storing a length, so a binding made before the player
    // sets the hook, or kept after it is cleared, still works; without a hook the length is 0.
    const auto duration = [this] {
        return m_mediaGalleryPreviewResolvedDuration ? m_mediaGalleryPreviewResolvedDuration()
                                                     : 0.0;
    };
    // Both functions capture this, so the binding must not be used after the controller is gone.
    // The transport is not written through setWorkspaceValue, so the setter has to announce the
    // change itself.
    return {[this, duration] {
                return mediaGalleryPreviewScrubberValue(m_mediaGalleryPreviewTransport, duration());
            },
            [this, duration](double value) {
                EditorChangeScope scope(m_editor);
                setMediaGalleryPreviewScrubberValue(m_mediaGalleryPreviewTransport, duration(),
                                                    value);
                m_editor.announceStateChanged();
            }};
}

void WorkspaceController::setMediaGalleryPreviewResolvedDuration(std::function<double()> duration)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_mediaGalleryPreviewResolvedDuration = std::move(duration);
}

EditorBinding<ScreenLayerInspectorTab> WorkspaceController::selectedScreenInspectorTabBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The tab is stored as a raw value and converted on every read, so a change made elsewhere in
    // the settings shows through the same binding. This binding too must not outlive the
    // controller.
    return {[this] {
                return screenInspectorTabFromRawValue(
                    m_editor.settings().selectedScreenInspectorTabRawValue());
            },
            [this](ScreenLayerInspectorTab tab) {
                EditorChangeScope scope(m_editor);
                m_editor.settings().setSelectedScreenInspectorTabRawValue(rawValue(tab));
                m_editor.announceStateChanged();
            }};
}

void WorkspaceController::closeForExportIsolation()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    dismissMediaGalleryPreview();
    // Leaves the modal up while an optimisation runs; the steps after it are carried out either
    // way.
    dismissMediaGalleryOptimization();
    setCodeModeWindowPresented(false);
    setMediaGalleryDrawerShown(false);
    setWorkspaceValue(m_workspace.isMediaGalleryDropTargeted, false);
    // Clears each group whole, as there is no single control to send a leave for. Groups that are
    // already empty are skipped, so if only leftTool is hovered one hover change is announced.
    for (const HoverArea area : {HoverArea::topBar, HoverArea::leftTool, HoverArea::publish}) {
        HoverGroup& group = m_workspace.hoverGroup(area);
        if (group != HoverGroup{}) {
            group = {};
            m_editor.announceChange(EditorChange::hover);
        }
    }
    setWorkspaceValue(m_workspace.isResizingTimelineBar, false);
    // Ends the drag at its current width: resizeRightSidebar ignores further steps until
    // setResizingRightSidebar(true) takes a new start width.
    setWorkspaceValue(m_workspace.isResizingRightSidebar, false);
}

} // namespace frambolt
