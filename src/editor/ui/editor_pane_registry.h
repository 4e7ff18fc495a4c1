#pragma once

// The named places of the editor window and the panes that fill them. A pane registers a
// factory for its slot in editor_panes.cpp (one line per pane); the workspace builds every
// slot from the registry and shows a placeholder where no pane is registered, so a new pane
// needs no change to the workspace.

#include "render/backgrounds/background_pictures.h"
#include "editor/model/text_fonts/editor_text_fonts.h"
#include "render/text/html_snapshot_cache.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

class QWidget;

namespace frambolt {

class FramboltEditorView;

enum class WorkspaceSlot {
    topBar,
    toolRail,
    canvas,
    // The right sidebar: the inspector, replaced by one of the four panels while it is open.
    inspector,
    chatPanel,
    versionsPanel,
    performancePanel,
    publishPanel,
    timelineBar,
    // Overlays over everything below the top bar, back to front.
    mediaGalleryDrawer,
    mediaGalleryPreview,
    mediaGalleryOptimization,
    // Replaces the whole workspace while an export runs.
    exportProgress,
};

QString workspaceSlotName(WorkspaceSlot slot);

// What a pane is built with.
struct EditorPaneContext {
    FramboltEditorView& editor;
    std::shared_ptr<BackgroundPictures> backgroundPictures; // for the canvas
    // HTML annotation snapshots, one cache for the canvas and the HTML view; none: text.
    std::shared_ptr<HTMLSnapshotCache> htmlSnapshots;
    // The fonts of text layers (resolver and offered families); the workspace hands them to
    // the editor before it builds the panes.
    EditorTextFonts textFonts;
};

using EditorPaneFactory = std::function<QWidget*(EditorPaneContext&)>;

class EditorPaneRegistry {
public:
    // A later registration for the same slot replaces the earlier one.
    void add(WorkspaceSlot slot, EditorPaneFactory factory)
    {
        m_factories[slot] = std::move(factory);
    }
    const EditorPaneFactory* factory(WorkspaceSlot slot) const
    {
        const auto found = m_factories.find(slot);
        return found == m_factories.end() ? nullptr : &found->second;
    }

private:
    std::map<WorkspaceSlot, EditorPaneFactory> m_factories;
};

// Every pane the editor ships.
EditorPaneRegistry standardEditorPanes();

} // namespace frambolt
