/*
 * Turns one annotation request into a cached image. The request is first reduced to a string key;
 * on a miss the canvas and box are measured, the box layer is painted, and a second layer with
 * word pills and glyphs is composited over it. Geometry follows one chain: the box size gives the
 * canvas, the box less padding gives the content rectangle, and the layout origin is placed inside
 * that. Metrics keep the box with y from the bottom, while painting uses y from the top, so the
 * rectangle is flipped once before drawing. The render cache is the only state shared between
 * calls here.
 */
#include "render/text/text_annotation_renderer.h"

#include "core/lru_cache.h"
#include "render/annotation_visibility.h"
#include "render/effects/image_blur.h"
#include "render/text/text_box_measure.h"
#include "render/text/text_container_shadow.h"
#include "render/text/text_defaults.h"
#include "render/text/text_word_timing.h"
#include "render/zoom_keyframes.h"

#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr std::size_t kRenderCacheCountLimit = 4096;
constexpr std::size_t kRenderCacheCostLimit = 0xC000000; // 192 MiB

using RenderCache = LruCache<QString, std::shared_ptr<const TextAnnotationRenderCacheEntry>>;

// A function-local static is built on first use, and the language guarantees that this happens
// once even when several threads arrive together.
RenderCache& renderCache()
{
    static RenderCache cache(kRenderCacheCountLimit, kRenderCacheCostLimit);
    return cache;
}

QString optionalNumber(const std::optional<double>& value)
{
    return value ? cacheKeyNumber(*value) : QStringLiteral("nil");
}

QString colorComponent(const std::optional<RGBAColorData>& color)
{
    return textAnnotationRenderCacheColorComponent(color);
}

// Sizes are rounded up so that a fractional canvas loses no edge: 100.2 by 40 gives 101 by 40
// pixels. The minimum of 1 keeps the image from being null. A new QImage holds uninitialised
// memory, so the fill is needed before anything is blended onto it.
QImage transparentCanvas(const QSizeF& size)
{
    QImage image(std::max(1, static_cast<int>(std::ceil(size.width()))),
                 std::max(1, static_cast<int>(std::ceil(size.height()))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    // The radius is capped at half the shorter side, so a 100 by 20 rectangle asked for radius 30
    // gets 10. A rectangle shrunk to a negative size would make the cap negative, hence the floor
    // of 0 on the next line.
    const double r = std::min({radius, rect.width() / 2, rect.height() / 2});
    path.addRoundedRect(rect, std::max(r, 0.0), std::max(r, 0.0));
    return path;
}

// Stands in for a backdrop material with plain white at rising opacity; nothing behind the text is
// sampled. `none` gives alpha 0, which textBoxLayer uses as its signal to skip the fill.
QColor materialTint(TextBackgroundMaterial material)
{
    double alpha = 0;
    switch (material) {
    case TextBackgroundMaterial::none: return QColor(Qt::transparent);
    case TextBackgroundMaterial::ultraThin: alpha = 0.1; break;
    case TextBackgroundMaterial::thin: alpha = 0.16; break;
    case TextBackgroundMaterial::regular: alpha = 0.22; break;
    case TextBackgroundMaterial::thick: alpha = 0.3; break;
    case TextBackgroundMaterial::ultraThick: alpha = 0.38; break;
    }
    QColor tint(255, 255, 255);
    tint.setAlphaF(static_cast<float>(alpha));
    return tint;
}

// The shadow of the box outside the box only: the filled shape moved and blurred, with the
// box itself cut out.
void drawContainerShadow(QPainter& painter, const QSizeF& canvas, const QPainterPath& box,
                         const ContainerShadowConfiguration& shadow)
{
    QImage layer = transparentCanvas(canvas);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        // The y offset is negated because a positive shadow offset means up, while the painter's y
        // axis points down. textAnnotationRenderMetrics reserves its extra room by the same
        // convention, so the two signs must change together.
        p.fillPath(box.translated(shadow.offset.x(), -shadow.offset.y()), shadow.color);
    }
    // The painter above lives in its own scope so that it has finished with the layer before the
    // blur touches the pixels. The blur spreads colour back under the box, which is why the
    // cut-out comes after it.
    gaussianBlurInPlace(layer, shadow.blurRadius / 2);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        // DestinationOut erases the layer wherever the opaque box shape covers it. Without this, a
        // translucent box fill would show its own shadow through itself.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.fillPath(box, Qt::black);
    }
    painter.drawImage(QPointF(0, 0), layer);
}

