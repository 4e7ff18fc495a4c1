#pragma once

// The window-level chrome of one editor: the side panels and sheets over the workspace, pane
// sizes and their resize drags, the hover groups, the active drawing tool, the focus of the
// editor's own text inputs (its WorkspaceFocus), the media library preview's scrubber and the
// stored chrome settings. It owns the workspace state; the change observers read it (panels,
// hover).
//
// Each command runs in a change scope of the commit port; none is an undo step or a save.
//
// Thread contract: main thread only.

#include "editor/canvas/canvas_links.h"
#include "editor/editor_commit_port.h"
#include "editor/editor_state_writer.h"
#include "editor/model/bindings/editor_pane_bindings.h"
#include "editor/model/workspace/editor_workspace_state.h"
#include "editor/timeline/timeline_links.h"
#include "editor/versions/versions_links.h"
#include "editor/workspace/workspace_focus.h"
#include "editor/workspace/workspace_links.h"
#include "editor/workspace/workspace_value.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace frambolt {

class WorkspaceController : public MediaGalleryPreviewSheet,
                            public MediaGalleryPreviewHooks,
                            public MediaImportSheets,
                            public VersionsPanelPresenter,
                            public ExportOptionsSheet,
                            public CodeModeWindowPresenter,
                            public KeyboardWorkspace {
public:
    // `panels` and `chrome`: the groups the workspace owns; `tools`: the canvas, which the
    // active tool is set on.
    WorkspaceController(EditorCommitPort& editor, EditorStateWriter<PanelState> panels,
                        EditorStateWriter<ChromeState> chrome, TimelineViewport& timeline,
                        ActiveToolSelection& tools);

    const EditorWorkspaceState& state() const { return m_workspace; }
    // The observers' view of the same state (they compare it from one change to the next).
    EditorWorkspaceState& observedState() { return m_workspace; }

    // --- panels and sheets ---
    void togglePanel(EditorSidePanel panel);
    bool isPanelOpen(EditorSidePanel panel) const;
    void showVersionsPanel() override;
    void setMediaGalleryDrawerShown(bool shown);
    // A drag with files the library takes hovers the drawer (its highlight).
    void setMediaGalleryDropTargeted(bool targeted);
    void setCodeModeWindowPresented(bool presented) override;
    // The media library's preview over the workspace (the item itself is the gallery's).
    void setMediaGalleryPreviewShown(bool shown) override;
    void dismissMediaGalleryPreview() override { setMediaGalleryPreviewShown(false); }
    bool hasMediaGalleryPreviewItem() const override
    {
        return m_workspace.hasMediaGalleryPreviewItem;
    }
    // The optimisation modal over the workspace (the item itself is the gallery's).
    void setMediaGalleryOptimizationShown(bool shown) override;
    // Closes the modal, unless its optimisation runs.
    void dismissMediaGalleryOptimization() override;
    void setOptimizingMedia(bool optimizing) override;
    void setShowExportOptions(bool shown) override;
    // An export holds the window: sheets, drawer and code window close, hovers and resize
    // drags end.
    void closeForExportIsolation();

    // --- chrome ---
    void setHover(HoverArea area, const QString& controlID, bool entered);
    void setActiveTool(EditorTool tool) override;
    void toggleLeftSidebarExpanded();
    void toggleLeftSidebarLayersMenu();
    void setAnnotationLineWidth(double width);
    void setRightSidebarWidth(double width);
    // The sidebar's resize drag: its start remembers the width, each step sets the width
    // from the drag's horizontal travel since the start (rightSidebarResizedWidth).
    void setResizingRightSidebar(bool resizing);
    void resizeRightSidebar(double translationX);
    void setTimelineBarHeight(double height);
    void setResizingTimelineBar(bool resizing);
    // A change of the stored editor settings (preview quality and effects, export target).
    void changeStoredSettings(const std::function<void(EditorSettings&)>& change);
    void setEditorWindowNumber(std::optional<int> number);
    // Escape: ends title editing, else closes the media preview, else deselects everything.
    void handleEscape() override;
    // A layers-menu item: selects the segment, moves the playhead to it and scrolls the
    // timeline to it.
    void selectLayer(const QUuid& screenClipID);

    // --- focus ---
    // The focus of the editor's own text inputs.
    WorkspaceFocus& focus() { return m_focus; }

    // --- pane bindings ---
    // The media library preview's position slider and the screen inspector's tab control.
    EditorBinding<double> mediaGalleryPreviewScrubberBinding();
    EditorBinding<ScreenLayerInspectorTab> selectedScreenInspectorTabBinding();
    const MediaGalleryPreviewTransportState& mediaGalleryPreviewTransport() const override
    {
        return m_mediaGalleryPreviewTransport;
    }
    // The preview's player writes its position here (no change is announced: the transport
    // repaints on its own signal).
    void
    setMediaGalleryPreviewTransport(const MediaGalleryPreviewTransportState& transport) override
    {
        m_mediaGalleryPreviewTransport = transport;
    }
    // Runs whenever the preview is shown or closed (the preview's player follows it).
    void setMediaGalleryPreviewFollower(std::function<void()> follower) override
    {
        m_mediaGalleryPreviewFollower = std::move(follower);
    }
    // The length of the item the preview shows (seconds); unset: nothing loaded, 0.
    void setMediaGalleryPreviewResolvedDuration(std::function<double()> duration) override;

private:
    const EditorViewState& editorState() const { return m_editor.state(); }
    // Writes one value of the workspace's own state; the panels are announced when it changed.
    template <typename T>
    void setWorkspaceValue(T& field, T value)
    {
        writeWorkspaceValue(m_editor, field, std::move(value));
    }

    EditorCommitPort& m_editor;
    EditorStateWriter<PanelState> m_panels;
    EditorStateWriter<ChromeState> m_chrome;
    TimelineViewport& m_timeline;
    ActiveToolSelection& m_tools;
    EditorWorkspaceState m_workspace;
    WorkspaceFocus m_focus{m_editor, m_workspace};
    MediaGalleryPreviewTransportState m_mediaGalleryPreviewTransport;
    std::function<double()> m_mediaGalleryPreviewResolvedDuration;
    std::function<void()> m_mediaGalleryPreviewFollower;
};

} // namespace frambolt
