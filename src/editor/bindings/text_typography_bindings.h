#pragma once

// The text and HTML rows of the annotation inspector: content, font, size, weight,
// alignment, container position, spacing, padding, bottom margin and its anchor, stroke,
// shadows, content offsets, fit to content and grid position of the selected text
// annotation.
//
// A getter reads the selected text annotation (its field, else the default; the fallback
// value without one); a setter clamps the value and edits that annotation alone, captions
// included (their style reaches their siblings only through the active-word rows and the
// style commands). Sizes are points of the 1080-point-high reference, offsets percent.
//
// Thread contract: main thread only.

#include "editor/bindings/binding_commits.h"
#include "render/editor_options.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace frambolt {

class TextTypographyBindings {
public:
    explicit TextTypographyBindings(BindingCommits& commits);

    // The installed and shipped families the font picker offers, in picker order (the
    // application's font catalogue); unset: none.
    void setFontFamilies(std::function<QStringList()> families)
    {
        m_families = std::move(families);
    }
    // The system-font entry, the selected annotation's family when the list lacks it, then
    // the families.
    QStringList annotationFontOptions() const;

    // Typing: the text (HTML) is kept for the next new layer and written into the selected
    // text (HTML) annotation.
    EditorBinding<QString> selectedAnnotationTextBinding();
    EditorBinding<QString> selectedAnnotationHTMLBinding();
    void updateSelectedTextAnnotation(const QString& text);
    void updateSelectedHTMLAnnotation(const QString& html);

    // "__system_font__" stands for no family of its own.
    EditorBinding<QString> selectedAnnotationFontBinding();
    // 8…180; the line width follows (size ÷ 2.6, at least 1).
    EditorBinding<double> selectedAnnotationFontSizeBinding();
    EditorBinding<double> selectedAnnotationFontWeightBinding(); // −1…1
    // "left", "center" or "right"; any other string changes nothing.
    EditorBinding<QString> selectedAnnotationTextAlignmentBinding();
    EditorBinding<AnnotationContainerPosition> selectedAnnotationContainerPositionBinding();
    EditorBinding<double> selectedAnnotationLineHeightBinding();    // 0.8…2.4
    EditorBinding<double> selectedAnnotationLetterSpacingBinding(); // −6…30
    EditorBinding<double> selectedAnnotationTextPaddingBinding();   // 0…48
    // −240…240; a canvas-anchored box keeps its bottom anchor pinned.
    EditorBinding<double> selectedAnnotationTextBottomMarginBinding();
    EditorBinding<std::optional<TextBottomMarginAnchor>>
    selectedAnnotationTextBottomMarginAnchorBinding();
    EditorBinding<double> selectedAnnotationTextStrokeWidthBinding();             // 0…12
    EditorBinding<double> selectedAnnotationTextShadowStrengthBinding();          // 0…100
    EditorBinding<double> selectedAnnotationTextContentOffsetXBinding();          // −100…100
    EditorBinding<double> selectedAnnotationTextContentOffsetYBinding();          // −100…100
    EditorBinding<double> selectedAnnotationTextContainerShadowStrengthBinding(); // 0…100
    EditorBinding<bool> selectedAnnotationTextFitsWidthBinding();
    EditorBinding<bool> selectedAnnotationTextFitsHeightBinding();
    EditorBinding<PositionGridPlacement> selectedAnnotationTextPositionBinding();

    // Fit on: the box follows the text. Fit off: the box is fixed at its measured size (a
    // box already fixed stays as it is).
    void setSelectedTextFitsWidth(bool fits);
    void setSelectedTextFitsHeight(bool fits);
    // The margin keeps its number; what it is measured from changes.
    void setSelectedTextBottomMarginAnchor(TextBottomMarginAnchor anchor);
    // The box centred on a cell of the 5 × 5 grid, its bottom anchor released.
    void setSelectedTextPosition(PositionGridPlacement cell);

private:
    // A number row: `read` of the selected text annotation, else `fallback`; `write` on it.
    EditorBinding<double> numberBinding(double fallback,
                                        std::function<double(const EditorAnnotation&)> read,
                                        std::function<void(EditorAnnotation&, double)> write);
    // The plain edit of the selected annotation, applied only to a text geometry.
    void editSelectedText(const std::function<void(EditorAnnotation&)>& change);
    // The bottom anchor of a canvas-anchored box, pinned where it now is.
    double pinnedBottomAnchor(const EditorAnnotation& annotation) const;

    BindingCommits& m_commits;
    std::function<QStringList()> m_families;
};

} // namespace frambolt