// The glyphs of a range with their text shadow, in canvas coordinates; `bounds` limits the
// scratch image of the shadow.
void drawGlyphsWithShadow(QPainter& painter, const TextLayoutSnapshot& layout,
                          const QPointF& origin, std::optional<TextRange> range,
                          const std::optional<TextShadowStyle>& shadow, const QRectF& bounds)
{
    if (shadow) {
        const double sigma = shadow->blurRadius / 2;
        // The scratch image reaches three sigmas plus 2 pixels beyond the bounds so the blur can
        // fade out. A blur radius of 8 gives sigma 4 and a margin of 14 on each side. The shadow
        // offset needs no room here, as it is applied only when the finished layer is drawn.
        const QRect area =
            bounds.adjusted(-3 * sigma - 2, -3 * sigma - 2, 3 * sigma + 2, 3 * sigma + 2)
                .toAlignedRect();
        if (!area.isEmpty()) {
            QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
            layer.fill(Qt::transparent);
            {
                QPainter p(&layer);
                p.setRenderHint(QPainter::Antialiasing);
                // Shifts canvas coordinates so that the area's top left lands on pixel (0, 0);
                // drawing the layer at that same corner later undoes the shift. Both must use the
                // integer rectangle, or the shadow would slide by a fraction of a pixel against
                // its glyphs.
                p.translate(-area.topLeft());
                layout.drawGlyphsTinted(p, origin, shadow->color, range);
            }
            gaussianBlurInPlace(layer, sigma);
            painter.drawImage(QPointF(area.topLeft()) + shadow->offset, layer);
        }
    }
    layout.drawGlyphs(painter, origin, range);
}

// One separately animated piece of text. `index` is the position in the full list of ranges, not
// in the list of drawn units, so leaving out an empty range does not bring the later units' start
// times forward.
struct StartAnimationUnit {
    int index = 0;
    TextRange range;
    QRectF bounds; // canvas coordinates
};

} // namespace

// Flips the vertical axis: on a canvas 100 high, a box 30 high with its bottom edge at 10 has its
// top at 100 - 10 - 30 = 60.
QRectF TextAnnotationRenderMetrics::boxRectFromTop() const
{
    return {boxRect.x(), canvasSize.height() - boxRect.y() - boxRect.height(), boxRect.width(),
            boxRect.height()};
}

