#pragma once

// The content of an editor window: the top bar over the main column (tool rail, canvas,
// right sidebar, with the timeline bar below) and the media library overlays above it, on a
// dark backdrop; while an export runs, the export progress pane instead. Each place is a slot
// filled from the pane registry. The layout follows the editor's state through its change
// notice.
//
// Thread contract: main thread only.

#include "editor/ui/editor_pane_registry.h"

#include <QWidget>

#include <map>

class QStackedWidget;
class QTimer;

namespace frambolt {

class EditorPerformancePulse;
class SidebarOverlayStack;

class EditorWorkspace : public QWidget {
    Q_OBJECT
public:
    EditorWorkspace(EditorPaneContext context, const EditorPaneRegistry& registry,
                    QWidget* parent = nullptr);

    // The widget in a slot: its pane, or the placeholder shown instead.
    QWidget* slotWidget(WorkspaceSlot slot) const;
    bool isPlaceholder(WorkspaceSlot slot) const;
    // The sidebar pane shown now: the open panel's, else the inspector's.
    WorkspaceSlot visibleSidebarSlot() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* build(WorkspaceSlot slot, const EditorPaneRegistry& registry);
    void followPanels();
    void placeOverlays();

    EditorPaneContext m_context;
    std::map<WorkspaceSlot, QWidget*> m_slots;
    std::map<WorkspaceSlot, bool> m_placeholders;
    QStackedWidget* m_body = nullptr;
    QWidget* m_main = nullptr;
    QWidget* m_stageArea = nullptr;
    QWidget* m_rail = nullptr;
    QWidget* m_sidebar = nullptr;
    SidebarOverlayStack* m_sidebarStack = nullptr;
    QWidget* m_timelineBar = nullptr;
    struct Overlay {
        WorkspaceSlot slot;
        QWidget* dim = nullptr;
        QWidget* panel = nullptr;
    };
    std::vector<Overlay> m_overlays;
    QTimer* m_exportTick = nullptr;
    EditorPerformancePulse* m_pulse = nullptr;
};

} // namespace frambolt
