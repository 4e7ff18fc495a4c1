#pragma once

// The annotation inspector: a row of tabs (the style tab named after the tool, "Layout" for
// text, "Animation"), the chosen tab's rows, a divider and "Apply to all layers", "Reset all"
// and "Delete". The tab shown is the editor's remembered tab when this annotation offers it,
// else style; a new selection opens on style.
//
// The pane follows the editor: when what decides its rows changes (the tab, the groups a
// style shows, a fill's kind) the tab is built anew, otherwise its rows re-read their values.
//
// Thread contract: main thread only.

#include "editor/model/annotation_look/annotation_look_rules.h"
#include "editor/ui/inspector/annotation/annotation_pane_parts.h"
#include "editor/ui/inspector/registry/inspector_pane_registry.h"

#include <QWidget>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace frambolt {

class CaptionsController;
class ImportController;
class InspectorBindingsController;
class InspectorSegmentedStrip;
class TimelineController;
class WorkspaceController;

class AnnotationPane : public QWidget {
    Q_OBJECT
public:
    // `blocks`: the pane's choice and the context the lent blocks are built from.
    AnnotationPane(const EditorReadPort& reads, InspectorBindingsController& bindings,
                   CaptionsController& captions, ImportController& imports,
                   WorkspaceController& workspace, TimelineController& timeline,
                   InspectorPaneContext blocks, QWidget* parent = nullptr);

    // The annotation shown (the pane's choice), none once it is gone.
    std::optional<EditorAnnotation> annotation() const;
    std::vector<AnnotationInspectorTab> tabs() const { return m_tabs; }
    AnnotationInspectorTab shownTab() const { return m_shownTab; }
    InspectorSegmentedStrip* tabControl() const { return m_tabControl; }
    QWidget* content() const { return m_content; }
    QPushButton& applyToAllLayersButton() const { return *m_apply; }
    QPushButton& resetAllButton() const { return *m_reset; }
    QPushButton& deleteButton() const { return *m_delete; }
    // How often the tab was built (tests see a rebuild from a refresh).
    int buildCount() const { return m_buildCount; }

    void follow();

private:
    // What the tab's rows depend on beyond their values.
    struct Structure {
        std::optional<QUuid> id;
        AnnotationInspectorTab tab = AnnotationInspectorTab::style;
        AnnotationStyleGroups groups;
        AnnotationAnimationRowSet animation;
        AnnotationRectFillStyle fill = AnnotationRectFillStyle::none;
        bool hasFillMedia = false;
        bool operator==(const Structure&) const = default;
    };
    Structure structure() const;
    void build();
    void refreshActions();

    const EditorReadPort& m_reads;
    InspectorBindingsController& m_bindings;
    CaptionsController& m_captions;
    ImportController& m_imports;
    WorkspaceController& m_workspace;
    InspectorPaneContext m_context;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_tabHolder = nullptr;
    InspectorSegmentedStrip* m_tabControl = nullptr;
    QWidget* m_content = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_delete = nullptr;
    std::vector<AnnotationInspectorTab> m_tabs;
    AnnotationInspectorTab m_shownTab = AnnotationInspectorTab::style;
    annotation_pane::Refreshers m_refreshers;
    std::optional<Structure> m_structure;
    int m_buildCount = 0;
};

} // namespace frambolt