// Whatever can change the pixels has to be in this key, or a stale image is returned; a new
// drawing input needs an entry here. The raw timeline time is not listed: it enters through the
// three state keys at the end, so times with equal states can share an image. Unset values are
// written as `nil` or as a fixed default, which keeps the positions of the other parts stable.
QString textAnnotationRenderCacheKey(const TextAnnotationRenderRequest& request,
                                     const TextRenderEnvironment& environment)
{
    const ZelAnnotation& a = request.annotation;
    const QString& value = request.value;
    const auto t = request.timelineTime;
    auto text = [](const std::optional<QString>& raw) {
        return raw.value_or(QStringLiteral("nil"));
    };
    const QStringList parts{
        QStringLiteral("text-render-v15"),
        QString::fromLatin1(value.toUtf8().toBase64()),
        a.fontName ? QString::fromLatin1(a.fontName->toUtf8().toBase64()) : QStringLiteral("nil"),
        cacheKeyNumber(resolvedBaseFontSize(a)),
        cacheKeyNumber(resolvedTextFontWeight(a)),
        optionalNumber(a.textActiveWordFontWeight),
        cacheKeyNumber(resolvedTextLineHeightMultiple(a)),
        cacheKeyNumber(resolvedTextLetterSpacing(a)),
        rawValue(resolvedTextAlignment(a)),
        rawValue(resolvedTextContainerHorizontalAlignment(a)),
        rawValue(resolvedTextContainerVerticalAlignment(a)),
        optionalNumber(a.textBoxWidthNormalized),
        optionalNumber(a.textBoxHeightNormalized),
        cacheKeyNumber(resolvedTextVerticalPadding(a)),
        cacheKeyNumber(resolvedTextHorizontalPadding(a)),
        cacheKeyNumber(resolvedTextActiveWordHorizontalPadding(a)),
        cacheKeyNumber(resolvedTextActiveWordOffsetX(a)),
        cacheKeyNumber(resolvedTextActiveWordOffsetY(a)),
        cacheKeyNumber(resolvedTextStrokeWidth(a)),
        cacheKeyNumber(resolvedTextShadowStrength(a)),
        cacheKeyNumber(resolvedTextContentOffsetX(a)),
        cacheKeyNumber(resolvedTextContentOffsetY(a)),
        cacheKeyNumber(resolvedTextContainerShadowStrength(a)),
        cacheKeyNumber(resolvedShapeCornerRadius(a)),
        colorComponent(a.color),
        colorComponent(resolvedTextBackgroundColor(a)),
        colorComponent(resolvedTextActiveWordTextColor(a)),
        colorComponent(resolvedTextActiveWordBackgroundColor(a)),
        rawValue(resolvedTextBackgroundMaterial(a)),
        colorComponent(resolvedTextStrokeColor(a)),
        cacheKeyNumber(request.mediaSize.width()),
        cacheKeyNumber(request.mediaSize.height()),
        cacheKeyNumber(request.scale),
        request.includeShadow ? QStringLiteral("1") : QStringLiteral("0"),
        request.renderMaterialShadowInRaster ? QStringLiteral("1") : QStringLiteral("0"),
        text(a.animationTimingRawValue),
        cacheKeyNumber(a.animationDuration.value_or(-1)),
        optionalNumber(a.transitionInStartNormalized),
        optionalNumber(a.transitionOutStartNormalized),
        optionalNumber(a.transitionStartOpacity),
        optionalNumber(a.transitionStartX),
        optionalNumber(a.transitionStartY),
        optionalNumber(a.transitionStartBlur),
        optionalNumber(a.transitionStartScale),
        a.textStartAnimationModeRawValue.value_or(QStringLiteral("all")),
        cacheKeyNumber(a.textStartAnimationDelay.value_or(-1)),
        textStartAnimationCacheStateKey(a, value, t, environment.timelineDuration),
        activeWordCacheStateKey(a, value, t),
        wordAnimationCacheStateKey(a, value, t),
    };
    return parts.join(QLatin1Char('|'));
}

// Room for the shadow is the inset plus a blur margin on each side, plus the offset on the side it
// moves towards. For a 200 by 50 box with inset 0, blur 12 and offset (4, -6), q is ceil(29.8) =
// 30, left is 30 and bottom is 36. The canvas is then 264 by 116, the extra 6 lying below the box
// because negative y is down.
TextAnnotationRenderMetrics textAnnotationRenderMetrics(const TextAnnotationRenderRequest& request,
                                                        const TextRenderEnvironment& environment)
{
    const QSizeF box =
        resolvedTextBoxSize(request.annotation, request.value, request.mediaSize, request.scale,
                            request.timelineTime, environment.resolveFont);
    const double inset = textStartAnimationCanvasInset(request.annotation, box);
    const auto shadow = resolvedTextContainerShadowConfiguration(
        request.annotation, request.scale, request.includeShadow,
        request.renderMaterialShadowInRaster);
    if (!shadow)
        return {QSizeF(box.width() + 2 * inset, box.height() + 2 * inset),
                QRectF(inset, inset, box.width(), box.height())};
    const double dx = shadow->offset.x();
    const double dy = shadow->offset.y();
    const double q = inset + std::ceil(2.4 * shadow->blurRadius + 1);
    const double left = q + std::max(-dx, 0.0);
    const double bottom = q + std::max(-dy, 0.0);
    return {QSizeF(left + box.width() + q + std::max(dx, 0.0),
                   bottom + box.height() + q + std::max(dy, 0.0)),
            QRectF(left, bottom, box.width(), box.height())};
}

