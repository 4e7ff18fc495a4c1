#include "editor/ui/inspector/annotation/annotation_animation_tab.h"

#include "editor/annotation_look/annotation_look_rules.h"
#include "editor/frambolt_editor_view.h"
#include "editor/ui/inspector/inspector_pane_registry.h"
#include "editor/ui/inspector/rows/inspector_rows.h"
#include "render/transitions/transition_models.h"
#include "editor/bindings/inspector_bindings_controller.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

namespace frambolt {

void addAnnotationAnimationTab(const AnnotationTabBuild& b)
{
    FramboltEditorView& editor = b.editor;
    if (QWidget* lent =
            b.context.registry.build(InspectorPlace::annotationAnimationRows, b.context))
        b.add(lent);

    AnnotationInspectorBindings& inspector = editor.inspectorBindings().annotationInspector();
    QVBoxLayout* start = b.stack(10);
    b.add(annotation_pane::caption(QStringLiteral("Start animation"), 11, QFont::Medium, 0.82,
                                   b.parent),
          start);
    for (const TransitionStartFieldRow& row : transitionStartFieldRows()) {
        const QString title = QString::fromLatin1(row.title);
        b.slider(title, inspector.transitionStartValueBinding(row), row.minimum, row.maximum,
                 row.defaultValue, formatValueText(row.format), start,
                 QStringLiteral("Start ") + title);
    }

    AnimationBindings& animation = editor.inspectorBindings().animation();
    if (annotationAnimationRows(b.annotation, b.textSelected()).delay)
        b.slider(QStringLiteral("Delay"), animation.selectedTextStartAnimationDelayBinding(), 0,
                 0.5, TransitionDefaults::textStartAnimationDelay, formatValueText("%.2fs"));

    const AnimationDurationSpan span =
        annotationAnimationDurationSpan(b.annotation, editor.timelineContext().timelineDuration());
    auto* duration = makeAnimationDurationRow(
        animation.selectedAnnotationAnimationDurationBinding(), span.maximum, span.reset, b.parent);
    duration->setObjectName(annotationRowName(QStringLiteral("Animation duration")));
    b.refreshers.push_back([duration] { duration->refresh(); });
    b.add(duration);
}

} // namespace frambolt
