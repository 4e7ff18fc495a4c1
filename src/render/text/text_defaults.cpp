/*
 * Turns the optional, loosely ranged fields of an annotation into values that drawing code can use
 * directly. Most resolvers read one field, put a default in its place when it is unset, and clamp
 * the result; for several of them the default depends on whether the annotation is a caption. The
 * last two functions convert between a normalised text centre and a cell of a five by five grid,
 * and are inverses as long as margins and anchors add nothing. Nothing here holds state, so the
 * order of calls is free.
 */
#include "render/text/text_defaults.h"

#include "core/finite_number.h"
#include "render/caption_style.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

using D = TextAnnotationDefaults;

// Treats a nearly transparent colour like an unset one, so callers can test for a background or
// stroke by presence alone.
std::optional<RGBAColorData> visibleColor(const std::optional<RGBAColorData>& color)
{
    if (!color || color->alpha <= 0.001)
        return std::nullopt;
    return color;
}

} // namespace

QString TextAnnotationDefaults::htmlAnnotationContent()
{
    return QStringLiteral("<div style=\"font: 600 24px -apple-system, SF Pro Display, Inter, "
                          "sans-serif; color: #ffffff;\">HTML Element</div>");
}

double resolvedBaseFontSize(const ZelAnnotation& annotation)
{
    if (annotation.fontSize && *annotation.fontSize > 0.01)
        return *annotation.fontSize;
    // Without a usable font size the line width sets it: width 10 gives 26, while width 4 gives
    // 10.4 and is raised to 13.
    return std::max(annotation.lineWidth * 2.6, 13.0);
}

double resolvedTextFontWeight(const ZelAnnotation& annotation)
{
    return annotation.fontWeight ? clampNumber(*annotation.fontWeight, -1, 1) : D::textFontWeight;
}

double resolvedTextLineHeightMultiple(const ZelAnnotation& annotation)
{
    // Zero and negative multiples count as unset, which keeps the line height made from this value
    // above zero.
    if (annotation.lineHeightMultiple && *annotation.lineHeightMultiple > 0.01)
        return *annotation.lineHeightMultiple;
    return D::textLineHeightMultiple;
}

double resolvedTextLetterSpacing(const ZelAnnotation& annotation)
{
    return annotation.letterSpacing.value_or(D::textLetterSpacing);
}

AnnotationTextAlignment resolvedTextAlignment(const ZelAnnotation& annotation)
{
    return enumFromRawValue<AnnotationTextAlignment>(annotation.textAlignmentRawValue)
        .value_or(D::textAlignment);
}

AnnotationContainerHorizontalAlignment
resolvedTextContainerHorizontalAlignment(const ZelAnnotation& annotation)
{
    return enumFromRawValue<AnnotationContainerHorizontalAlignment>(
               annotation.textContainerHorizontalAlignmentRawValue)
        .value_or(AnnotationContainerHorizontalAlignment::center);
}

AnnotationContainerVerticalAlignment
resolvedTextContainerVerticalAlignment(const ZelAnnotation& annotation)
{
    return enumFromRawValue<AnnotationContainerVerticalAlignment>(
               annotation.textContainerVerticalAlignmentRawValue)
        .value_or(AnnotationContainerVerticalAlignment::center);
}

// The first option is taken as the best before the loop starts, so the list must hold at least one
// entry. The strict comparison is what lets the earlier option win a tie.
const AnnotationFontWeightOption& fontWeightOption(double weight)
{
    const auto& options = annotationFontWeightOptions();
    std::size_t best = 0;
    for (std::size_t i = 1; i < options.size(); ++i)
        if (std::abs(options[i].rawValue - weight) < std::abs(options[best].rawValue - weight))
            best = i;
    return options[best];
}

double resolvedTextBottomMargin(const ZelAnnotation& annotation)
{
    // The clamp comes after the default is filled in, so stored and default margins obey the same
    // range.
    return clampNumber(annotation.textBottomMargin.value_or(defaultTextBottomMargin(annotation)),
                       -240, 240);
}

double defaultTextBottomMargin(const ZelAnnotation& annotation)
{
    return isCaption(annotation) ? D::captionBottomMargin : D::textBottomMargin;
}

TextBottomMarginAnchor resolvedTextBottomMarginAnchor(const ZelAnnotation& annotation)
{
    return enumFromRawValue<TextBottomMarginAnchor>(annotation.textBottomMarginAnchorRawValue)
        .value_or(isCaption(annotation) ? D::captionBottomMarginAnchor : D::textBottomMarginAnchor);
}