// The horizontal offset is a percentage of the padded width, the vertical one of the unpadded
// height. With a rectangle at x 10, 40 wide, and a scaled padding of 6, the width is 52, and an
// offset of 10 moves the left edge from 4 to 9.2.
QRectF activeWordBackgroundDrawRect(const QRectF& rect, const ZelAnnotation& annotation,
                                    double scale)
{
    const double pad = scale * resolvedTextActiveWordHorizontalPadding(annotation);
    const double width = rect.width() + 2 * pad;
    const double x = rect.left() - pad + width * resolvedTextActiveWordOffsetX(annotation) / 100;
    const double y = rect.top() + rect.height() * resolvedTextActiveWordOffsetY(annotation) / 100;
    return {x, y, width, rect.height()};
}

TransitionVisualState textStartAnimationUnitState(const ZelAnnotation& annotation, int index,
                                                  std::optional<double> timelineTime,
                                                  double timelineDuration)
{
    const TransitionVisualState final;
    // A default-constructed state is the settled look, so a request without a time shows the text
    // as it stands after the animation.
    if (!timelineTime)
        return final;
    const double d = std::max(timelineDuration, 0.1);
    const auto timing = resolvedAnnotationTiming(annotation, d);
    const double a = resolvedAnnotationAnimationDuration(annotation, d);
    const auto defaults =
        defaultAnnotationTransitionNormalizedBounds(annotation, timing.duration, a);
    double inFraction = annotation.transitionInStartNormalized.value_or(defaults.first);
    double outFraction = annotation.transitionOutStartNormalized.value_or(defaults.second);
    if (timing.duration > 0.0001) {
        inFraction = std::clamp(inFraction, 0.0, 1.0);
        // Using the already clamped in fraction as the lower bound keeps the end from preceding
        // the start: 0.6 and 0.4 become 0.6 and 0.6. It also keeps the bounds of std::clamp in
        // order, which the function requires.
        outFraction = std::clamp(outFraction, inFraction, 1.0);
    }
    const double in = timing.start + timing.duration * inFraction;
    const double out = timing.start + timing.duration * outFraction;
    const double t = *timelineTime;
    // This test comes before the per-unit ones, so from the out time on even a late unit that has
    // not finished, or not started, takes the final look.
    if (a <= 0.0001 || t >= out)
        return final;
    // Units start one delay apart and each runs for the full duration. With the in time at 3 s, a
    // delay of 0.1 and a duration of 0.5, unit 3 runs from 3.3 to 3.8 s.
    const double unitStart = in + resolvedTextStartAnimationDelay(annotation) * index;
    const TransitionVisualState start = resolvedAnnotationTransitionStartState(annotation);
    if (t <= unitStart)
        return start;
    if (t >= unitStart + a)
        return final;
    const auto curve = enumFromRawValue<ZoomAnimationTiming>(annotation.animationTimingRawValue)
                           .value_or(ZoomAnimationTiming::easeInOut);
    const double p = transitionEasedProgress((t - unitStart) / std::max(a, 0.0001), curve);
    // `r` is the share of the start look still left. At eased progress 0.5, a start opacity of 0
    // gives 0.5, an offset of 40 gives 20 and a scale of 0.8 gives 0.9. The floor of 0 stops an
    // eased value above 1 from carrying the unit past its final look.
    const double r = std::max(1 - p, 0.0);
    return {1 + (start.opacity - 1) * r, start.horizontalOffset * r, start.verticalOffset * r,
            start.blurRadius * r, 1 + (start.scale - 1) * r};
}

