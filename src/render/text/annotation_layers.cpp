#include "render/text/annotation_layers.h"

#include "render/compositor/compositor_image_operations.h"
#include "render/text/html_annotation_snapshot.h"
#include "render/text/text_annotation_renderer.h"
#include "render/text/text_box_measure.h"
#include "render/text/text_defaults.h"
#include "render/transitions/transition_models.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kDefaultCornerRadius = 8;
constexpr double kHighlightAlpha = 0.24;
constexpr double kHTMLFontSize = 15;

QImage transparentStage(const QRectF& stage)
{
    QImage image(annotationPixelSize(stage.size(), 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

double cornerRadius(const ZelAnnotation& annotation, double scale)
{
    return scale * std::max(annotation.shapeCornerRadius.value_or(kDefaultCornerRadius), 0.0);
}

TextBackgroundMaterial rectangleMaterial(const ZelAnnotation& annotation)
{
    return enumFromRawValue<TextBackgroundMaterial>(annotation.rectBackgroundMaterialRawValue)
        .value_or(TextBackgroundMaterial::none);
}

double materialWhite(TextBackgroundMaterial material)
{
    switch (material) {
    case TextBackgroundMaterial::none: return 0;
    case TextBackgroundMaterial::ultraThin: return 0.1;
    case TextBackgroundMaterial::thin: return 0.16;
    case TextBackgroundMaterial::regular: return 0.22;
    case TextBackgroundMaterial::thick: return 0.3;
    case TextBackgroundMaterial::ultraThick: return 0.38;
    }
    return 0;
}

QPainterPath roundedPath(const QRectF& rect, double radius)
{
    QPainterPath path;
    const double r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    return path;
}

std::optional<EditorTool> toolOf(const ZelAnnotation& annotation)
{
    return enumFromRawValue<EditorTool>(QStringView(annotation.toolRawValue));
}

void drawRectangle(QPainter& painter, const ZelAnnotation& annotation, const QRectF& rect,
                   double scale)
{
    const QPainterPath path = roundedPath(rect, cornerRadius(annotation, scale));
    const auto fill = enumFromRawValue<AnnotationRectFillStyle>(annotation.rectFillStyleRawValue)
                          .value_or(AnnotationRectFillStyle::none);
    if (fill == AnnotationRectFillStyle::color) {
        if (const double white = materialWhite(rectangleMaterial(annotation)); white > 0)
            painter.fillPath(path, QColor::fromRgbF(1, 1, 1, float(white)));
        if (annotation.rectFillColor)
            painter.fillPath(path, annotation.rectFillColor->qColor());
    }
    const double width = std::max(scale * annotation.lineWidth, 0.0);
    if (width > 0)
        painter.strokePath(path, QPen(annotation.color.qColor(), width));
}

std::optional<QImage> htmlPicture(const ZelAnnotation& annotation, const QRectF& rect,
                                  const AnnotationLayerInputs& inputs,
                                  std::map<QString, QImage>& cache)
{
    const QString html = annotation.htmlContent.value_or(inputs.defaultHTMLContent);
    const double scale = inputs.annotationScale;
    const QString key = htmlSnapshotCacheKey(html, rect.size(), scale);
    if (const auto cached = cache.find(key); cached != cache.end())
        return cached->second;
    if (inputs.htmlSnapshot) {
        if (auto snapshot = inputs.htmlSnapshot(html, rect.size(), scale)) {
            cache[key] = *snapshot;
            return snapshot;
        }
    }
    // Without a snapshot: wrapped text, not kept (a later frame may get the snapshot).
    return htmlFallbackTextImage(html, rect.size(), scale * kHTMLFontSize,
                                 {std::max(scale * 6, 4.0), std::max(scale * 5, 3.0)},
                                 cornerRadius(annotation, scale), std::max(scale, 1.0));
}

// Where a text annotation's picture goes on the stage: its box centred on the anchor.
std::optional<std::pair<QRectF, QImage>> placedText(const ZelAnnotation& annotation,
                                                    const ZelAnnotationGeometry::Text& text,
                                                    const AnnotationLayerInputs& inputs)
{
    const QRectF reference = inputs.canvasRect;
    const double scale = inputs.annotationScale;
    const double margin = resolvedTextBottomMargin(annotation);
    double x = text.point.x;
    double y = text.point.y - margin / 1080;
    if (resolvedTextBottomMarginAnchor(annotation) == TextBottomMarginAnchor::canvas) {
        if (centersTextHorizontallyOnCanvas(annotation))
            x = 0.5;
        const double height = resolvedTextBoxSize(annotation, text.value, reference.size(), scale,
                                                  std::nullopt, inputs.textEnvironment.resolveFont)
                                  .height();
        const double half = height / (2 * std::max(reference.height(), 1.0));
        const double anchor = annotation.textBottomAnchorNormalized
                                  ? std::clamp(*annotation.textBottomAnchorNormalized, 0.0, 1.0)
                                  : std::clamp(1 - text.point.y - half, 0.0, 1.0);
        y = 1 - (margin / 1080 + anchor) - half;
    }
    x = std::clamp(x, 0.0, 1.0);
    y = std::clamp(y, 0.0, 1.0);

    TextAnnotationRenderRequest request;
    request.annotation = annotation;
    request.value = text.value;
    request.mediaSize = reference.size();
    request.scale = scale;
    request.includeShadow = true;
    request.renderMaterialShadowInRaster = true;
    request.timelineTime = inputs.time;
    const auto entry = renderedTextAnnotationImage(request, inputs.textEnvironment);
    if (!entry || entry->image.isNull())
        return std::nullopt;
    const QSizeF canvas = entry->metrics.canvasSize;
    const QRectF box = entry->metrics.boxRectFromTop();
    const QPointF anchorPoint(reference.left() + x * reference.width(),
                              reference.top() + y * reference.height());
    const QPointF origin(
        anchorPoint.x() - (box.left() - std::max(canvas.width() - box.right(), 0.0)) / 2 -
            canvas.width() / 2,
        anchorPoint.y() - (box.top() - std::max(canvas.height() - box.bottom(), 0.0)) / 2 -
            canvas.height() / 2);
    return std::pair{QRectF(origin, canvas), entry->image};
}

// The centre the annotation's look scales about.
QPointF annotationCentre(const ZelAnnotation& annotation, const AnnotationLayerInputs& inputs)
{
    if (const auto* rect = annotation.geometry.asRect())
        return denormalizedAnnotationRect(rect->rect, inputs.canvasRect).center();
    if (const auto* path = annotation.geometry.asPath(); path && !path->points.empty()) {
        QRectF bounds;
        for (const ZelPoint& p : path->points) {
            const QPointF point(inputs.canvasRect.left() + p.x * inputs.canvasRect.width(),
                                inputs.canvasRect.top() + p.y * inputs.canvasRect.height());
            bounds = bounds.isNull() ? QRectF(point, QSizeF(0, 0))
                                     : bounds.united(QRectF(point, QSizeF(0, 0)));
        }
        return bounds.center();
    }
    if (const auto* text = annotation.geometry.asText())
        if (const auto placed = placedText(annotation, *text, inputs))
            return placed->first.center();
    return inputs.stageRect.center();
}

// Draws a stage-sized picture with the annotation's look at this time.
void drawWithLook(QPainter& painter, QImage picture, const TransitionVisualState& state,
                  const QPointF& centre)
{
    const bool blurredLook = state.blurRadius > 0.5;
    if (blurredLook)
        picture = blurred(picture, state.blurRadius);
    painter.save();
    painter.setOpacity(std::clamp(state.opacity, 0.0, 1.0));
    if (blurredLook || std::abs(state.horizontalOffset) > 0.01 ||
        std::abs(state.verticalOffset) > 0.01 || std::abs(state.scale - 1) > 0.0001) {
        // Scaled about the annotation's centre, then moved right and down.
        painter.translate(centre.x() + state.horizontalOffset, centre.y() + state.verticalOffset);
        painter.scale(state.scale, state.scale);
        painter.translate(-centre);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPointF(0, 0), picture);
    painter.restore();
}

TransitionVisualState lookAt(const ZelAnnotation& annotation, const AnnotationLayerInputs& inputs)
{
    // Text drawn letter by letter or word by word animates its own start: no layer intro.
    if (annotation.geometry.asText() && annotationUsesStaggeredTextStartAnimation(annotation)) {
        const auto model = resolvedAnnotationTransitionModel(annotation, inputs.timelineDuration);
        if (model.animationDuration > 0.0001 && inputs.time < model.transitionOutStart)
            return {};
    }
    return annotationTransitionRenderState(annotation, inputs.time, inputs.timelineDuration);
}

} // namespace

QRectF denormalizedAnnotationRect(const ZelRect& rect, const QRectF& canvasRect)
{
    return QRectF(canvasRect.left() + rect.x * canvasRect.width(),
                  canvasRect.top() + rect.y * canvasRect.height(), rect.width * canvasRect.width(),
                  rect.height * canvasRect.height());
}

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
    const double scale = inputs.annotationScale;
    QImage picture = transparentStage(inputs.stageRect);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-inputs.stageRect.topLeft());

    if (const auto* path = annotation.geometry.asPath()) {
        if (path->points.empty())
            return std::nullopt;
        QPainterPath line;
        for (size_t i = 0; i < path->points.size(); ++i) {
            const QPointF point(
                inputs.canvasRect.left() + path->points[i].x * inputs.canvasRect.width(),
                inputs.canvasRect.top() + path->points[i].y * inputs.canvasRect.height());
            i == 0 ? line.moveTo(point) : line.lineTo(point);
        }
        QPen pen(annotation.color.qColor(), std::max(scale * annotation.lineWidth, 0.0));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(line, pen);
        return picture;
    }
    if (const auto* text = annotation.geometry.asText()) {
        const auto placed = placedText(annotation, *text, inputs);
        if (!placed)
            return std::nullopt;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(placed->first, placed->second,
                          QRectF(QPointF(0, 0), placed->first.size()));
        return picture;
    }
    const auto* rectShape = annotation.geometry.asRect();
    if (!rectShape)
        return std::nullopt;
    const QRectF rect = denormalizedAnnotationRect(rectShape->rect, inputs.canvasRect);
    const double radius = cornerRadius(annotation, scale);
    switch (toolOf(annotation).value_or(EditorTool::select)) {
    case EditorTool::rectangle: drawRectangle(painter, annotation, rect, scale); return picture;
    case EditorTool::blur:
        painter.fillPath(roundedPath(rect, radius), annotation.color.qColor());
        return picture;
    case EditorTool::highlight: {
        QColor colour = annotation.color.qColor();
        colour.setAlphaF(kHighlightAlpha);
        painter.fillPath(roundedPath(rect, radius), colour);
        return picture;
    }
    case EditorTool::html: {
        const auto page = htmlPicture(annotation, rect, inputs, htmlCache);
        if (!page)
            return std::nullopt;
        painter.setClipPath(roundedPath(rect, radius));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect, *page);
        return picture;
    }
    case EditorTool::select:
    case EditorTool::draw:
    case EditorTool::text: return std::nullopt;
    }
    return std::nullopt;
}

