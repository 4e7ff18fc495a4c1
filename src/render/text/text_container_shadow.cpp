/*
 * Decides whether a text box or a rectangle casts a soft shadow, and how it looks. Both resolvers
 * take the same path: the caller's flag, the strength cut by effectiveStrength, a test that
 * something visible can cast the shadow, then configuration, which turns strength and scale into
 * colour, blur and offset. No state is kept, and a text's background, stroke and material come
 * from the shared text resolvers.
 */
#include "render/text/text_container_shadow.h"

#include "render/editor_options.h"
#include "render/text/text_defaults.h"

#include <algorithm>

namespace frambolt {

namespace {

// Caps the strength at 100 and gives none from 0.01 down, so zero and negative values draw
// nothing.
std::optional<double> effectiveStrength(double stored)
{
    if (stored <= 0.01)
        return std::nullopt;
    return std::min(stored, 100.0);
}

// At strength 100 and scale 1 the alpha is 0.36, the blur 20.4 and the offset 11.424 downward. At
// small scales blur and offset stay at 1 or more.
ContainerShadowConfiguration configuration(double strength, double scale)
{
    QColor color(0, 0, 0);
    color.setAlphaF(static_cast<float>(0.16 + 0.2 * std::min(strength / 100, 1.0)));
    const double blurRadius = std::max(scale * (2.4 + 0.18 * strength), 1.0);
    return {color, blurRadius, QPointF(0, -std::max(0.56 * blurRadius, 1.0))};
}

} // namespace

std::optional<ContainerShadowConfiguration>
resolvedTextContainerShadowConfiguration(const ZelAnnotation& annotation, double scale,
                                         bool includeShadow, bool renderMaterialShadowInRaster)
{
    if (!includeShadow)
        return std::nullopt;
    const TextBackgroundMaterial material = resolvedTextBackgroundMaterial(annotation);
    if (material != TextBackgroundMaterial::none && !renderMaterialShadowInRaster)
        return std::nullopt;
    // An unset strength counts as the default 100 here, while a rectangle without one gets no
    // shadow.
    const auto strength = effectiveStrength(annotation.textContainerShadowStrength.value_or(
        TextAnnotationDefaults::captionContainerShadowStrength));
    if (!strength)
        return std::nullopt;
    const bool visible =
        resolvedTextBackgroundColor(annotation) || material != TextBackgroundMaterial::none ||
        (annotation.textStrokeWidth.value_or(0) > 0 && resolvedTextStrokeColor(annotation));
    if (!visible)
        return std::nullopt;
    return configuration(*strength, scale);
}

std::optional<ContainerShadowConfiguration>
resolvedRectangleContainerShadowConfiguration(const ZelAnnotation& annotation, double scale,
                                              bool includeShadow)
{
    if (!includeShadow || !annotation.rectContainerShadowStrength)
        return std::nullopt;
    const auto strength = effectiveStrength(*annotation.rectContainerShadowStrength);
    if (!strength)
        return std::nullopt;
    // For another tool the fill is ignored, so a line wider than 0.01 has to justify the shadow.
    const bool isRectangle = annotation.toolRawValue == rawValue(EditorTool::rectangle);
    const auto fill = enumFromRawValue<AnnotationRectFillStyle>(annotation.rectFillStyleRawValue);
    const bool filled = isRectangle && fill && *fill != AnnotationRectFillStyle::none;
    const bool hasMaterial =
        isRectangle && fill == AnnotationRectFillStyle::color &&
        enumFromRawValue<TextBackgroundMaterial>(annotation.rectBackgroundMaterialRawValue) &&
        *enumFromRawValue<TextBackgroundMaterial>(annotation.rectBackgroundMaterialRawValue) !=
            TextBackgroundMaterial::none;
    if (!filled && !hasMaterial && annotation.lineWidth <= 0.01)
        return std::nullopt;
    return configuration(*strength, scale);
}

} // namespace frambolt
