/*
 * Keeps a fixed row of action buttons at the bottom and a replaceable tab control and content
 * widget above it. build() records a Structure, the facts that decide which rows exist, and lets
 * one of the tab builders fill the content and the list of refreshers. On each editor change
 * follow() compares a fresh Structure with the recorded one: a difference leads to build(),
 * equality only runs the refreshers. Values are not held here; they are read from the editor state
 * each time.
 */
#include "editor/ui/inspector/annotation/annotation_pane.h"
#include "editor/editor_change_follow.h"

#include "editor/editor_read_port.h"
#include "editor/ui/inspector/annotation/annotation_animation_tab.h"
#include "editor/ui/inspector/annotation/annotation_layout_tab.h"
#include "editor/ui/inspector/annotation/annotation_style_tab.h"
#include "editor/ui/inspector/annotation/annotation_tab_build.h"
#include "editor/ui/inspector/rows/inspector_button_flow.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "editor/captions/captions_controller.h"
#include "editor/timeline/timeline_controller.h"
#include "core/main_thread_check.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace frambolt {

namespace {

// The colour is inserted into the style sheet as text, so it must be valid style sheet syntax such
// as "rgba(88,86,214,230)". It applies to the enabled look only; a disabled button gets the fixed
// grey rule. The parent owns the button.
QPushButton* actionButton(const QString& title, const QString& colour, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    QFont font = button->font();
    font.setPointSizeF(11);
    font.setWeight(QFont::DemiBold);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: %1; border-radius: 6px;"
                       " padding: 3px 8px; } QPushButton:disabled { color: rgba(255,255,255,90);"
                       " background: rgba(255,255,255,20); }")
            .arg(colour));
    return button;
}

} // namespace

