/*
 * Connects the annotation inspector's controls to editor state along two routes. Colour, intro
 * start values and fill media go through BindingCommits, which edits a copy of the selected
 * annotation and commits it only if it differs. The remembered tab and the keyboard focus are
 * written directly inside a change scope, after a check that the value is new. The bindings
 * capture this, so the object must outlive them.
 */
#include "editor/bindings/annotation_look_bindings.h"

#include "editor/editing_context/timeline_editing_context.h"
#include "editor/editor_commit_port.h"
#include "core/main_thread_check.h"
#include "render/transitions/transition_models.h"

#include <algorithm>

namespace frambolt {

namespace {

// The final return is reached only by a value outside the listed cases.
double fieldValue(const TransitionVisualState& state, TransitionStartField field)
{
    switch (field) {
    case TransitionStartField::opacity: return state.opacity;
    case TransitionStartField::horizontalOffset: return state.horizontalOffset;
    case TransitionStartField::verticalOffset: return state.verticalOffset;
    case TransitionStartField::blur: return state.blurRadius;
    case TransitionStartField::scale: return state.scale;
    }
    return 0;
}

// Returns a reference into the given annotation, valid only as long as that object lives. Scale
// leaves the switch and shares the last return, so every path refers to a real field.
std::optional<double>& storedField(EditorAnnotation& a, TransitionStartField field)
{
    switch (field) {
    case TransitionStartField::opacity: return a.transitionStartOpacity;
    case TransitionStartField::horizontalOffset: return a.transitionStartX;
    case TransitionStartField::verticalOffset: return a.transitionStartY;
    case TransitionStartField::blur: return a.transitionStartBlur;
    case TransitionStartField::scale: break;
    }
    return a.transitionStartScale;
}

} // namespace

AnnotationInspectorBindings::AnnotationInspectorBindings(BindingCommits& commits)
    : m_commits(commits)
{
}

EditorBinding<AnnotationInspectorTab>
AnnotationInspectorBindings::selectedAnnotationInspectorTabBinding(
    const EditorAnnotation& annotation)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The annotation is captured as it was when the binding was built, so the offered tabs follow
    // a later change only through a new binding.
    return {[this, annotation] {
                return shownAnnotationInspectorTab(
                    m_commits.state().inspectorTabs.selectedAnnotationInspectorTab, annotation);
            },
            [this](AnnotationInspectorTab tab) {
                EditorCommitPort& editor = m_commits.editor();
                // Compares with the stored tab, not the one shown. When the stored tab is not
                // offered and style is shown instead, picking style still writes it.
                if (editor.state().inspectorTabs.selectedAnnotationInspectorTab == tab)
                    return;
                EditorChangeScope scope(editor);
                m_commits.inspectorTabs().write()->selectedAnnotationInspectorTab = tab;
            }};
}

QColor AnnotationInspectorBindings::annotationColor() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_commits.state().inspector.annotationColor.qColor();
}

void AnnotationInspectorBindings::applyAnnotationColor(const QColor& colour,
                                                       bool preserveCurrentOpacity)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // An invalid colour changes nothing, neither the annotation nor the colour state.
    if (!colour.isValid())
        return;
    const QColor rgb = colour.toRgb();
    // With a current alpha of 0.4, an opaque red is stored at 0.4 when the opacity is kept and at
    // 1 otherwise.
    const double alpha = preserveCurrentOpacity ? annotationColor().alphaF() : rgb.alphaF();
    const RGBAColorData result = storedBindingColour(rgb, alpha);
    // The annotation and the colour state change within one commit, so a single undo step covers
    // both.
    const bool edited =
        m_commits.editSelectedAnnotation([&](EditorAnnotation& a) { a.color = result; },
                                         [&](EditorLookEdit& edit, const EditorAnnotation&) {
                                             edit.inspector().annotationColor = result;
                                         });
    // The second test avoids an empty commit when the colour state already matches.
    if (edited || m_commits.state().inspector.annotationColor == result)
        return;
    // No selection (or an annotation already in this colour): the colour state alone.
    m_commits.editor().commitLook(
        [&](EditorLookEdit& edit) { edit.inspector().annotationColor = result; });
}

EditorBinding<QColor> AnnotationInspectorBindings::annotationColorBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {[this] { return annotationColor(); },
            [this](QColor colour) { applyAnnotationColor(colour, true); }};
}

EditorBinding<double>
AnnotationInspectorBindings::transitionStartValueBinding(const TransitionStartFieldRow& row)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_commits.continuous(EditorBinding<double>{
        [this, row] {
            const EditorAnnotation* selected = m_commits.selectedAnnotation();
            if (!selected)
                return row.defaultValue;
            return fieldValue(
                resolvedAnnotationTransitionStartState(serializeAnnotation(*selected)), row.field);
        },
        [this, row](double value) {
            // An empty result means the value is not accepted for this row, and the field keeps
            // what it had.
            const auto stored = storedTransitionStartValue(row, value);
            if (!stored)
                return;
            m_commits.editSelectedAnnotation(
                [&](EditorAnnotation& a) { storedField(a, row.field) = *stored; });
        }});
}

void AnnotationInspectorBindings::setAnnotationTextInputFocused(bool htmlCode, bool focused)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorCommitPort& editor = m_commits.editor();
    const EditorSelection& selection = editor.state().selection;
    // Each input has its own flag, and only the one asked for is compared and written. Repeated
    // focus events therefore announce nothing.
    if ((htmlCode ? selection.isHTMLAnnotationCodeFocused
                  : selection.isAnnotationTextFieldFocused) == focused)
        return;
    EditorChangeScope scope(editor);
    // Written straight to the working state and not through commitLook, since moving the keyboard
    // focus is no edit of the project.
    EditorSelection& working = editor.timelineContext().state().selection;
    (htmlCode ? working.isHTMLAnnotationCodeFocused : working.isAnnotationTextFieldFocused) =
        focused;
    editor.announceChange(EditorChange::selection); // the focus flags are the selection's
}

void AnnotationInspectorBindings::clearSelectedRectangleFillMedia()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_commits.editSelectedAnnotation([](EditorAnnotation& a) {
        // For another tool the copy stays equal, so nothing is recorded or saved.
        if (a.tool == EditorTool::rectangle)
            a.rectFillMediaURL.reset();
    });
}

} // namespace frambolt