// Captions are padded less at the sides than above and below: a stored padding of 12 gives 9 here
// and 12 in resolvedTextVerticalPadding. A padding of 2 would fall to -1 and is held at 0.
double resolvedTextHorizontalPadding(const ZelAnnotation& annotation)
{
    const double padding = std::max(annotation.textPadding.value_or(0), 0.0);
    if (!isCaption(annotation))
        return padding;
    return std::max(padding - D::captionTextContainerHorizontalPaddingReduction, 0.0);
}

double resolvedTextVerticalPadding(const ZelAnnotation& annotation)
{
    return std::max(annotation.textPadding.value_or(0), 0.0);
}

double resolvedTextContentOffsetX(const ZelAnnotation& annotation)
{
    return clampNumber(annotation.textContentOffsetX.value_or(D::textContentOffsetX), -100, 100);
}

double resolvedTextContentOffsetY(const ZelAnnotation& annotation)
{
    // The font name goes along because the normalisation takes it as an input; the horizontal
    // offset has no such dependence.
    return normalizedTextContentOffsetY(annotation.textContentOffsetY, annotation.fontName);
}

double resolvedTextStrokeWidth(const ZelAnnotation& annotation)
{
    return std::max(annotation.textStrokeWidth.value_or(0), 0.0);
}

double resolvedTextShadowStrength(const ZelAnnotation& annotation)
{
    return clampNumber(annotation.textShadowStrength.value_or(D::captionShadowStrength), 0, 100);
}

double resolvedTextContainerShadowStrength(const ZelAnnotation& annotation)
{
    return clampNumber(
        annotation.textContainerShadowStrength.value_or(D::captionContainerShadowStrength), 0, 100);
}

double resolvedShapeCornerRadius(const ZelAnnotation& annotation)
{
    return std::max(annotation.shapeCornerRadius.value_or(D::annotationShapeCornerRadius), 0.0);
}

double resolvedTextStartAnimationDelay(const ZelAnnotation& annotation)
{
    return clampNumber(annotation.textStartAnimationDelay.value_or(0.04), 0, 1);
}

TextStartAnimationMode resolvedTextStartAnimationMode(const ZelAnnotation& annotation)
{
    return enumFromRawValue<TextStartAnimationMode>(annotation.textStartAnimationModeRawValue)
        .value_or(TextStartAnimationMode::all);
}

TextBackgroundMaterial resolvedTextBackgroundMaterial(const ZelAnnotation& annotation)
{
    return enumFromRawValue<TextBackgroundMaterial>(annotation.textBackgroundMaterialRawValue)
        .value_or(TextBackgroundMaterial::none);
}

bool centersTextHorizontallyOnCanvas(const ZelAnnotation& annotation)
{
    const auto* text = annotation.geometry.asText();
    // The tolerance of 0.0001 lets a centre that picked up rounding noise still count as exactly
    // centred. resolvedTextPosition then uses 0.5 itself.
    return resolvedTextBottomMarginAnchor(annotation) == TextBottomMarginAnchor::canvas &&
           isCaption(annotation) && text && std::abs(text->point.x - 0.5) <= 0.0001;
}

double resolvedTextActiveWordHorizontalPadding(const ZelAnnotation& annotation)
{
    return std::max(
        annotation.textActiveWordHorizontalPadding.value_or(D::textActiveWordHorizontalPadding),
        0.0);
}

double resolvedTextActiveWordOffsetX(const ZelAnnotation& annotation)
{
    return clampNumber(annotation.textActiveWordOffsetX.value_or(D::textActiveWordOffsetX), -100,
                       100);
}

double resolvedTextActiveWordOffsetY(const ZelAnnotation& annotation)
{
    // The fallback differs by role, 3 for captions and 50 for other text, so changing an
    // annotation's role moves an active word whose offset is unset.
    const double fallback =
        isCaption(annotation) ? D::captionActiveWordOffsetY : D::textActiveWordOffsetY;
    return clampNumber(annotation.textActiveWordOffsetY.value_or(fallback), -100, 100);
}

RGBAColorData resolvedTextActiveWordTextColor(const ZelAnnotation& annotation)
{
    // Unset means the text's own colour, so the active word then keeps the full base colour even
    // where other words are dimmed.
    return annotation.textActiveWordTextColor.value_or(annotation.color);
}

std::optional<RGBAColorData> resolvedTextActiveWordBackgroundColor(const ZelAnnotation& annotation)
{
    // A stored colour wins even when it is fully transparent, which lets a caption switch off its
    // default pill. This resolver does not filter by alpha, so a caller has to test it, as
    // activeWordOverflowPadding does.
    if (annotation.textActiveWordBackgroundColor)
        return annotation.textActiveWordBackgroundColor;
    if (isCaption(annotation))
        return D::captionActiveWordBackgroundColor;
    return std::nullopt;
}

std::optional<RGBAColorData> resolvedTextBackgroundColor(const ZelAnnotation& annotation)
{
    return visibleColor(annotation.textBackgroundColor);
}

