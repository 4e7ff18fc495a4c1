#pragma once

// The soft shadow under a text box or a rectangle annotation (the container shadow).
//
// Thread contract: pure functions, callable from any thread.

#include "project/zel_annotation.h"

#include <QColor>
#include <QPointF>

#include <optional>

namespace frambolt {

struct ContainerShadowConfiguration {
    QColor color;
    double blurRadius = 0; // the shadow's blur radius; its Gaussian σ is half of it
    QPointF offset;        // y upward, as the box metrics measure: negative is downward
};

// None without `includeShadow`, without a visible container (background colour, material,
// or a stroke), at strength 0.01 or less, and for a material box in the live preview
// (`renderMaterialShadowInRaster` false), which draws the material and its shadow itself.
std::optional<ContainerShadowConfiguration>
resolvedTextContainerShadowConfiguration(const ZelAnnotation& annotation, double scale,
                                         bool includeShadow, bool renderMaterialShadowInRaster);

// None without `includeShadow` or a stored strength, and without a visible rectangle (a
// colour, image or video fill, a backdrop material, or a line).
std::optional<ContainerShadowConfiguration>
resolvedRectangleContainerShadowConfiguration(const ZelAnnotation& annotation, double scale,
                                              bool includeShadow);

} // namespace frambolt
