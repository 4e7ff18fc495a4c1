#pragma once

// The image of one text annotation or caption at one timeline time and scale: its box
// (container shadow, backdrop material tint, background colour, stroke) and its text
// (highlighted word pills, glyphs, text shadow, staggered start animation). The live
// preview, the canvas drag preview and the export all draw text through
// `renderedTextAnnotationImage`, which looks the render key up in the render cache (4096
// images, 192 MiB) and renders only on a miss.
//
// Images are ARGB32 premultiplied, one pixel per point of the canvas size (which already
// includes the scale), pixel (0, 0) at the canvas' top left; an image may be up to one pixel
// wider and higher than the canvas size, the extra at its right and bottom. The preview
// passes its media size, scale 1, includeShadow true and renderMaterialShadowInRaster false
// (it draws the material itself); the export passes its size and scale with both true.
//
// Thread contract: callable from any thread (export renders off the GUI thread); the caches
// are mutex-guarded and nothing else is shared.

#include "project/zel_annotation.h"
#include "render/text/text_layout.h"
#include "render/transitions/transition_models.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

namespace frambolt {

struct TextAnnotationRenderRequest {
    ZelAnnotation annotation;
    QString value; // the annotation's text
    QSizeF mediaSize;
    double scale = 1;
    bool includeShadow = true;
    bool renderMaterialShadowInRaster = false;
    std::optional<double> timelineTime;
};

struct TextAnnotationRenderMetrics {
    QSizeF canvasSize;
    QRectF boxRect; // the text box inside the canvas, y measured from the bottom

    // The box with y measured from the top, as the image's pixels are.
    QRectF boxRectFromTop() const;
    bool operator==(const TextAnnotationRenderMetrics&) const = default;
};

struct TextAnnotationRenderCacheEntry {
    QImage image;
    TextAnnotationRenderMetrics metrics;
};

QString textAnnotationRenderCacheKey(const TextAnnotationRenderRequest& request,
                                     const TextRenderEnvironment& environment);

// The canvas: the box with room for the start animation and the container shadow.
TextAnnotationRenderMetrics textAnnotationRenderMetrics(const TextAnnotationRenderRequest& request,
                                                        const TextRenderEnvironment& environment);

// None when the canvas is 0.5 points or less in either direction.
std::optional<QImage>
uncachedRenderedTextAnnotationImage(const TextAnnotationRenderRequest& request,
                                    const TextAnnotationRenderMetrics& metrics,
                                    const TextRenderEnvironment& environment);

// Key, cache lookup, and on a miss metrics, render and store (cost width × height × 4).
std::shared_ptr<const TextAnnotationRenderCacheEntry>
renderedTextAnnotationImage(const TextAnnotationRenderRequest& request,
                            const TextRenderEnvironment& environment);

// The pill of the highlighted word around its line rectangle `rect` (y downward).
QRectF activeWordBackgroundDrawRect(const QRectF& rect, const ZelAnnotation& annotation,
                                    double scale);

// The look of the start-animation unit `index` at a timeline time (the final look without
// one).
TransitionVisualState textStartAnimationUnitState(const ZelAnnotation& annotation, int index,
                                                  std::optional<double> timelineTime,
                                                  double timelineDuration);

} // namespace frambolt
