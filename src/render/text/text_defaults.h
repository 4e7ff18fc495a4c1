#pragma once

// The effective value of every optional text field of an annotation: the editor's text and
// caption defaults, and the resolvers that apply them. This is the only place where an unset
// text field gets its value; preview, export, the text renderer, the canvas and the
// inspector all ask here. An annotation is a caption exactly when its role is "caption".
//
// Lengths are points of the 1080-point-high reference canvas; offsets are percentages.
// Colours are straight RGBA, components 0…1.
//
// Thread contract: pure functions and constants, callable from any thread.

#include "project/zel_annotation.h"
#include "render/annotation_roles.h"
#include "render/editor_options.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace frambolt {

// The editor's text and annotation defaults.
struct TextAnnotationDefaults {
    static constexpr double textFontSize = 24;
    static constexpr double captionFontSize = 24;
    static constexpr double textFontWeight = 0; // regular on the −1…1 weight scale
    static constexpr double captionFontWeight = 0;
    static constexpr double textLineHeightMultiple = 1.0;
    static constexpr double textLetterSpacing = -0.4;
    static constexpr double captionLetterSpacing = -0.4;
    static constexpr bool captionFitsText = true;
    static constexpr double captionPadding = 12;
    static constexpr double captionTextContainerHorizontalPaddingReduction = 3;
    static constexpr double textBottomMargin = 0;
    static constexpr double captionBottomMargin = 40;
    static constexpr TextBottomMarginAnchor textBottomMarginAnchor = TextBottomMarginAnchor::layer;
    static constexpr TextBottomMarginAnchor captionBottomMarginAnchor =
        TextBottomMarginAnchor::canvas;
    static constexpr double textContentOffsetX = 0;
    static constexpr double textActiveWordHorizontalPadding = 3;
    static constexpr double textActiveWordOffsetX = 0;
    static constexpr double textActiveWordOffsetY = 50;
    static constexpr double captionActiveWordOffsetY = 3;
    static constexpr double captionCornerRadius = 18;
    static constexpr double captionStrokeWidth = 1;
    static constexpr double captionShadowStrength = 40;
    static constexpr double captionContainerShadowStrength = 100;
    static constexpr double captionFixedWidthNormalized = 0.78;
    static constexpr double captionVerticalOffsetPoints = 100;
    static constexpr double minimumGeneratedCaptionDuration = 1.0;
    static constexpr double annotationShapeCornerRadius = 8;
    static constexpr double annotationStrokeWidth = 4;
    static constexpr double insertedAnnotationDuration = 2.0;
    static constexpr AnnotationTextAlignment textAlignment = AnnotationTextAlignment::center;

    static inline const RGBAColorData captionTextColor{1, 1, 1, 1};
    static inline const RGBAColorData captionBackgroundColor{0, 0, 0, 0.62};
    static inline const RGBAColorData captionStrokeColor{0, 0, 0, 0.2};
    static inline const RGBAColorData captionActiveWordBackgroundColor{1, 1, 1, 0.3};
    static inline const RGBAColorData annotationBaseColor{1.0, 0.23, 0.19, 1};

    // The font-picker entry that stands for the system font.
    static QString annotationSystemFontOption() { return QStringLiteral("__system_font__"); }
    static QString htmlAnnotationContent();
};

// Typography.
double resolvedBaseFontSize(
    const ZelAnnotation& annotation); // fontSize > 0.01, else max(2.6 lineWidth, 13)
double resolvedTextFontWeight(const ZelAnnotation& annotation); // clamped to −1…1
double resolvedTextLineHeightMultiple(const ZelAnnotation& annotation);
double resolvedTextLetterSpacing(const ZelAnnotation& annotation);
AnnotationTextAlignment resolvedTextAlignment(const ZelAnnotation& annotation);
AnnotationContainerHorizontalAlignment
resolvedTextContainerHorizontalAlignment(const ZelAnnotation& annotation);
AnnotationContainerVerticalAlignment
resolvedTextContainerVerticalAlignment(const ZelAnnotation& annotation);
// The option nearest to a weight; on equal distance the earlier (lighter) one.
const AnnotationFontWeightOption& fontWeightOption(double weight);

// Box and position.
double resolvedTextBottomMargin(const ZelAnnotation& annotation); // −240…240
double defaultTextBottomMargin(const ZelAnnotation& annotation);
TextBottomMarginAnchor resolvedTextBottomMarginAnchor(const ZelAnnotation& annotation);
double resolvedTextHorizontalPadding(const ZelAnnotation& annotation);
double resolvedTextVerticalPadding(const ZelAnnotation& annotation);
double resolvedTextContentOffsetX(const ZelAnnotation& annotation); // −100…100
double resolvedTextContentOffsetY(const ZelAnnotation& annotation); // −100…100
double resolvedTextStrokeWidth(const ZelAnnotation& annotation);
double resolvedTextShadowStrength(const ZelAnnotation& annotation);          // 0…100
double resolvedTextContainerShadowStrength(const ZelAnnotation& annotation); // 0…100
double resolvedShapeCornerRadius(const ZelAnnotation& annotation);
double resolvedTextStartAnimationDelay(const ZelAnnotation& annotation); // 0…1 s
TextStartAnimationMode resolvedTextStartAnimationMode(const ZelAnnotation& annotation);
// Unset or unrecognised: none.
TextBackgroundMaterial resolvedTextBackgroundMaterial(const ZelAnnotation& annotation);
bool centersTextHorizontallyOnCanvas(const ZelAnnotation& annotation);

// Active word.
double resolvedTextActiveWordHorizontalPadding(const ZelAnnotation& annotation);
double resolvedTextActiveWordOffsetX(const ZelAnnotation& annotation); // −100…100
double resolvedTextActiveWordOffsetY(const ZelAnnotation& annotation); // −100…100
RGBAColorData resolvedTextActiveWordTextColor(const ZelAnnotation& annotation);
std::optional<RGBAColorData> resolvedTextActiveWordBackgroundColor(const ZelAnnotation& annotation);

// Colours that are absent, or transparent (alpha 0.001 or less), give none.
std::optional<RGBAColorData> resolvedTextBackgroundColor(const ZelAnnotation& annotation);
std::optional<RGBAColorData> resolvedTextStrokeColor(const ZelAnnotation& annotation);

// Blur radius of a backdrop material at a render scale (below 0.2 counts as 0.2).
double backdropBlurRadius(TextBackgroundMaterial material, double scale);

// The normalised centre of a box placed in a grid cell of the reference size.
QPointF textPositionDisplayedCenter(PositionGridPlacement cell, const QSizeF& boxSize,
                                    const QSizeF& referenceSize);

// What the grid cell of a text's current position needs besides the annotation.
struct TextPositionInputs {
    QSizeF referenceSize; // the inspector's reference canvas (canvas anchor) or media size
    QSizeF boxSize;       // the box at the playhead time
    QSizeF boxSizeWithoutTime;
};
// The cell nearest to a text annotation's current position; the centre cell for other
// geometry.
PositionGridPlacement resolvedTextPosition(const ZelAnnotation& annotation,
                                           const TextPositionInputs& inputs);

} // namespace frambolt