namespace {

// The box under the text: its container shadow, material, fill and stroke.
QImage textBoxLayer(const TextAnnotationRenderRequest& request, const QSizeF& canvas,
                    const QRectF& box)
{
    const ZelAnnotation& annotation = request.annotation;
    const double s = request.scale;
    QImage image = transparentCanvas(canvas);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const double radius = s * resolvedShapeCornerRadius(annotation);
        const QPainterPath boxPath = roundedRect(box, radius);
        if (const auto shadow = resolvedTextContainerShadowConfiguration(
                annotation, s, request.includeShadow, request.renderMaterialShadowInRaster))
            drawContainerShadow(painter, canvas, boxPath, *shadow);
        const QColor tint = materialTint(resolvedTextBackgroundMaterial(annotation));
        if (tint.alpha() > 0)
            painter.fillPath(boxPath, tint);
        if (const auto background = resolvedTextBackgroundColor(annotation))
            painter.fillPath(boxPath, background->qColor());
        const double strokeWidth = s * resolvedTextStrokeWidth(annotation);
        if (const auto stroke = resolvedTextStrokeColor(annotation); strokeWidth > 0 && stroke) {
            // A pen is centred on its path, so the path moves in by half the stroke width to keep
            // the line inside the box. A width of 4 insets by 2, and a corner radius of 12 becomes
            // 10, which leaves the outer edge of the line on the box's own curve.
            const double inset = std::max(strokeWidth / 2, 0.5);
            QPen pen(stroke->qColor(), strokeWidth);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(roundedRect(box.adjusted(inset, inset, -inset, -inset),
                                         std::max(radius - inset, 0.0)));
        }
    }

    return image;
}

// Where the laid-out text's origin goes in `content`: the text rectangle aligned in the content
// as the annotation asks, moved by its content offsets.
QPointF textLayoutOrigin(const ZelAnnotation& annotation, const QRectF& content,
                         const TextLayoutSnapshot& layout)
{
    const QRectF used = layout.usedRect();
    const double lo = layout.leadingOverflow();
    const double to = layout.trailingOverflow();
    // The width includes the room the active word's pill needs beyond the text on both sides. Used
    // width 95.2 with overflows 2 and 4 gives 102; in a content rectangle 300 wide starting at 20,
    // that puts the left edge at 119 when centred and 218 when right aligned. The cap at the
    // content size means that text too tall for it gets the same position from all three vertical
    // alignments.
    const double tw = std::min(std::max(std::ceil(to + lo + used.width()), 1.0), content.width());
    const double th = std::min(std::max(std::ceil(used.height()), 1.0), content.height());
    double tx = content.left() + (content.width() - tw) / 2;
    switch (resolvedTextContainerHorizontalAlignment(annotation)) {
    case AnnotationContainerHorizontalAlignment::left: tx = content.left(); break;
    case AnnotationContainerHorizontalAlignment::center: break;
    case AnnotationContainerHorizontalAlignment::right: tx = content.right() - tw; break;
    }
    double ty = content.top() + (content.height() - th) / 2;
    switch (resolvedTextContainerVerticalAlignment(annotation)) {
    case AnnotationContainerVerticalAlignment::top: ty = content.top(); break;
    case AnnotationContainerVerticalAlignment::center: break;
    case AnnotationContainerVerticalAlignment::bottom: ty = content.bottom() - th; break;
    }
    const double ox = content.width() * resolvedTextContentOffsetX(annotation) / 100;
    const double oy = content.height() * resolvedTextContentOffsetY(annotation) / 100;
    // The used rectangle's bottom sits on the text rectangle's bottom; a positive Y offset
    // moves the text up.
    return QPointF(tx + lo - used.left() + ox, ty + th - used.bottom() - oy);
}