AnnotationLayers annotationLayersForExport(const std::vector<ZelAnnotation>& annotations,
                                           const AnnotationLayerInputs& inputs)
{
    AnnotationLayers layers;
    std::map<QString, QImage> htmlCache; // for this frame's annotations
    AnnotationLayerInputs at = inputs;
    at.time = std::max(inputs.time, 0.0);
    at.timelineDuration = std::max(inputs.timelineDuration, 0.1);
    std::optional<QPainter> painter;
    for (const ZelAnnotation& annotation : annotations) {
        if (annotation.isHidden.value_or(false))
            continue;
        const TransitionVisualState state = lookAt(annotation, at);
        if (state.opacity <= 0.001)
            continue;
        const QPointF centre = annotationCentre(annotation, at) - at.stageRect.topLeft();
        if (const auto picture = singleAnnotationPicture(annotation, at, htmlCache)) {
            if (layers.picture.isNull()) {
                layers.picture = transparentStage(at.stageRect);
                painter.emplace(&layers.picture);
            }
            drawWithLook(*painter, *picture, state, centre);
        }
        // Rectangles with a background material blur what lies behind them.
        const auto* rectShape = annotation.geometry.asRect();
        const TextBackgroundMaterial material = rectangleMaterial(annotation);
        if (!rectShape || toolOf(annotation) != EditorTool::rectangle ||
            material == TextBackgroundMaterial::none)
            continue;
        const double radius = backdropBlurRadius(material, at.annotationScale);
        const QRectF rect = denormalizedAnnotationRect(rectShape->rect, at.canvasRect)
                                .translated(-at.stageRect.topLeft());
        if (radius <= 0.05 || rect.width() <= 0.5 || rect.height() <= 0.5)
            continue;
        QImage mask = transparentStage(at.stageRect);
        {
            QPainter maskPainter(&mask);
            maskPainter.setRenderHint(QPainter::Antialiasing);
            maskPainter.fillPath(roundedPath(rect, cornerRadius(annotation, at.annotationScale)),
                                 Qt::white);
        }
        QImage placed = transparentStage(at.stageRect);
        {
            QPainter placedPainter(&placed);
            drawWithLook(placedPainter, mask, state, centre);
        }
        layers.backdropBlurs.push_back({radius, placed});
    }
    return layers;
}

} // namespace frambolt
