#pragma once

// The inspector's pane for a selected screen clip: the tab bar (Layout, Zoom, Cursor, and
// Audio when the clip's media carries sound; the choice is one stored setting shared by every
// editor window), the stored tab's content, then in every tab the clip's timing block lent by
// the timing rows (speed, trim, replace, transition range and timing) and "Apply to all
// layers", which copies the shown style and the clip's speed to every segment in one step.
//
// The Zoom tab's body and the timing block are blocks other panes lend through the registry;
// a place with nothing registered is left out. The Audio tab shows its title only.
//
// Thread contract: main thread only.

#include "editor/ui/inspector/registry/inspector_pane_registry.h"
#include "render/editor_options.h"

#include <QWidget>

#include <optional>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace frambolt {

class CaptionsController;
class InspectorBindingsController;
class InspectorSegmentedStrip;
class ScreenLayerController;
class WorkspaceController;

class ScreenLayerPane : public QWidget {
    Q_OBJECT
public:
    // `blocks`: the context the lent blocks are built from.
    ScreenLayerPane(const EditorReadPort& reads, WorkspaceController& workspace,
                    CaptionsController& captions, ScreenLayerController& screenLayer,
                    InspectorBindingsController& bindings, const InspectorPaneContext& blocks,
                    QWidget* parent = nullptr);

    InspectorSegmentedStrip& tabControl() const { return *m_tabs; }
    const std::vector<ScreenLayerInspectorTab>& offeredTabs() const { return m_offered; }
    // The tab whose content shows now, and that content (none for an empty tab).
    ScreenLayerInspectorTab shownTab() const { return m_shown; }
    QWidget* tabContent() const { return m_content; }
    // The lent timing block, when one is registered.
    QWidget* timingRows() const { return m_timing; }
    QPushButton& applyToAllLayersButton() const { return *m_applyToAll; }

    void refresh();

private:
    void showTab(ScreenLayerInspectorTab tab);

    const EditorReadPort& m_reads;
    WorkspaceController& m_workspace;
    CaptionsController& m_captions;
    ScreenLayerController& m_screenLayer;
    InspectorBindingsController& m_bindings;
    InspectorPaneContext m_blocks;
    std::vector<ScreenLayerInspectorTab> m_offered;
    InspectorSegmentedStrip* m_tabs = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QWidget* m_content = nullptr;
    ScreenLayerInspectorTab m_shown = ScreenLayerInspectorTab::layout;
    bool m_hasShown = false;
    QWidget* m_timing = nullptr;
    QPushButton* m_applyToAll = nullptr;
};

} // namespace frambolt