// The pill behind the active word, on each of its lines.
void drawActiveWordPills(QPainter& painter, const ZelAnnotation& annotation, double s,
                         const AttributedText& text, const TextLayoutSnapshot& layout,
                         QPointF origin)
{
    const auto pillColor = resolvedTextActiveWordBackgroundColor(annotation);
    if (pillColor && pillColor->alpha > 0.001 && text.activeWordRange) {
        for (const QRectF& word : layout.enclosingRects(*text.activeWordRange)) {
            if (word.height() <= 0.0001 || word.width() <= 0.0001)
                continue;
            // The pill takes at least the full line height, centred on the word, so words of
            // different heights get matching pills. A rectangle 18 high centred at y 30 with line
            // height 24 spans 18 to 42, then 17.5 to 42.5 after the half-point growth below.
            const double lineHeight = std::max(text.lineHeight, word.height());
            QRectF pill(word.left(), word.center().y() - lineHeight / 2, word.width(), lineHeight);
            pill = QRectF(pill.toAlignedRect()).adjusted(0, -0.5, 0, 0.5);
            const QRectF drawn =
                activeWordBackgroundDrawRect(pill, annotation, s).translated(origin);
            // The corner radius is 22% of the height, at least 2 and at most half the height: a
            // height of 25 gives 5.5, while a height of 6 gives 2 rather than 1.32.
            const double radius =
                std::min(drawn.height() / 2, std::max(0.22 * drawn.height(), 2.0));
            painter.setPen(Qt::NoPen);
            painter.setBrush(pillColor->qColor());
            painter.drawRoundedRect(drawn, radius, radius);
        }
    }
}

// The glyphs, whole or one start-animation unit at a time (each with its opacity, offset, scale
// and blur at the request's time).
void drawTextGlyphs(QPainter& painter, const TextAnnotationRenderRequest& request,
                    const TextRenderEnvironment& environment, const AttributedText& text,
                    const TextLayoutSnapshot& layout, QPointF origin, const QSizeF& canvas)
{
    const ZelAnnotation& annotation = request.annotation;
    const QString& value = request.value;
    std::vector<StartAnimationUnit> units;
    const TextStartAnimationMode mode = resolvedTextStartAnimationMode(annotation);
    if (annotation.geometry.asText() && mode != TextStartAnimationMode::all) {
        const auto ranges = textStartAnimationCharacterRanges(mode, value);
        for (int i = 0; i < static_cast<int>(ranges.size()); ++i) {
            // Ranges without a visible area, such as ones that produce no glyph box, are dropped.
            // If none is left, `units` stays empty and the text is drawn whole below, the same
            // path as for mode `all`.
            const QRectF bounds = layout.boundingRect(ranges[static_cast<std::size_t>(i)]);
            if (bounds.isNull() || bounds.width() <= 0.0001 || bounds.height() <= 0.0001)
                continue;
            units.push_back({i, ranges[static_cast<std::size_t>(i)], bounds.translated(origin)});
        }
    }
    const QRectF everything(QPointF(0, 0), canvas);
    if (units.empty()) {
        drawGlyphsWithShadow(painter, layout, origin, std::nullopt, text.shadow, everything);
    } else {
        for (const StartAnimationUnit& unit : units) {
            const TransitionVisualState state = textStartAnimationUnitState(
                annotation, unit.index, request.timelineTime, environment.timelineDuration);
            if (state.opacity <= 0.001)
                continue;
            const QPointF centre = unit.bounds.center();
            // Read from the last call up: move the unit's centre to zero, scale, then move it back
            // plus the offset, so the unit grows about its own centre. With centre x 100, scale
            // 0.5 and offset 20, a point at x 110 lands at 125. setTransform replaces the
            // painter's transform, so the painter has to arrive in plain canvas coordinates.
            QTransform transform;
            transform.translate(state.horizontalOffset + centre.x(),
                                state.verticalOffset + centre.y());
            transform.scale(state.scale, state.scale);
            transform.translate(-centre.x(), -centre.y());
            painter.save();
            painter.setTransform(transform);
            if (state.blurRadius > 0.5) {
                // A blurred unit is first drawn untransformed on its own canvas-sized layer. The
                // transform and opacity then apply to the finished layer, so the blur scales with
                // the unit, and glyphs and shadow fade as one picture.
                QImage unitLayer = transparentCanvas(canvas);
                {
                    QPainter p(&unitLayer);
                    p.setRenderHint(QPainter::Antialiasing);
                    drawGlyphsWithShadow(p, layout, origin, unit.range, text.shadow, unit.bounds);
                }
                gaussianBlurInPlace(unitLayer, state.blurRadius);
                painter.setOpacity(state.opacity);
                painter.drawImage(QPointF(0, 0), unitLayer);
            } else {
                painter.setOpacity(state.opacity);
                drawGlyphsWithShadow(painter, layout, origin, unit.range, text.shadow, unit.bounds);
            }
            painter.restore();
        }
    }
}

} // namespace

