/*
 * Fills the Animation tab, first asking the pane's context for lent rows. If those are the
 * expected type, the rows built here go into the layout they expose; otherwise this code adds its
 * own start-value sliders and passes no target layout for the rest. Rows work through bindings,
 * and the duration row also registers a refresher that the pane runs on later editor changes.
 */
#include "editor/ui/inspector/annotation/annotation_animation_tab.h"

#include "editor/model/annotation_look/annotation_look_rules.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "editor/editor_read_port.h"
#include "editor/ui/inspector/registry/inspector_pane_registry.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "editor/ui/inspector/annotation/annotation_animation_rows.h"
#include "render/transitions/transition_models.h"
#include "editor/bindings/inspector_bindings_controller.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

namespace frambolt {

namespace {

// The five start values, for a build whose timing rows are not lent.
void addStartValues(const AnnotationTabBuild& b)
{
    AnnotationInspectorBindings& inspector = b.bindings.annotationInspector();
    QVBoxLayout* start = b.stack(10);
    b.add(annotation_pane::caption(QStringLiteral("Start animation"), 11, QFont::Medium, 0.82,
                                   b.parent),
          start);
    // Title, range, default and number format come from the field table, so a field added there
    // gets its slider here. The title must be Latin-1 text.
    for (const TransitionStartFieldRow& row : transitionStartFieldRows()) {
        const QString title = QString::fromLatin1(row.title);
        b.slider(title, inspector.transitionStartValueBinding(row), row.minimum, row.maximum,
                 row.defaultValue, formatValueText(row.format), start,
                 QStringLiteral("Start ") + title);
    }
}

} // namespace

void addAnnotationAnimationTab(const AnnotationTabBuild& b)
{
    const EditorReadPort& reads = b.reads;
    InspectorBindingsController& bindings = b.bindings;
    // The lent timing rows hold start time, trim, transition, start values and text mode above
    // this pane's "Delay" and "Animation duration", and the timing curve below them.
    QVBoxLayout* into = nullptr;
    if (QWidget* lent = b.context.lend(InspectorPlace::annotationAnimationRows)) {
        b.add(lent);
        if (auto* rows = qobject_cast<AnnotationAnimationRows*>(lent))
            into = &rows->paneRows();
    }
    // Reached when nothing was lent and also when the lent widget is of another type; in the
    // second case that widget stays in the tab above these sliders.
    if (!into)
        addStartValues(b);

    AnimationBindings& animation = bindings.animation();
    // AnnotationPane::structure() compares the result of this same function, so a change in
    // whether "Delay" applies rebuilds the tab rather than refreshing it.
    if (annotationAnimationRows(b.annotation, b.textSelected()).delay)
        b.slider(QStringLiteral("Delay"), animation.selectedTextStartAnimationDelayBinding(), 0,
                 0.5, TransitionDefaults::textStartAnimationDelay, formatValueText("%.2fs"), into);

    const AnimationDurationSpan span =
        annotationAnimationDurationSpan(b.annotation, reads.timelineContext().timelineDuration());
    auto* duration = makeAnimationDurationRow(
        animation.selectedAnnotationAnimationDurationBinding(), span.maximum, span.reset, b.parent);
    duration->setObjectName(annotationRowName(QStringLiteral("Animation duration")));
    // The lambda holds a bare pointer to the row. That works because AnnotationPane::build()
    // clears the refreshers before it schedules the old rows for deletion.
    b.refreshers.push_back([duration] { duration->refresh(); });
    b.add(duration, into);
}

} // namespace frambolt