std::optional<RGBAColorData> resolvedTextStrokeColor(const ZelAnnotation& annotation)
{
    return visibleColor(annotation.textStrokeColor);
}

double backdropBlurRadius(TextBackgroundMaterial material, double scale)
{
    // The floor keeps some blur at tiny scales: thin at scale 0.1 gives 14 * 0.2 = 2.8, not 1.4.
    const double s = scale < 0.2 ? 0.2 : scale;
    switch (material) {
    case TextBackgroundMaterial::none: return 0;
    case TextBackgroundMaterial::ultraThin: return 8 * s;
    case TextBackgroundMaterial::thin: return 14 * s;
    case TextBackgroundMaterial::regular: return 20 * s;
    case TextBackgroundMaterial::thick: return 28 * s;
    case TextBackgroundMaterial::ultraThick: return 36 * s;
    }
    return 0;
}

QPointF textPositionDisplayedCenter(PositionGridPlacement cell, const QSizeF& boxSize,
                                    const QSizeF& referenceSize)
{
    const double w = std::max(referenceSize.width(), 1.0);
    const double h = std::max(referenceSize.height(), 1.0);
    // With the box held between 1 and the reference size, the free space below cannot be negative
    // and a box that is too large ends up centred.
    const double bw = clampNumber(boxSize.width(), 1, w);
    const double bh = clampNumber(boxSize.height(), 1, h);
    // Cells count row by row, five to a row. Index 7 is column 2, row 1, so fx is 0.5 and fy 0.25.
    // A 200 by 100 box on 1000 by 500 then has its centre at (100 + 0.5 * 800) / 1000 = 0.5 and
    // (50 + 0.25 * 400) / 500 = 0.3.
    const int index = static_cast<int>(caseIndex(cell));
    const double fx = (index % 5) * 0.25;
    const double fy = (index / 5) * 0.25;
    return {(bw / 2 + fx * std::max(w - bw, 0.0)) / w, (bh / 2 + fy * std::max(h - bh, 0.0)) / h};
}

PositionGridPlacement resolvedTextPosition(const ZelAnnotation& annotation,
                                           const TextPositionInputs& inputs)
{
    const auto* text = annotation.geometry.asText();
    if (!text)
        return PositionGridPlacement::center;
    const double w = std::max(inputs.referenceSize.width(), 1.0);
    const double h = std::max(inputs.referenceSize.height(), 1.0);
    const double bw = clampNumber(inputs.boxSize.width(), 1, w);
    const double bh = clampNumber(inputs.boxSize.height(), 1, h);
    const double margin = resolvedTextBottomMargin(annotation);

    double x = 0;
    double y = 0;
    if (resolvedTextBottomMarginAnchor(annotation) == TextBottomMarginAnchor::canvas) {
        x = centersTextHorizontallyOnCanvas(annotation) ? 0.5 : text->point.x;
        // The anchor is the gap between the box's lower edge and the canvas bottom, as a share of
        // the height. With no stored anchor it is worked out from the centre: y 0.9 and a box 108
        // high on 1080 give 1 - 0.9 - 0.05 = 0.05.
        const double anchor =
            annotation.textBottomAnchorNormalized
                ? clampNumber(*annotation.textBottomAnchorNormalized, 0, 1)
                : clampNumber(1 - text->point.y - inputs.boxSize.height() / h / 2, 0, 1);
        // Goes back from the lower edge to a centre, using the height measured without a time.
        // Continuing the example with margin 40 and the same height, y is 1 - (0.037 + 0.05) -
        // 0.05, about 0.863; a larger margin moves the text up.
        y = 1 - (margin / 1080 + anchor) - inputs.boxSizeWithoutTime.height() / h / 2;
    } else {
        x = text->point.x;
        y = text->point.y - margin / 1080;
    }
    x = clampNumber(x, 0, 1);
    y = clampNumber(y, 0, 1);
    // Undoes textPositionDisplayedCenter by turning the centre into a share of the free space: y
    // 0.3 with a 100 high box on 500 gives (150 - 50) / 400 = 0.25, row 1. With a free space of 1
    // or less the division is skipped and the centre itself picks the cell.
    if (w - bw > 1)
        x = (w * x - bw / 2) / (w - bw);
    if (h - bh > 1)
        y = (h * y - bh / 2) / (h - bh);
    const int column = std::clamp(static_cast<int>(std::round(clampNumber(x, 0, 1) * 4)), 0, 4);
    const int row = std::clamp(static_cast<int>(std::round(clampNumber(y, 0, 1) * 4)), 0, 4);
    // Relies on the enumerators being numbered row by row from 0 to 24, in step with the index
    // split above.
    return static_cast<PositionGridPlacement>(row * 5 + column);
}

} // namespace frambolt