// `metrics` must come from textAnnotationRenderMetrics for the same request, because the box
// position and the shadow room are taken from it and not measured again.
std::optional<QImage>
uncachedRenderedTextAnnotationImage(const TextAnnotationRenderRequest& request,
                                    const TextAnnotationRenderMetrics& metrics,
                                    const TextRenderEnvironment& environment)
{
    const QSizeF canvas = metrics.canvasSize;
    if (canvas.width() <= 0.5 || canvas.height() <= 0.5)
        return std::nullopt;
    const ZelAnnotation& annotation = request.annotation;
    const QString& value = request.value;
    const double s = request.scale;
    const QRectF box = metrics.boxRectFromTop();
    QImage image = textBoxLayer(request, canvas, box);

    // Text placement.
    const double h = resolvedTextHorizontalPadding(annotation);
    const double v = resolvedTextVerticalPadding(annotation);
    const QRectF content = box.adjusted(s * h, s * v, -s * h, -s * v);
    const AttributedText text = attributedTextForRendering(
        annotation, value, s, request.includeShadow, request.timelineTime, environment.resolveFont);
    // The wrap width is the box less its scaled padding, the same subtraction resolvedTextBoxSize
    // makes for a fixed width, so the lines break as they were measured. The floor of 1 covers
    // padding that uses up the whole box.
    TextLayoutSnapshot layout(text, std::max(content.width(), 1.0));
    const auto overflowPadding =
        activeWordOverflowPadding(annotation, value, s, request.timelineTime);
    // The overflow must be computed before the origin is, since textLayoutOrigin reads both
    // overflow values.
    if (overflowPadding)
        layout.computeActiveWordOverflow(*text.activeWordRange, *overflowPadding);
    const QPointF origin = textLayoutOrigin(annotation, content, layout);

    // Text layer.
    QImage textLayer = transparentCanvas(canvas);
    {
        QPainter painter(&textLayer);
        painter.setRenderHint(QPainter::Antialiasing);
        drawActiveWordPills(painter, annotation, s, text, layout, origin);
        drawTextGlyphs(painter, request, environment, text, layout, origin, canvas);
    }

    QPainter composite(&image);
    composite.drawImage(QPointF(0, 0), textLayer);
    // Ends painting before the image is returned, so that no active painter still refers to it.
    composite.end();
    return image;
}

// Returns null when the canvas is too small to draw; that result is not stored, so such a request
// is measured again on each call. No lock spans the lookup and the store, so two threads missing
// the same key may both render it. The entry is const because callers share it.
std::shared_ptr<const TextAnnotationRenderCacheEntry>
renderedTextAnnotationImage(const TextAnnotationRenderRequest& request,
                            const TextRenderEnvironment& environment)
{
    const QString key = textAnnotationRenderCacheKey(request, environment);
    if (auto cached = renderCache().object(key))
        return *cached;
    const TextAnnotationRenderMetrics metrics = textAnnotationRenderMetrics(request, environment);
    auto image = uncachedRenderedTextAnnotationImage(request, metrics, environment);
    if (!image)
        return nullptr;
    auto entry = std::make_shared<const TextAnnotationRenderCacheEntry>(
        TextAnnotationRenderCacheEntry{std::move(*image), metrics});
    const double side = std::max(request.scale, 1.0);
    const auto w =
        static_cast<std::size_t>(std::max(std::ceil(metrics.canvasSize.width() * side), 1.0));
    const auto h =
        static_cast<std::size_t>(std::max(std::ceil(metrics.canvasSize.height() * side), 1.0));
    // The local pointer keeps the entry alive for the caller even if the cache later evicts it.
    renderCache().setObject(key, entry, w * h * 4);
    return entry;
}

} // namespace frambolt
