// The panes of the editor window, one line per pane.

#include "editor/shell/frambolt_editor_view.h"
#include "editor/ui/assistant/assistant_pane.h"
#include "editor/ui/editor_pane_registry.h"
#include "editor/ui/editor_performance_pane.h"
#include "editor/ui/editor_tool_rail.h"
#include "editor/ui/shell/editor_top_bar.h"
#include "editor/ui/export/export_progress_screen.h"
#include "editor/ui/gallery/media_gallery_drawer.h"
#include "editor/ui/gallery/media_optimization_sheet.h"
#include "editor/ui/gallery/media_preview_sheet.h"
#include "editor/ui/inspector/inspector_panel.h"
#include "editor/ui/preview/live_preview_stage_widget.h"
#include "editor/ui/publish/cover/publish_cover_pane.h"
#include "editor/ui/publish/project_publish_pane.h"
#include "editor/ui/timeline/timeline_bar.h"
#include "editor/ui/versions/versions_panel.h"

namespace frambolt {

// Builds the table from workspace slot to pane factory and returns it by value. Each slot is
// registered once, with a lambda that captures nothing and takes everything it needs from the
// context it is called with, so the registry holds no reference to an editor. Adding entries here
// constructs no widget; a pane comes into being when its factory is called. The factories pass no
// parent, so whoever calls one has to give the new widget an owner.
EditorPaneRegistry standardEditorPanes()
{
    EditorPaneRegistry r;
    r.add(WorkspaceSlot::topBar, [](EditorPaneContext& c) { return new EditorTopBar(c.editor); });
    r.add(WorkspaceSlot::toolRail, [](EditorPaneContext& c) {
        return new EditorToolRail(c.editor, c.editor.controllers().workspace());
    });
    // The canvas and the inspector are the two panes that also take the background pictures and
    // the HTML snapshots from the context; the others live on the editor and its controllers.
    r.add(WorkspaceSlot::canvas, [](EditorPaneContext& c) {
        return new LivePreviewStageWidget(c.editor, c.backgroundPictures, nullptr, c.htmlSnapshots);
    });
    r.add(WorkspaceSlot::inspector, [](EditorPaneContext& c) {
        auto* panel = new InspectorPanel(c.editor, c.editor.controllers(), standardInspectorPanes(),
                                         c.backgroundPictures);
        // The snapshots go in through a setter after construction, so the panel has to be held in
        // a variable and completed before it is returned.
        panel->setHTMLSnapshots(c.htmlSnapshots);
        return panel;
    });
    r.add(WorkspaceSlot::performancePanel, [](EditorPaneContext& c) {
        return new EditorPerformancePane(c.editor, c.editor.controllers().workspace());
    });
    r.add(WorkspaceSlot::exportProgress, [](EditorPaneContext& c) {
        return new ExportProgressScreen(c.editor, c.editor.controllers().exports());
    });
    r.add(WorkspaceSlot::timelineBar, [](EditorPaneContext& c) {
        // The reference only shortens the argument list; it is local to the call, and the bar is
        // handed the individual controllers.
        EditorControllers& controllers = c.editor.controllers();
        return new TimelineBar(c.editor, controllers.timeline(), controllers.workspace(),
                               controllers.preview(), controllers.recording(),
                               controllers.undoRedo());
    });
    r.add(WorkspaceSlot::mediaGalleryDrawer, [](EditorPaneContext& c) {
        return new MediaGalleryDrawer(c.editor, c.editor.controllers().imports(),
                                      c.editor.controllers().workspace());
    });
    r.add(WorkspaceSlot::mediaGalleryPreview, [](EditorPaneContext& c) {
        return new MediaPreviewSheet(c.editor, c.editor.controllers().mediaGalleryPreview(),
                                     c.editor.controllers().imports(),
                                     c.editor.controllers().timeline(),
                                     c.editor.controllers().workspace());
    });
    r.add(WorkspaceSlot::mediaGalleryOptimization, [](EditorPaneContext& c) {
        return new MediaOptimizationSheet(c.editor, c.editor.controllers().mediaGalleryPreview(),
                                          c.editor.controllers().imports(),
                                          c.editor.controllers().workspace());
    });
    r.add(WorkspaceSlot::versionsPanel, [](EditorPaneContext& c) {
        return new VersionsPanel(c.editor, c.editor.controllers().versions());
    });
    r.add(WorkspaceSlot::publishPanel, [](EditorPaneContext& c) {
        EditorControllers& controllers = c.editor.controllers();
        // The last argument is itself a factory: the publish pane receives a way to make the cover
        // pane instead of a finished one, and supplies the parent when it calls it. The written
        // return type QWidget* is needed for the signature, since the lambda would otherwise
        // return a PublishCoverPane*.
        return new ProjectPublishPane(c.editor, controllers.publish(), controllers.publishCover(),
                                      controllers.workspace(), controllers.imports(),
                                      [](const EditorReadPort& reads, PublishCoverController& cover,
                                         WorkspaceController& workspace, ImportController& imports,
                                         QWidget* parent) -> QWidget* {
                                          return new PublishCoverPane(reads, cover, workspace,
                                                                      imports, parent);
                                      });
    });
    r.add(WorkspaceSlot::chatPanel, [](EditorPaneContext& c) {
        return new AssistantPane(c.editor, c.editor.controllers().assistant(),
                                 c.editor.controllers().workspace());
    });
    return r;
}

} // namespace frambolt
