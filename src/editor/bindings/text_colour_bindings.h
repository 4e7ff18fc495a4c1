#pragma once

// The colour, active-word and material rows of the text inspector. A colour row shows an
// opaque sRGB colour and its opacity row the alpha of the same stored colour. While the
// colour wells' picker state belongs to the selected annotation the colour rows show the
// picked colours, not the stored ones.
//
// Background, stroke and material edit the selected annotation alone. The active-word rows
// edit the caption style: for a caption of a source recording the edited caption's style
// reaches every caption of that source and the source's caption style (one undo step, one
// save); any other text annotation changes alone. Either way the picker state is reloaded
// from the stored annotation afterwards.
//
// Thread contract: main thread only.

#include "editor/bindings/binding_commits.h"

#include <QColor>

#include <functional>

namespace frambolt {

class TextColourBindings {
public:
    // Fills the editor's selection-change hook that reloads the picker state.
    explicit TextColourBindings(BindingCommits& commits);

    EditorBinding<QColor> selectedAnnotationTextBackgroundColorBinding();
    EditorBinding<double> selectedAnnotationTextBackgroundOpacityBinding(); // 0…1
    EditorBinding<QColor> selectedAnnotationTextStrokeColorBinding();
    EditorBinding<double> selectedAnnotationTextStrokeOpacityBinding(); // 0…1

    // A picked colour equal to the text's own colour unsets it (the word follows the text).
    EditorBinding<QColor> selectedAnnotationTextActiveWordTextColorBinding();
    EditorBinding<QColor> selectedAnnotationTextActiveWordBackgroundColorBinding();
    EditorBinding<double> selectedAnnotationTextActiveWordBackgroundOpacityBinding(); // 0…1
    // 0…32; 0 unsets it (the default 3 applies again).
    EditorBinding<double> selectedAnnotationTextActiveWordHorizontalPaddingBinding();
    // −100…100; 0 unsets them (3 for a caption, 50 for other text applies again vertically).
    EditorBinding<double> selectedAnnotationTextActiveWordOffsetXBinding();
    EditorBinding<double> selectedAnnotationTextActiveWordOffsetYBinding();
    // −1…1; the text's own weight unsets it.
    EditorBinding<double> selectedAnnotationTextActiveWordFontWeightBinding();
    // Slider 0…5 (none … ultra thick), rounded; none is stored as absent.
    EditorBinding<double> selectedAnnotationTextBackgroundMaterialBinding();

    // Loads the four picker colours (opaque) and the owner ID from `annotation`; none
    // clears the owner only.
    void syncSelectedTextColorPickerState(const EditorAnnotation* annotation);
    // Changes the caption style of the selected text annotation (see above); nothing when
    // the selection is no text or the change leaves it equal.
    void
    mutateSelectedTextAnnotationCaptionStyle(const std::function<void(EditorAnnotation&)>& change);

private:
    enum class Well { background, stroke, activeWordBackground, activeWordText };
    QColor wellColour(Well well) const;
    EditorBinding<QColor> plainColourBinding(Well well);
    EditorBinding<double> plainOpacityBinding(Well well);
    EditorBinding<double>
    activeWordNumberBinding(double fallback, std::function<double(const EditorAnnotation&)> read,
                            std::function<void(EditorAnnotation&, double)> write);

    BindingCommits& m_commits;
};

} // namespace frambolt
