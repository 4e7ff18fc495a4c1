#pragma once

// The annotation inspector's own commands and bindings over the editor: the remembered tab,
// the annotation colour (the new-annotation colour and the selected annotation's), the start
// state of an annotation's intro, and clearing a rectangle's fill medium. Every edit of an
// annotation is one undo step and one save (a slider drag one for the whole drag).
//
// Thread contract: main thread only.

#include "editor/model/annotation_look/annotation_look_rules.h"
#include "editor/bindings/binding_commits.h"

#include <QColor>

namespace frambolt {

class AnnotationInspectorBindings {
public:
    explicit AnnotationInspectorBindings(BindingCommits& commits);

    // Reads the tab shown for `annotation` (the stored tab when offered, else style); writes
    // the stored tab, which is editor-window state: no undo step, no save.
    EditorBinding<AnnotationInspectorTab>
    selectedAnnotationInspectorTabBinding(const EditorAnnotation& annotation);

    // The annotation colour becomes `colour` (with the current colour's alpha when
    // `preserveCurrentOpacity`), and so does the selected annotation's colour, whatever its
    // tool. Without a selection only the annotation colour changes.
    void applyAnnotationColor(const QColor& colour, bool preserveCurrentOpacity);
    QColor annotationColor() const;
    // The colour well of the colour sections: reads the annotation colour, writes through
    // applyAnnotationColor keeping the opacity.
    EditorBinding<QColor> annotationColorBinding();

    // One field of the selected annotation's intro start state: reads the resolved state of
    // the selection (the field's default without one); writes the stored value
    // (storedTransitionStartValue). No selection: nothing changes.
    EditorBinding<double> transitionStartValueBinding(const TransitionStartFieldRow& row);

    // The keyboard focus of the inspector's text field (`htmlCode` false) or HTML code editor,
    // so the editor's keys leave typing alone while it holds the keyboard.
    void setAnnotationTextInputFocused(bool htmlCode, bool focused);

    // The selected rectangle loses its fill medium; its fill style stays.
    void clearSelectedRectangleFillMedia();

private:
    BindingCommits& m_commits;
};

} // namespace frambolt
