#pragma once

// The inspector in the right sidebar: the pane that fits the selection (inspectorPaneChoice),
// built from the inspector's registry, in a vertical scroll area without bars. The pane is
// built again only when the choice changes (another branch or another item); panes follow the
// editor's changes themselves.
//
// The mouse wheel scrolls the inspector. A slider, spin box or combo box of any pane takes the
// wheel only while it has the keyboard focus (a click or Tab gives it); the wheel never gives
// it focus, so scrolling past a row never changes its value.
//
// Thread contract: main thread only.

#include "editor/ui/inspector/registry/inspector_pane_registry.h"

#include <QScrollArea>

namespace frambolt {

class InspectorPanel : public QScrollArea {
    Q_OBJECT
public:
    // Each pane's factory hands the pane the controllers it calls.
    InspectorPanel(const EditorReadPort& reads, EditorControllers& controllers,
                   InspectorPaneRegistry registry, std::shared_ptr<BackgroundPictures> pictures,
                   QWidget* parent = nullptr);

    // The HTML boxes' snapshots, for the panes that edit one; set before the first selection.
    void setHTMLSnapshots(std::shared_ptr<HTMLSnapshotCache> snapshots);

    const InspectorPaneChoice& choice() const { return m_choice; }
    // The pane shown now (a note where its place has no pane).
    QWidget* pane() const { return m_pane; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void rebuild();
    // Watches `widget` and everything below it (see eventFilter).
    void watchWheelTargets(QWidget* widget);

    const EditorReadPort& m_reads;
    EditorControllers& m_controllers;
    InspectorPaneRegistry m_registry;
    std::shared_ptr<BackgroundPictures> m_pictures;
    std::shared_ptr<HTMLSnapshotCache> m_htmlSnapshots;
    InspectorPaneChoice m_choice;
    QWidget* m_pane = nullptr;
};

} // namespace frambolt