// The order of steps matters: the buttons must exist before build(), which ends in
// refreshActions() and uses m_apply, and build() runs before the pane starts following changes, so
// the first notice finds a recorded structure. The controllers and the read port are held by
// reference and must outlive the pane.
AnnotationPane::AnnotationPane(const EditorReadPort& reads, InspectorBindingsController& bindings,
                               CaptionsController& captions, ImportController& imports,
                               WorkspaceController& workspace, TimelineController& timeline,
                               InspectorPaneContext blocks, QWidget* parent)
    : QWidget(parent), m_reads(reads), m_bindings(bindings), m_captions(captions),
      m_imports(imports), m_workspace(workspace), m_context(blocks)
{
    setObjectName(QStringLiteral("annotationPane"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(14);

    // The three keep their whole titles: in a narrow sidebar the row wraps instead.
    auto* actions = new InspectorButtonFlow(10, this);
    actions->setObjectName(QStringLiteral("annotationActions"));
    m_apply = actionButton(QStringLiteral("Apply to all layers"),
                           QStringLiteral("rgba(88,86,214,230)"), actions);
    m_reset =
        actionButton(QStringLiteral("Reset all"), QStringLiteral("rgba(142,142,147,200)"), actions);
    m_delete =
        actionButton(QStringLiteral("Delete"), QStringLiteral("rgba(255,59,48,220)"), actions);
    actions->addButton(m_apply);
    actions->addButton(m_reset);
    actions->addButton(m_delete);
    connect(m_apply, &QPushButton::clicked, this,
            [&captions] { captions.applySelectedAnnotationStyleToAllLayers(); });
    connect(m_reset, &QPushButton::clicked, this,
            [&captions] { captions.resetSelectedAnnotationToDefaults(); });
    connect(m_delete, &QPushButton::clicked, this, [&reads, &timeline] {
        // The selected annotation, whichever the pane shows. The removal replaces this pane,
        // so it runs once the click has been handled.
        QTimer::singleShot(0, &reads, [&reads, &timeline] {
            if (const auto id = reads.state().selection.selectedAnnotationID)
                timeline.deletion().removeAnnotationTimelineLayer(*id);
        });
    });
    m_layout->addWidget(annotation_pane::divider(this));
    m_layout->addWidget(actions);

    build();
    // A new selection takes the style tab the editor's reactions chose: the notice goes out
    // after they ran.
    followEditorChanges(reads, EditorChange::everythingButTime(), this, &AnnotationPane::follow);
}

// Returns a copy, so a caller's value stays valid when the editor's list changes. The result is
// empty both when the pane has no chosen item and when the chosen id is no longer in the list.
std::optional<EditorAnnotation> AnnotationPane::annotation() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto& annotations = m_reads.state().annotations;
    if (!m_context.choice.itemID)
        return std::nullopt;
    const auto it = std::ranges::find(annotations, *m_context.choice.itemID, &EditorAnnotation::id);
    if (it == annotations.end())
        return std::nullopt;
    return *it;
}

// With no annotation the result is a default Structure with an empty id, so the shown annotation
// disappearing counts as a change and makes follow() rebuild.
AnnotationPane::Structure AnnotationPane::structure() const
{
    Structure s;
    const auto shown = annotation();
    if (!shown)
        return s;
    const EditorViewState& state = m_reads.state();
    s.id = shown->id;
    s.tab = shownAnnotationInspectorTab(state.inspectorTabs.selectedAnnotationInspectorTab, *shown);
    // The pane shows its chosen item, which need not be the selected one. The text and html flags
    // hold only when the two are the same, so a change of selection alone can change the groups
    // and rebuild the tab.
    const bool selected = state.selection.selectedAnnotationID == shown->id;
    const bool text = selected && shown->geometry.asText() != nullptr;
    const bool html = selected && shown->tool == EditorTool::html && shown->geometry.asRect();
    s.groups = annotationStyleGroups(*shown, text, html);
    s.animation = annotationAnimationRows(*shown, text);
    s.fill = annotationRectFillStyle(*shown);
    // Only the presence of a media file is compared. Replacing one file with another leaves this
    // true and so does not by itself cause a rebuild; adding or removing the file does.
    s.hasFillMedia = shown->rectFillMediaURL.has_value();
    return s;
}

// Replaces the tab control and the content, and leaves the divider and the action buttons in
// place.
void AnnotationPane::build()
{
    ++m_buildCount;
    // Recorded before the rows are made, so the next follow() compares against the state they were
    // built from.
    m_structure = structure();
    // The refreshers point at rows of the old tab, so they must go before those rows do.
    m_refreshers.clear();
    // The old rows may be the sender of the change that rebuilds them: they go later.
    for (QWidget* old : {m_tabHolder, m_content}) {
        if (old) {
            // Deletion waits for the event loop; hiding takes the old widgets out of view and out
            // of the layout's space until then. On the first build both pointers are null and are
            // skipped.
            old->hide();
            old->deleteLater();
        }
    }
    m_tabHolder = nullptr;
    m_tabControl = nullptr;
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("annotationPaneContent"));
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // Goes in at index 0, ahead of the divider and buttons. The tab control is later inserted at 0
    // as well, which moves the content to 1 and gives the order control, content, divider,
    // buttons.
    m_layout->insertWidget(0, m_content);

    const auto shown = annotation();
    // The content stays as an empty widget and m_tabControl stays null, which follow() checks for.
    if (!shown) {
        m_tabs.clear();
        refreshActions();
        return;
    }
    m_tabs = availableAnnotationInspectorTabs(*shown);
    m_shownTab = m_structure->tab;
    // Copied so that the title lambda does not depend on the local annotation.
    const EditorTool tool = shown->tool;
    m_tabControl = makeInspectorTabControl<AnnotationInspectorTab>(
        m_tabs, m_bindings.annotationInspector().selectedAnnotationInspectorTabBinding(*shown),
        [tool](AnnotationInspectorTab tab) { return annotationInspectorTabTitle(tab, tool); },
        this);
    m_tabControl->setObjectName(QStringLiteral("annotationInspectorTabs"));
    m_tabHolder = m_tabControl;
    m_layout->insertWidget(0, m_tabControl);

    // The builders read the annotation while they build; their rows read the editor after.
    const AnnotationTabBuild tabBuild{m_reads,   m_bindings, m_captions, m_imports, m_workspace,
                                      m_context, *shown,     m_content,  column,    m_refreshers};
    // What the chosen builder pushes to its refreshers lands in m_refreshers, the list follow()
    // runs.
    switch (m_shownTab) {
    case AnnotationInspectorTab::style: addAnnotationStyleTab(tabBuild); break;
    case AnnotationInspectorTab::layout: addAnnotationLayoutTab(tabBuild); break;
    case AnnotationInspectorTab::animation: addAnnotationAnimationTab(tabBuild); break;
    }
    refreshActions();
}

void AnnotationPane::refreshActions()
{
    const auto shown = annotation();
    // A count of 1 leaves the button disabled and 2 enables it. The check on `shown` comes first,
    // so an empty annotation is never dereferenced and simply disables the button.
    m_apply->setEnabled(shown && m_captions.annotationStyleApplicationTargetCount(*shown) >= 2);
}

void AnnotationPane::follow()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // After a rebuild there is nothing left to refresh: the rows are new and build() has already
    // updated the actions.
    if (structure() != m_structure) {
        build();
        return;
    }
    for (const auto& refresh : m_refreshers)
        refresh();
    if (m_tabControl)
        m_tabControl->update();
    // The target count is not part of Structure, so it is checked again even when the rows stay as
    // they are.
    refreshActions();
}

} // namespace frambolt
