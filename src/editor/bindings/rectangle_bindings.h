#pragma once

// The shape rows of the inspector: the colour opacity of any annotation, the fill of a
// rectangle (style, colour, opacity, backdrop material, container shadow), and the width,
// height and corner radius of rectangles, blur and HTML boxes and text boxes.
//
// The fill colour survives every style change, so going back to a colour fill restores it.
// Sizes are percent of the media (1…100); a rectangle keeps its centre and stays inside the
// media when it grows. Colours are sRGB with their alpha.
//
// Thread contract: main thread only.

#include "editor/bindings/binding_commits.h"
#include "render/editor_options.h"

#include <QColor>
#include <QString>

#include <optional>

namespace frambolt {

class RectangleBindings {
public:
    explicit RectangleBindings(BindingCommits& commits);

    // 0…1, the alpha of the annotation's colour; the colour controls take the new colour.
    EditorBinding<double> selectedAnnotationColorOpacityBinding();

    // "none", "color", "image" or "video"; any other string is ignored.
    EditorBinding<QString> selectedRectangleFillStyleBinding();
    // A colour fill without a colour of its own starts from the line colour at 24 %; an
    // image fill drops a movie, a video fill anything but a movie.
    void updateSelectedRectangleFillStyle(AnnotationRectFillStyle style);

    // Picking a fill colour makes the fill a colour fill and drops its image or video; the
    // opaque binding keeps the fill's opacity, the other takes the colour's own alpha.
    EditorBinding<QColor> selectedRectangleFillColorBinding();
    EditorBinding<QColor> selectedRectangleFillOpaqueColorBinding();
    void updateSelectedRectangleFillColor(const QColor& colour, bool preserveCurrentOpacity);
    // Percent; only a stored colour fill takes it.
    EditorBinding<double> selectedRectangleFillOpacityBinding();
    EditorBinding<double> selectedRectangleFillNormalizedOpacityBinding(); // 0…1
    // Slider 0…5 (none … ultra thick), rounded; reads 0 unless the fill is a colour fill.
    EditorBinding<double> selectedRectangleBackgroundMaterialBinding();
    EditorBinding<double> selectedRectangleContainerShadowStrengthBinding(); // 0…100

    // Percent of the media; a text box that fitted its text becomes fixed.
    EditorBinding<double> selectedAnnotationWidthBinding();
    EditorBinding<double> selectedAnnotationHeightBinding();
    EditorBinding<double> selectedAnnotationCornerRadiusBinding(); // 0…80
    // Each given part changes; the others stay.
    void updateSelectedAnnotationDimensions(std::optional<double> widthPercent,
                                            std::optional<double> heightPercent,
                                            std::optional<double> cornerRadius);

private:
    // The selected annotation when it is a rectangle of rect geometry.
    const EditorAnnotation* selectedRectangle() const;
    double sizePercent(bool width) const;

    BindingCommits& m_commits;
};

} // namespace frambolt
