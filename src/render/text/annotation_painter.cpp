/*
 * Turns an annotation's stored geometry, normalised to the canvas, into drawing on a painter that
 * works in stage pixels. For a timed frame, a plain look is painted directly, while one that
 * fades, moves, scales or blurs is first drawn on a per-thread layer and then laid down
 * transformed. The drawing itself is picked by geometry kind and, for rectangles, by tool. The
 * picture, the point it scales about and its backdrop shape come from the same placement helpers,
 * so they agree. HTML snapshots are kept in the caller's caches from one call to the next.
 */
#include "render/text/annotation_painter.h"

#include "render/annotation_visibility.h"
#include "render/frame/compositor_image_operations.h"
#include "render/effects/image_blur.h"
#include "render/text/html_annotation_snapshot.h"
#include "render/text/text_box_measure.h"
#include "render/text/text_container_shadow.h"
#include "render/text/text_defaults.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kHighlightCornerRadius = 8;
constexpr double kHighlightAlpha = 0.24;
constexpr double kDefaultFillAlpha = 0.24;
constexpr double kHTMLFontSize = 15;
constexpr double kVideoFillFramesPerSecond = 30;
// Bottom margins are stored against this height: a margin of 54 is 54 ÷ 1080 = 0.05 of the
// reference rectangle's height, whatever its size in pixels.
constexpr double kBottomMarginUnit = 1080;

// Empty for a stored value that names no tool; paintAnnotationWithin then treats the shape like
// the select tool and draws nothing.
std::optional<EditorTool> toolOf(const ZelAnnotation& annotation)
{
    return enumFromRawValue<EditorTool>(QStringView(annotation.toolRawValue));
}

// An unknown stored style reads as no fill, so the rectangle still gets its shadow and outline.
AnnotationRectFillStyle fillStyle(const ZelAnnotation& annotation)
{
    return enumFromRawValue<AnnotationRectFillStyle>(annotation.rectFillStyleRawValue)
        .value_or(AnnotationRectFillStyle::none);
}

QPointF placed(const ZelPoint& p, const QRectF& canvas)
{
    return {canvas.left() + p.x * canvas.width(), canvas.top() + p.y * canvas.height()};
}

// The container shadow of a rounded shape: the shape in the shadow colour, blurred, moved.
void paintShapeShadow(QPainter& painter, const QPainterPath& shape,
                      const ContainerShadowConfiguration& shadow)
{
    // Room for the blur to fade out: a radius of 10 gives 15 + 2 = 17 pixels on each side, while
    // the blur below is called with 5.
    const double margin = std::ceil(shadow.blurRadius * 1.5) + 2;
    const QRectF bounds = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
    const QRect pixels = bounds.toAlignedRect();
    if (pixels.isEmpty())
        return;
    QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The image starts at a whole pixel, so the shape keeps its fractional position and its
        // shadow edge falls where the shape's own edge does.
        p.translate(-pixels.topLeft());
        p.fillPath(shape, shadow.color);
    }
    if (shadow.blurRadius > 0.05)
        image = blurred(image, shadow.blurRadius / 2);
    // The stored vertical offset counts upwards and the painter's downwards, hence the sign: an
    // offset of (0, −4) puts the shadow 4 pixels lower.
    painter.drawImage(QPointF(pixels.topLeft()) + QPointF(shadow.offset.x(), -shadow.offset.y()),
                      image);
}

