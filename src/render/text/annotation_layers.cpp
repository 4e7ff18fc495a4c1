/*
 * Draws annotations onto transparent stage-sized pictures, either one alone or the visible ones of
 * a frame in list order, later ones on top. The frame path opens its picture and painter at the
 * first annotation that shows, then finds each one's look, paints it, and adds its shape to a
 * backdrop mask if it has a material. Painters are shifted by the stage's top left, for the
 * picture and the masks alike, so both line up pixel for pixel.
 */
#include "render/text/annotation_layers.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

QImage transparentStage(const QRectF& stage)
{
    QImage image(annotationPixelSize(stage.size(), 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

QSize annotationPixelSize(const QSizeF& size, double scale)
{
    const double s = std::max(scale, 1.0);
    return QSize(std::max(1, int(std::lround(size.width() * s))),
                 std::max(1, int(std::lround(size.height() * s))));
}

std::optional<QImage> singleAnnotationPicture(const ZelAnnotation& annotation,
                                              const AnnotationLayerInputs& inputs,
                                              std::map<QString, QImage>& htmlCache)
{
    QImage picture = transparentStage(inputs.stageRect);
    // The caller's map is moved in and moved back after painting, so snapshots taken here are kept
    // without copying the map.
    AnnotationPaintCaches caches{std::move(htmlCache)};
    bool drew = false;
    {
        QPainter painter(&picture);
        painter.translate(-inputs.stageRect.topLeft());
        drew = paintAnnotation(painter, annotation, inputs, caches);
    }
    htmlCache = std::move(caches.html);
    if (!drew)
        return std::nullopt;
    return picture;
}

AnnotationLayers annotationLayersForExport(const std::vector<ZelAnnotation>& annotations,
                                           const AnnotationLayerInputs& inputs, bool blurAllowed,
                                           QImage* stage)
{
    AnnotationLayers layers;
    AnnotationPaintCaches caches; // for this frame's annotations
    AnnotationLayerInputs at = inputs;
    at.time = std::max(inputs.time, 0.0);
    at.timelineDuration = std::max(inputs.timelineDuration, 0.1);
    QImage* target = nullptr; // the picture drawn on, once an annotation shows
    std::optional<QPainter> painter;
    bool anyDrawn = false;
    // An empty rectangle means that nothing is drawn yet. One annotation with unknown bounds
    // resets it for the rest of the frame, as the union below needs both values.
    layers.drawnWithin = QRect();
    for (const ZelAnnotation& annotation : annotations) {
        if (annotation.isHidden.value_or(false))
            continue;
        const TransitionVisualState look = annotationLookAt(annotation, at);
        // Written as a negation so that a NaN opacity is skipped too; a skipped annotation adds no
        // backdrop mask either.
        if (!(look.opacity > 0.001))
            continue;
        if (!target) {
            // Drawn on in place: a copy shared before the painter ends would be detached.
            if (stage && stage->size() == annotationPixelSize(at.stageRect.size(), 1) &&
                stage->format() == QImage::Format_ARGB32_Premultiplied)
                target = stage;
            else
                target = &(layers.picture = transparentStage(at.stageRect));
            painter.emplace(target);
            painter->translate(-at.stageRect.topLeft());
        }
        std::optional<QRect> drawnWithin;
        anyDrawn |= paintAnnotationWithLook(*painter, annotation, look, at, caches, blurAllowed,
                                            &drawnWithin);
        if (layers.drawnWithin && drawnWithin)
            *layers.drawnWithin |= *drawnWithin;
        else
            layers.drawnWithin.reset();

        // A material blurs what lies behind it, within the annotation's shape in its look.
        const auto backdrop = annotationBackdropArea(annotation, at);
        if (!backdrop)
            continue;
        // Materials of one blur radius share one mask: the backdrop lies under every
        // annotation, so blurring it once within all their shapes is the same picture.
        const bool shared = !layers.backdropBlurs.empty() &&
                            layers.backdropBlurs.back().blurRadius == backdrop->blurRadius;
        // Compared with the last mask alone: radii 8, 8, 12, 8 in list order give three masks.
        if (!shared)
            layers.backdropBlurs.push_back({backdrop->blurRadius, transparentStage(at.stageRect)});
        {
            QPainter maskPainter(&layers.backdropBlurs.back().mask);
            maskPainter.setRenderHint(QPainter::Antialiasing);
            maskPainter.translate(-at.stageRect.topLeft());
            const QPointF centre = annotationLookCentre(annotation, at);
            // The look's fade weakens the mask too; where two shapes at 0.5 overlap, the coverage
            // is 0.75.
            maskPainter.setOpacity(std::clamp(look.opacity, 0.0, 1.0));
            maskPainter.translate(centre.x() + look.horizontalOffset,
                                  centre.y() + look.verticalOffset);
            // With centre (100, 50), offset (10, 0) and scale 2, the point (110, 50) lands at
            // (130, 50), the same mapping paintAnnotationWithLook uses.
            maskPainter.scale(look.scale, look.scale);
            maskPainter.translate(-centre);
            maskPainter.fillPath(backdrop->area, Qt::white);
        }
    }
    if (painter)
        painter->end();
    if (!anyDrawn)
        layers.picture = QImage(); // nothing drawn at all leaves no picture
    else if (target == stage)
        layers.picture = *stage;
    return layers;
}

} // namespace frambolt