// Paints from back to front: shadow, fill, outline. A fill that can't be had is left out and the
// outline is still stroked.
void paintRectangle(QPainter& painter, const ZelAnnotation& annotation, const QRectF& rect,
                    const AnnotationPaintContext& context)
{
    const double scale = context.annotationScale;
    const QPainterPath path =
        roundedAnnotationPath(rect, annotationCornerRadius(annotation, scale));
    if (const auto shadow = resolvedRectangleContainerShadowConfiguration(annotation, scale, true))
        paintShapeShadow(painter, path, *shadow);
    switch (fillStyle(annotation)) {
    case AnnotationRectFillStyle::none: break;
    case AnnotationRectFillStyle::color:
        // The material's white goes under the fill colour: a translucent fill is lightened by it,
        // an opaque one hides it. The blur of what lies behind is not done here; its area comes
        // from annotationBackdropArea.
        if (const double white = materialTintWhite(resolvedRectangleBackgroundMaterial(annotation));
            white > 0)
            painter.fillPath(path, QColor::fromRgbF(1, 1, 1, float(white)));
        painter.fillPath(path, resolvedRectFillColor(annotation).qColor());
        break;
    case AnnotationRectFillStyle::image:
    case AnnotationRectFillStyle::video: {
        const auto request =
            annotationRectFillRequest(annotation, context.time, context.timelineDuration);
        if (!request || !context.fillPicture)
            break;
        const auto picture = context.fillPicture(*request);
        if (!picture || picture->isNull())
            break;
        painter.save();
        painter.setClipPath(path, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Fills the rectangle keeping the picture's aspect; the overflow is cut.
        const QSizeF source = picture->size();
        // The larger ratio covers both sides: a 1600 × 900 picture on a 400 × 400 rectangle takes
        // max(0.25, 0.444), is drawn at about 711 × 400, and loses about 156 at the left and
        // right.
        const double cover =
            std::max(rect.width() / source.width(), rect.height() / source.height());
        const QSizeF drawn = source * cover;
        painter.drawImage(QRectF(rect.center() - QPointF(drawn.width(), drawn.height()) / 2, drawn),
                          *picture);
        painter.restore();
        break;
    }
    }
    const double width = std::max(scale * annotation.lineWidth, 0.0);
    // A pen of width 0 would be Qt's cosmetic one-pixel line, so a zero width has to skip the
    // stroke.
    if (width > 0) {
        QPen pen(annotation.color.qColor(), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.strokePath(path, pen);
    }
}

// Tries the cache, then the snapshot callback, then plain wrapped text. Snapshots are cached and
// the fallback is not, so the callback is asked again on each later call until it delivers.
std::optional<QImage> htmlPicture(const ZelAnnotation& annotation, const QRectF& rect,
                                  const AnnotationPaintContext& context,
                                  AnnotationPaintCaches& caches)
{
    const QString html = annotation.htmlContent.value_or(context.defaultHTMLContent);
    const double scale = context.annotationScale;
    // Size and scale are part of the key, as the same HTML laid out in another box or at another
    // scale is another picture.
    const QString key = htmlSnapshotCacheKey(html, rect.size(), scale);
    if (const auto cached = caches.html.find(key); cached != caches.html.end())
        return cached->second;
    // The page is laid out at the box's size in the preview's points and drawn at the scale,
    // so every stage shows the same layout the editor does, only sharper or coarser.
    if (context.htmlSnapshot && scale > 0) {
        // A 600 × 300 pixel box at scale 2 is requested as 300 × 150 points. The check for a
        // positive scale also guards this division.
        if (auto snapshot = context.htmlSnapshot(annotation.id, html, rect.size() / scale, scale)) {
            caches.html[key] = *snapshot;
            return snapshot;
        }
    }
    // Without a snapshot: wrapped text, not kept (a later frame may get the snapshot).
    return htmlFallbackTextImage(html, rect.size(), scale * kHTMLFontSize,
                                 {std::max(scale * 6, 4.0), std::max(scale * 5, 3.0)},
                                 annotationCornerRadius(annotation, scale), std::max(scale, 1.0));
}

QRectF pathBounds(const ZelAnnotationGeometry::Path& path, const QRectF& canvas)
{
    // Starting inside out lets the first point set all four sides; with no points the infinities
    // would remain, so the return gives an empty rectangle instead.
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const ZelPoint& p : path.points) {
        const QPointF point = placed(p, canvas);
        left = std::min(left, point.x());
        right = std::max(right, point.x());
        top = std::min(top, point.y());
        bottom = std::max(bottom, point.y());
    }
    return path.points.empty() ? QRectF() : QRectF(QPointF(left, top), QPointF(right, bottom));
}

// The stage-sized layer a moving annotation is drawn into: one per thread, clear whenever it
// is handed out, so a frame neither asks the system for fresh memory (cleared page by page)
// nor clears the whole stage again.
QImage& clearLayer(QSize size)
{
    thread_local QImage layer;
    // Someone else still holding the memory would see it drawn into: start a new one.
    if (layer.size() != size || !layer.isDetached()) {
        layer = QImage(size, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
    }
    // A reused layer is not cleared here. Whoever draws on it must clear everything drawn before
    // returning, or the next annotation on this thread would show the remains.
    return layer;
}

} // namespace

// Negative radii become 0 here; the upper limit depends on the rectangle and is applied in
// roundedAnnotationPath.
double annotationCornerRadius(const ZelAnnotation& annotation, double scale)
{
    return scale * std::max(annotation.shapeCornerRadius.value_or(
                                TextAnnotationDefaults::annotationShapeCornerRadius),
                            0.0);
}

RGBAColorData resolvedRectFillColor(const ZelAnnotation& annotation)
{
    if (annotation.rectFillColor)
        return *annotation.rectFillColor;
    // The annotation's own alpha is replaced, not multiplied: an opaque outline colour gives a
    // fill at 0.24.
    RGBAColorData colour = annotation.color;
    colour.alpha = kDefaultFillAlpha;
    return colour;
}

// A material stored on another tool or another fill style has no effect. Both the white tint and
// the backdrop blur ask here, so they switch on and off together.
TextBackgroundMaterial resolvedRectangleBackgroundMaterial(const ZelAnnotation& annotation)
{
    if (toolOf(annotation) != EditorTool::rectangle ||
        fillStyle(annotation) != AnnotationRectFillStyle::color)
        return TextBackgroundMaterial::none;
    return enumFromRawValue<TextBackgroundMaterial>(annotation.rectBackgroundMaterialRawValue)
        .value_or(TextBackgroundMaterial::none);
}

// The alpha of the white laid under the fill; 0 makes paintRectangle skip that step.
double materialTintWhite(TextBackgroundMaterial material)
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

// Names the picture a media fill needs, without reading the file. The key tells requests apart: a
// still has one key for all times, a video one per frame step.
std::optional<AnnotationRectFillRequest> annotationRectFillRequest(const ZelAnnotation& annotation,
                                                                   double timelineTime,
                                                                   double timelineDuration)
{
    if (toolOf(annotation) != EditorTool::rectangle || !annotation.rectFillMediaURL)
        return std::nullopt;
    const AnnotationRectFillStyle style = fillStyle(annotation);
    if (style != AnnotationRectFillStyle::image && style != AnnotationRectFillStyle::video)
        return std::nullopt;
    const QUrl& url = *annotation.rectFillMediaURL;
    // A URL that isn't a local file still gives its path component, so a bare path without a
    // scheme works.
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    if (path.isEmpty())
        return std::nullopt;
    const QString extension = QFileInfo(path).suffix().toLower();
    const bool isVideo = extension == u"mov" || extension == u"mp4" || extension == u"m4v";
    // Style and file must agree: an image style on a .mp4 file, or a video style on a .png, gives
    // no fill. Every extension other than the three above counts as an image.
    if (isVideo != (style == AnnotationRectFillStyle::video))
        return std::nullopt;
    AnnotationRectFillRequest request;
    request.path = QFileInfo(path).absoluteFilePath();
    request.isVideo = isVideo;
    if (!isVideo) {
        request.key = request.path;
        return request;
    }
    const double start = resolvedAnnotationTiming(annotation, timelineDuration).start;
    // Video time runs from the annotation's start, not the timeline's. Times before the start and
    // non-finite times give the first frame.
    const double elapsed = std::isfinite(timelineTime) ? std::max(timelineTime - start, 0.0) : 0.0;
    // Snapped to 30 steps a second so that nearby times share a key: 1.02 s is 30.6 steps, rounds
    // to 31, and gives 1.0333 with the key ending in #1.033. Three decimals are enough to keep
    // neighbouring steps apart.
    request.localTime = std::round(elapsed * kVideoFillFramesPerSecond) / kVideoFillFramesPerSecond;
    request.key = request.path + u'#' + QString::asprintf("%.3f", request.localTime);
    return request;
}

QRectF denormalizedAnnotationRect(const ZelRect& rect, const QRectF& canvasRect)
{
    return QRectF(canvasRect.left() + rect.x * canvasRect.width(),
                  canvasRect.top() + rect.y * canvasRect.height(), rect.width * canvasRect.width(),
                  rect.height * canvasRect.height());
}

QPainterPath roundedAnnotationPath(const QRectF& rect, double radius)
{
    QPainterPath path;
    // Half the shorter side is the limit: a radius of 30 on a 40 × 20 rectangle becomes 10, which
    // makes a pill.
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    return path;
}

// The canvas anchor measures against the stage rectangle, and any other anchor against canvasRect,
// despite the names.
QRectF textReferenceRect(const ZelAnnotation& annotation, const QRectF& canvasRect,
                         const QRectF& stageRect)
{
    return resolvedTextBottomMarginAnchor(annotation) == TextBottomMarginAnchor::canvas
               ? stageRect
               : canvasRect;
}

// Gives the centre of the text box in stage pixels. Painting and annotationLookCentre both rely on
// it, so they must pass a box height measured in the same way.
QPointF textAnnotationCentre(const ZelAnnotation& annotation, const ZelPoint& point,
                             double boxHeight, const QRectF& canvasRect, const QRectF& stageRect)
{
    const QRectF reference = textReferenceRect(annotation, canvasRect, stageRect);
    const double margin = resolvedTextBottomMargin(annotation) / kBottomMarginUnit;
    double x = point.x;
    // The margin lifts the text: a point at 0.9 with a margin of 108 is placed at 0.8.
    double y = point.y - margin;
    if (resolvedTextBottomMarginAnchor(annotation) == TextBottomMarginAnchor::canvas) {
        if (centersTextHorizontallyOnCanvas(annotation))
            x = 0.5;
        // Half the box height as a fraction of the reference height; the minimum of 1 avoids a
        // division by zero.
        const double half = boxHeight / std::max(reference.height(), 1.0) * 0.5;
        // The anchor is the gap between the box's bottom and the reference's bottom, before the
        // margin. A stored one holds the bottom edge still when the text grows taller. One derived
        // from the stored point cancels out in y, giving point.y − margin unless a clamp cuts in.
        double anchor = 0;
        if (annotation.textBottomAnchorNormalized)
            anchor = std::clamp(*annotation.textBottomAnchorNormalized, 0.0, 1.0);
        else if (const auto* stored = annotation.geometry.asText())
            anchor = std::clamp(1 - stored->point.y - half, 0.0, 1.0);
        // Anchor 0.05, margin 0.05 and half 0.05 give y = 0.85, so the box's bottom is at 0.9,
        // which is 0.1 above the reference's.
        y = 1 - (margin + anchor) - half;
    }
    // The clamp holds the centre within the reference, not the box: a large box may still reach
    // past the edge.
    x = std::clamp(x, 0.0, 1.0);
    y = std::clamp(y, 0.0, 1.0);
    return {reference.left() + x * reference.width(), reference.top() + y * reference.height()};
}

std::optional<PlacedTextAnnotation> placedTextAnnotation(const ZelAnnotation& annotation,
                                                         const ZelAnnotationGeometry::Text& text,
                                                         const AnnotationPaintContext& context)
{
    const double scale = context.annotationScale;
    const QSizeF mediaSize = context.canvasRect.size();
    // The height is measured before rendering because the bottom anchor needs it to find the
    // centre.
    const double boxHeight = resolvedTextBoxSize(annotation, text.value, mediaSize, scale,
                                                 std::nullopt, context.textEnvironment.resolveFont)
                                 .height();
    const QPointF centre = textAnnotationCentre(annotation, text.point, boxHeight,
                                                context.canvasRect, context.stageRect);
    TextAnnotationRenderRequest request;
    request.annotation = annotation;
    request.value = text.value;
    request.mediaSize = mediaSize;
    request.scale = scale;
    request.includeShadow = true;
    request.renderMaterialShadowInRaster = true;
    request.timelineTime = context.time;
    // A copy, as the context is const and the timeline duration has to be filled in for this
    // rendering.
    TextRenderEnvironment environment = context.textEnvironment;
    environment.timelineDuration = context.timelineDuration;
    auto entry = renderedTextAnnotationImage(request, environment);
    if (!entry || entry->image.isNull())
        return std::nullopt;
    const QSizeF canvas = entry->metrics.canvasSize;
    // The box needn't be centred in the image. With an image 200 wide, a box from 30 to 180 and a
    // centre at 500, the origin is 500 − (30 − 20) ÷ 2 − 100 = 395, and the box's middle, 395 +
    // 105, falls on 500.
    const QRectF box = entry->metrics.boxRectFromTop();
    // The image goes where the text box's centre falls on the anchor, whatever its margins.
    const QPointF origin(
        centre.x() - (box.left() - std::max(canvas.width() - box.right(), 0.0)) / 2 -
            canvas.width() / 2,
        centre.y() - (box.top() - std::max(canvas.height() - box.bottom(), 0.0)) / 2 -
            canvas.height() / 2);
    return PlacedTextAnnotation{QRectF(origin, canvas), box.translated(origin), std::move(entry)};
}

namespace {

// The device pixels a picture laid on `rect` through the painter reaches: those the rectangle
// touches and one more about them for the smooth scaling's rounding; unknown once the
// painter rotates or shears.
std::optional<QRect> pixelsReached(const QPainter& painter, const QRectF& rect)
{
    const QTransform& transform = painter.worldTransform();
    if (transform.type() > QTransform::TxScale)
        return std::nullopt;
    // Rounded outwards first: a side from 10.2 to 20.5 becomes 10 to 21, then 9 to 22.
    return transform.mapRect(rect).toAlignedRect().adjusted(-1, -1, 1, 1);
}

// paintAnnotation, also giving in `drawnWithin` (when asked) the device pixels outside which it
// has drawn nothing, where it knows them: a text's picture laid at its place, its edge pixels
// included. Left empty for drawings and shapes, whose strokes and shadows reach further.
bool paintAnnotationWithin(QPainter& painter, const ZelAnnotation& annotation,
                           const AnnotationPaintContext& context, AnnotationPaintCaches& caches,
                           std::optional<QRect>* drawnWithin)
{
    const double scale = context.annotationScale;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Each exit after the save goes through here, so the pen, hints and clip set below don't leak
    // into the caller's painter.
    const auto done = [&painter](bool drew) {
        painter.restore();
        return drew;
    };
    if (const auto* path = annotation.geometry.asPath()) {
        if (path->points.empty())
            return done(false);
        QPolygonF line;
        line.reserve(qsizetype(path->points.size()) + 1);
        for (const ZelPoint& p : path->points)
            line << placed(p, context.canvasRect);
        if (line.size() == 1)
            line << line.front(); // a dot under round caps
        QPen pen(annotation.color.qColor(), std::max(scale * annotation.lineWidth, 0.0),
                 Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(line);
        return done(true);
    }
    if (const auto* text = annotation.geometry.asText()) {
        const auto placedText = placedTextAnnotation(annotation, *text, context);
        if (!placedText)
            return done(false);
        // The source part has the target's size, so one image pixel covers one unit and the text
        // isn't resized at this step.
        painter.drawImage(placedText->imageRect, placedText->entry->image,
                          QRectF(QPointF(0, 0), placedText->imageRect.size()));
        if (drawnWithin)
            *drawnWithin = pixelsReached(painter, placedText->imageRect);
        return done(true);
    }
    const auto* rectShape = annotation.geometry.asRect();
    if (!rectShape)
        return done(false);
    const QRectF rect = denormalizedAnnotationRect(rectShape->rect, context.canvasRect);
    switch (toolOf(annotation).value_or(EditorTool::select)) {
    case EditorTool::rectangle:
        paintRectangle(painter, annotation, rect, context);
        // Counts as drawn even when the rectangle has neither fill nor outline.
        return done(true);
    case EditorTool::blur:
        // For this tool the shape is just filled with the stored colour; no pixels are blurred
        // here.
        painter.fillPath(roundedAnnotationPath(rect, annotationCornerRadius(annotation, scale)),
                         annotation.color.qColor());
        return done(true);
    case EditorTool::highlight: {
        // Highlights keep their own fixed corner, whatever the stored radius.
        QColor colour = annotation.color.qColor();
        // Replaces whatever alpha the stored colour has.
        colour.setAlphaF(float(kHighlightAlpha));
        painter.fillPath(roundedAnnotationPath(rect, kHighlightCornerRadius * scale), colour);
        return done(true);
    }
    case EditorTool::html: {
        const auto page = htmlPicture(annotation, rect, context, caches);
        if (!page)
            return done(false);
        // Cuts the page to the rounded corners; intersecting keeps a clip the caller may have set.
        painter.setClipPath(roundedAnnotationPath(rect, annotationCornerRadius(annotation, scale)),
                            Qt::IntersectClip);
        painter.drawImage(rect, *page);
        return done(true);
    }
    case EditorTool::select:
    case EditorTool::draw:
    case EditorTool::text: return done(false);
    }
    return done(false);
}

} // namespace

bool paintAnnotation(QPainter& painter, const ZelAnnotation& annotation,
                     const AnnotationPaintContext& context, AnnotationPaintCaches& caches)
{
    return paintAnnotationWithin(painter, annotation, context, caches, nullptr);
}

// Gives the default look at rest, and otherwise the transition's state at the context's time.
// Staggered text is the exception: until its outro starts it keeps the default look as a whole,
// while placedTextAnnotation passes the time on to the text's own rendering.
TransitionVisualState annotationLookAt(const ZelAnnotation& annotation,
                                       const AnnotationPaintContext& context)
{
    if (context.atRest)
        return {};
    if (annotation.geometry.asText() && annotationUsesStaggeredTextStartAnimation(annotation)) {
        const auto model = resolvedAnnotationTransitionModel(annotation, context.timelineDuration);
        if (model.animationDuration > 0.0001 && context.time < model.transitionOutStart)
            return {};
    }
    return annotationTransitionRenderState(annotation, context.time, context.timelineDuration);
}

// The point the look scales about, in stage pixels. It must match where the annotation is painted,
// or scaling would also shift it. An empty path, having no bounds, falls through to the stage's
// centre.
QPointF annotationLookCentre(const ZelAnnotation& annotation, const AnnotationPaintContext& context)
{
    if (const auto* rect = annotation.geometry.asRect())
        return denormalizedAnnotationRect(rect->rect, context.canvasRect).center();
    if (const auto* path = annotation.geometry.asPath(); path && !path->points.empty())
        return pathBounds(*path, context.canvasRect).center();
    if (const auto* text = annotation.geometry.asText()) {
        const double boxHeight =
            resolvedTextBoxSize(annotation, text->value, context.canvasRect.size(),
                                context.annotationScale, std::nullopt,
                                context.textEnvironment.resolveFont)
                .height();
        return textAnnotationCentre(annotation, text->point, boxHeight, context.canvasRect,
                                    context.stageRect);
    }
    return context.stageRect.center();
}

// In drawnWithin an empty rectangle means nothing was drawn, and no value means the extent is
// unknown; callers must keep the two apart.
bool paintAnnotationWithLook(QPainter& painter, const ZelAnnotation& annotation,
                             const TransitionVisualState& look,
                             const AnnotationPaintContext& context, AnnotationPaintCaches& caches,
                             bool blurAllowed, std::optional<QRect>* drawnWithin)
{
    if (drawnWithin)
        *drawnWithin = QRect(); // nothing drawn yet
    // Clamping leaves NaN as it is, and NaN would pass the test below, so it is turned into 0
    // first.
    const double opacity = std::clamp(std::isnan(look.opacity) ? 0.0 : look.opacity, 0.0, 1.0);
    if (opacity <= 0.001)
        return false;
    const bool blurred_ = blurAllowed && look.blurRadius > 0.5;
    const bool moved = std::abs(look.horizontalOffset) > 0.01 ||
                       std::abs(look.verticalOffset) > 0.01 || std::abs(look.scale - 1) > 0.0001;
    // A look within these tolerances of the plain one skips the layer, which saves the search, the
    // copy and a second resampling.
    if (!blurred_ && opacity >= 0.999 && !moved) {
        if (drawnWithin)
            drawnWithin->reset(); // known for texts only
        return paintAnnotationWithin(painter, annotation, context, caches, drawnWithin);
    }

    // A layer of the stage's size: the opacity applies to the whole annotation at once.
    const QRectF stage = context.stageRect;
    // Rounded up so that a fractional stage keeps its last partial column and row: 1919.5 gives
    // 1920.
    QImage& layer = clearLayer(QSize(std::max(1, int(std::ceil(stage.width()))),
                                     std::max(1, int(std::ceil(stage.height())))));
    bool drew = false;
    std::optional<QRect> painted;
    {
        // This painter ends with the block, before the layer's pixels are read and changed
        // directly.
        QPainter p(&layer);
        p.translate(-stage.topLeft());
        drew = paintAnnotationWithin(p, annotation, context, caches, &painted);
    }
    // The layer is clear outside what was drawn, so only that part is searched when known.
    const QRect covered = painted ? coveredRect(layer, *painted) : coveredRect(layer);
    if (!drew || covered.isEmpty()) {
        // The layer has to be left clear on this exit too.
        clearRect(layer, covered);
        return drew;
    }
    // The rest of the layer stays clear under the blur, so only the painted part and the
    // border the blur can reach are blurred and drawn: the same pixels at a small part of
    // the cost of the whole stage. Two clear pixels more keep the smooth scaling of the
    // part's edges what it is on the whole layer.
    const int reach = (blurred_ ? gaussianBlurReach(look.blurRadius) : 0) + 2;
    // Without blur the border is 2: a painted part of 100 × 40 at (10, 0) grows to 104 × 44 at (8,
    // −2), and the cut to the layer leaves 104 × 42 at (8, 0).
    const QRect part = covered.adjusted(-reach, -reach, reach, reach) & layer.rect();
    // A view into the layer's memory, which outlives it.
    QImage piece(layer.bits() + part.y() * layer.bytesPerLine() + part.x() * 4, part.width(),
                 part.height(), layer.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
    if (blurred_)
        gaussianBlurInPlace(piece, look.blurRadius);
    const QPointF centre = annotationLookCentre(annotation, context);
    painter.save();
    // Multiplied, so an opacity already set on the caller's painter still counts.
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scaled about the annotation's centre, then moved right and down.
    painter.translate(centre.x() + look.horizontalOffset, centre.y() + look.verticalOffset);
    painter.scale(look.scale, look.scale);
    painter.translate(-centre);
    const QRectF laid(stage.topLeft() + QPointF(part.topLeft()), QSizeF(part.size()));
    painter.drawImage(laid.topLeft(), piece);
    // Has to come before restore(), while the painter still carries the look's offset and scale.
    if (drawnWithin)
        *drawnWithin = pixelsReached(painter, laid);
    painter.restore();
    // Comes after the drawing, because the piece shares this memory.
    clearRect(layer, part); // the blur may have spread into the border
    return true;
}

// The shape is given where the annotation rests, without its look; annotationLayersForExport
// applies the look's offset, scale and opacity when it draws the mask. A blur too weak to see or a
// rectangle at most half a pixel wide or high gives nothing.
std::optional<AnnotationBackdropArea> annotationBackdropArea(const ZelAnnotation& annotation,
                                                             const AnnotationPaintContext& context)
{
    const double scale = context.annotationScale;
    if (const auto* rectShape = annotation.geometry.asRect()) {
        const TextBackgroundMaterial material = resolvedRectangleBackgroundMaterial(annotation);
        if (material == TextBackgroundMaterial::none)
            return std::nullopt;
        const QRectF rect = denormalizedAnnotationRect(rectShape->rect, context.canvasRect);
        const double radius = backdropBlurRadius(material, scale);
        if (radius <= 0.05 || rect.width() <= 0.5 || rect.height() <= 0.5)
            return std::nullopt;
        return AnnotationBackdropArea{
            roundedAnnotationPath(rect, annotationCornerRadius(annotation, scale)), radius};
    }
    if (const auto* text = annotation.geometry.asText()) {
        const TextBackgroundMaterial material = resolvedTextBackgroundMaterial(annotation);
        if (material == TextBackgroundMaterial::none)
            return std::nullopt;
        // The text is rendered to learn its box, so text that can't be rendered gets no backdrop
        // either.
        const auto placedText = placedTextAnnotation(annotation, *text, context);
        const double radius = backdropBlurRadius(material, scale);
        if (!placedText || radius <= 0.05)
            return std::nullopt;
        // Uses the text box and not the whole image, whose margins around the box would otherwise
        // blur the backdrop too.
        return AnnotationBackdropArea{
            roundedAnnotationPath(placedText->boxRect, annotationCornerRadius(annotation, scale)),
            radius};
    }
    // Drawn paths have no material and end here.
    return std::nullopt;
}

} // namespace frambolt
