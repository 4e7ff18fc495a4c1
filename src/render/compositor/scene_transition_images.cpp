/*
 * Builds transition frames in two stages: small functions turn a style and a progress into a crop,
 * blur, offset, scale and opacity, and the drawing functions paint with those numbers through
 * QPainter. Each numeric function gives a neutral value for styles it does not name, so one
 * general path serves most styles while split and iris take their own. Composing first makes the
 * incoming picture the output, then paints the outgoing one over it. Canvases are passed by value
 * and moved down the calls, because their memory is reused only while nobody else holds it.
 */
#include "render/compositor/scene_transition_images.h"

#include "render/compositor/canvas_pool.h"
#include "render/frame/compositor_image_operations.h"
#include "render/effects/image_blur.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <utility>

namespace frambolt {

namespace {

using Style = ScreenSceneTransitionStyle;

enum class Direction { none, up, down, left, right };

// Wipe and scale styles have a direction too, so their outgoing picture travels as well as being
// cropped or shrunk. A style without a case gets none, which offsetFor turns into a zero offset.
Direction direction(Style style)
{
    switch (style) {
    case Style::slideUp:
    case Style::pushUp:
    case Style::wipeUp:
    case Style::scaleUp: return Direction::up;
    case Style::slideDown:
    case Style::pushDown:
    case Style::wipeDown:
    case Style::scaleDown: return Direction::down;
    case Style::slideLeft:
    case Style::pushLeft:
    case Style::wipeLeft:
    case Style::scaleLeft: return Direction::left;
    case Style::slideRight:
    case Style::pushRight:
    case Style::wipeRight:
    case Style::scaleRight: return Direction::right;
    default: return Direction::none;
    }
}

bool isFadeFamily(Style style)
{
    return style == Style::fade || style == Style::blurDissolve || style == Style::crossZoomIn ||
           style == Style::crossZoomOut || style == Style::flashFade;
}

// NaN is caught first because std::clamp would hand it back unchanged; it counts as the start of
// the transition.
double clamped(double progress)
{
    return std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
}

QImage transparentFrame(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// At least one pixel each way, so an empty rectangle still gives an image that a QPainter can
// open.
QSize pixelSize(const QRectF& rect)
{
    return QSize(std::max(1, int(std::lround(rect.width()))),
                 std::max(1, int(std::lround(rect.height()))));
}

// A transparent picture of `size`, drawn in `canvas`'s memory when nobody else holds it.
QImage clearedTransitionCanvas(const QSize& size, QImage canvas)
{
    if (!isFreeCanvas(canvas, size))
        return transparentFrame(size);
    // The old content has to go: the drawing that follows lays its source over what is already
    // there.
    canvas.fill(Qt::transparent);
    return canvas;
}

// Whether the incoming picture lies away from its place (the push styles, before their end).
bool incomingSceneMoves(const QPointF& offset)
{
    // Offsets up to a twentieth of a pixel count as arrived, so the last sliver of a push needs no
    // separate drawing pass.
    return std::abs(offset.x()) > 0.05 || std::abs(offset.y()) > 0.05;
}

// Draws `source` (whose pixel (0, 0) lies at the picture origin) through `transform` into a
// transparent picture covering `renderRect` (in `canvas` when that is free), clipped to `clip`
// (source coordinates) when set.
QImage drawn(const QImage& source, const QTransform& transform, const QRectF& renderRect,
             const std::optional<QRectF>& clip, QImage canvas)
{
    QImage output = clearedTransitionCanvas(pixelSize(renderRect), std::move(canvas));
    QPainter painter(&output);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Source points go through `transform` first and this shift last, which turns picture
    // coordinates into pixels of the output.
    painter.translate(-renderRect.topLeft());
    painter.setTransform(transform, true);
    if (clip) {
        // An empty clip means nothing is visible, as for a wipe at progress 1, and the cleared
        // picture is the result. No clip at all means the whole source is drawn.
        if (clip->width() <= 0 || clip->height() <= 0)
            return output;
        // Set after the transform, so the clip is in source coordinates and travels with the
        // picture.
        painter.setClipRect(*clip);
    }
    painter.drawImage(QPointF(0, 0), source);
    return output;
}

QPointF offsetFor(Direction direction, double distanceX, double distanceY)
{
    switch (direction) {
    case Direction::up: return {0, -distanceY};
    case Direction::down: return {0, distanceY};
    case Direction::left: return {-distanceX, 0};
    case Direction::right: return {distanceX, 0};
    case Direction::none: return {};
    }
    return {};
}

// The point the scaling is centred on: the edge a scale style moves towards, or the middle for
// styles without such an edge, the cross zooms among them.
QPointF scaleAnchor(Style style, const QRectF& frame)
{
    switch (style) {
    case Style::scaleUp: return {frame.center().x(), frame.top()};
    case Style::scaleDown: return {frame.center().x(), frame.bottom()};
    case Style::scaleLeft: return {frame.left(), frame.center().y()};
    case Style::scaleRight: return {frame.right(), frame.center().y()};
    default: return frame.center();
    }
}

// Cuts the picture through the middle of the frame and moves each half outwards by `pc` times its
// own extent. With a frame 1920 wide and pc 0.25, the left half moves from 0 to -240 and the right
// half from 960 to 1200, leaving a transparent gap of 480. Any style but splitHorizontal is cut
// into upper and lower halves, so the caller must pass only the split styles.
QImage splitImage(const QImage& outgoing, Style style, double pc, const QRectF& frame,
                  const QRectF& renderRect, QImage canvas)
{
    QImage output = clearedTransitionCanvas(pixelSize(renderRect), std::move(canvas));
    QPainter painter(&output);
    painter.translate(-renderRect.topLeft());
    if (style == Style::splitHorizontal) {
        const double half = frame.width() / 2;
        const QRectF left(frame.left(), frame.top(), half, frame.height());
        const QRectF right(frame.center().x(), frame.top(), half, frame.height());
        painter.drawImage(right.translated(pc * half, 0), outgoing, right);
        painter.drawImage(left.translated(-pc * half, 0), outgoing, left);
    } else {
        const double half = frame.height() / 2;
        const QRectF upper(frame.left(), frame.top(), frame.width(), half);
        const QRectF lower(frame.left(), frame.center().y(), frame.width(), half);
        painter.drawImage(lower.translated(0, pc * half), outgoing, lower);
        painter.drawImage(upper.translated(0, -pc * half), outgoing, upper);
    }
    return output;
}

} // namespace

// The crop is in the picture's coordinates before it moves. For wipeUp at 0.25 on a frame 1000
// high, rows 250 to 1000 are kept, and the matching offset of -250 puts them on rows 0 to 750. At
// progress 1 the rectangle is empty, which differs from nullopt: empty hides everything, nullopt
// crops nothing.
std::optional<QRectF> sceneTransitionVisibleRect(Style style, double progress, const QRectF& frame)
{
    const double pc = clamped(progress);
    const double q = 1 - pc;
    switch (style) {
    case Style::wipeUp: // the lower part stays
        return QRectF(frame.left(), frame.bottom() - std::max(q * frame.height(), 0.0),
                      frame.width(), std::max(q * frame.height(), 0.0));
    case Style::wipeDown: // the upper part stays
        return QRectF(frame.left(), frame.top(), frame.width(), std::max(q * frame.height(), 0.0));
    case Style::wipeLeft:
        return QRectF(frame.left() + pc * frame.width(), frame.top(),
                      std::max(q * frame.width(), 0.0), frame.height());
    case Style::wipeRight:
        return QRectF(frame.left(), frame.top(), std::max(q * frame.width(), 0.0), frame.height());
    default: return std::nullopt;
    }
}

// For a 1920 × 1080 frame the base is 43.2, so halfway through blurDissolve reaches 21.6, a cross
// zoom 9.72 and flashFade 5.4. The floor of 8 takes over when the shorter side is under 200
// pixels.
double sceneTransitionOutgoingBlurRadius(Style style, double progress, const QSizeF& size)
{
    const double base = std::max(std::min(size.width(), size.height()) * 0.04, 8.0);
    const double pc = clamped(progress);
    switch (style) {
    case Style::blurDissolve: return base * pc;
    case Style::crossZoomIn:
    case Style::crossZoomOut: return 0.45 * base * pc;
    case Style::flashFade: return 0.25 * base * pc;
    default: return 0;
    }
}

QPointF sceneTransitionOutgoingOffset(Style style, double progress, const QSizeF& renderSize)
{
    return offsetFor(direction(style), progress * renderSize.width(),
                     progress * renderSize.height());
}

QPointF sceneTransitionIncomingOffset(Style style, double progress, const QSizeF& renderSize)
{
    const double dx = (1 - progress) * renderSize.width();
    const double dy = (1 - progress) * renderSize.height();
    switch (style) {
    case Style::pushUp: return {0, dy}; // comes up from below
    case Style::pushDown: return {0, -dy};
    case Style::pushLeft: return {dx, 0};
    case Style::pushRight: return {-dx, 0};
    default: return {};
    }
}

// The cross zooms end at 1.12 and 0.88, while the scale family shrinks to almost nothing. The
// floor of 0.0001 keeps the matrix invertible, which a scale of zero would not.
double sceneTransitionOutgoingScale(Style style, double progress)
{
    // A negative progress would otherwise start a zoom on the wrong side of 1: crossZoomIn at -0.5
    // would give 0.94.
    if (progress <= 0 && (style == Style::crossZoomIn || style == Style::crossZoomOut))
        return 1;
    switch (style) {
    case Style::crossZoomIn: return 1 + 0.12 * std::min(progress, 1.0);
    case Style::crossZoomOut: return std::max(1 - 0.12 * std::min(progress, 1.0), 0.0001);
    case Style::scaleUp:
    case Style::scaleDown:
    case Style::scaleLeft:
    case Style::scaleRight: return std::max(1 - progress, 0.0001);
    default: return 1;
    }
}

double sceneTransitionOutgoingOpacity(Style style, double progress)
{
    if (!isFadeFamily(style) || progress <= 0)
        return 1;
    return 1 - clamped(progress);
}

double sceneTransitionFlashOpacity(Style style, double progress)
{
    if (style != Style::flashFade || progress <= 0)
        return 0;
    // A triangle over the progress: 0 at the start, 0.4 at a quarter, 0.8 halfway and back to 0 at
    // the end.
    return 0.8 * std::max(1 - std::abs(2 * std::min(progress, 1.0) - 1), 0.0);
}

// When the still neither moves nor needs cropping, the same picture is returned and `canvas` stays
// unused; composeSceneTransition relies on this to paint straight onto a still handed to it.
QImage incomingSceneTransitionImage(QImage incoming, Style style, double progress,
                                    const QRectF& renderRect, QImage canvas)
{
    const QPointF offset = sceneTransitionIncomingOffset(style, progress, renderRect.size());
    QTransform transform;
    if (incomingSceneMoves(offset)) {
        transform.translate(offset.x(), offset.y());
    } else if (renderRect == QRectF(QPointF(0, 0), QSizeF(incoming.size()))) {
        // In its place already: the picture itself, drawn on where it lies when handed over.
        if (incoming.format() != QImage::Format_ARGB32_Premultiplied)
            incoming.convertTo(QImage::Format_ARGB32_Premultiplied);
        return incoming;
    }
    return drawn(incoming, transform, renderRect, std::nullopt, std::move(canvas));
}

QImage irisSceneTransitionImage(const QImage& outgoing, double progress, const QRectF& frame,
                                const QRectF& renderRect, QImage canvas)
{
    // Half the diagonal is the distance from the centre to a corner, so at progress 0 the circle
    // reaches the corners and clears nothing inside the frame. A 1920 × 1080 frame starts with a
    // radius of about 1101 and has about 551 halfway.
    const double diagonal = std::hypot(frame.width(), frame.height());
    const double a = progress <= 0 ? diagonal : diagonal * (1 - std::min(progress, 1.0));
    double radius = a * 0.5;
    if (a < 0.0001 || radius < 0.0001)
        radius = 0.0001;
    QImage output = drawn(outgoing, QTransform(), renderRect, std::nullopt, std::move(canvas));
    const QPointF centre = frame.center() - renderRect.topLeft();
    for (int y = 0; y < output.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(output.scanLine(y));
        // Distances are taken from pixel centres, hence the half.
        const double dy = y + 0.5 - centre.y();
        for (int x = 0; x < output.width(); ++x) {
            const double dx = x + 0.5 - centre.x();
            // Opaque inside the radius, fading to clear one pixel further out.
            const double coverage = std::clamp(radius + 1 - std::hypot(dx, dy), 0.0, 1.0);
            if (coverage >= 1)
                continue;
            const QRgb pixel = row[x];
            // The pixels are premultiplied, so all four channels are scaled alike; scaling alpha
            // alone would leave colours larger than their alpha. Adding 0.5 rounds: 255 at
            // coverage 0.25 becomes 64.
            row[x] = coverage <= 0 ? 0
                                   : qRgba(int(qRed(pixel) * coverage + 0.5),
                                           int(qGreen(pixel) * coverage + 0.5),
                                           int(qBlue(pixel) * coverage + 0.5),
                                           int(qAlpha(pixel) * coverage + 0.5));
        }
    }
    return output;
}

namespace {

// The outgoing picture moved, cropped, scaled and blurred by the style, before its fade and
// flash.
QImage movedOutgoingTransitionPicture(const QImage& outgoing, Style style, double progress,
                                      const QRectF& frame, const QRectF& renderRect, QImage canvas)
{
    // Split and iris return here and get no crop, offset, scale or blur from the general path
    // below.
    if (style == Style::splitHorizontal || style == Style::splitVertical)
        return splitImage(outgoing, style, clamped(progress), frame, renderRect, std::move(canvas));
    if (style == Style::iris)
        return irisSceneTransitionImage(outgoing, progress, frame, renderRect, std::move(canvas));

    const std::optional<QRectF> visible = sceneTransitionVisibleRect(style, progress, frame);
    const QPointF offset = sceneTransitionOutgoingOffset(style, progress, renderRect.size());
    const double scale = sceneTransitionOutgoingScale(style, progress);
    QTransform transform;
    if (std::abs(scale - 1) > 0.0001 || std::abs(offset.x()) > 0.05 ||
        std::abs(offset.y()) > 0.05) {
        // Moved first, then scaled about the anchor: q → A + s (q + offset − A).
        const QPointF anchor = scaleAnchor(style, frame);
        // QTransform applies the last call to a point first, so these three lines read backwards
        // from the order of the movement. The offset is scaled as well: scaleUp at 0.5 on a frame
        // 1000 high takes the bottom edge to 0.5 × (1000 - 500) = 250.
        transform.translate(anchor.x(), anchor.y());
        transform.scale(scale, scale);
        transform.translate(offset.x() - anchor.x(), offset.y() - anchor.y());
    }
    QImage picture = drawn(outgoing, transform, renderRect, visible, std::move(canvas));

    // Blurring follows the transform, so the radius is in output pixels and the zoom does not
    // enlarge it. It also softens the cropped or moved edges.
    const double blur = sceneTransitionOutgoingBlurRadius(style, progress, frame.size());
    // The picture is ours alone: blurred where it lies.
    if (blur > 0.05)
        gaussianBlurInPlaceReduced(picture, blur);
    return picture;
}

} // namespace

QImage outgoingSceneTransitionImage(const QImage& outgoing, Style style, double progress,
                                    const QRectF& frame, const QRectF& renderRect, QImage canvas)
{
    QImage picture = movedOutgoingTransitionPicture(outgoing, style, progress, frame, renderRect,
                                                    std::move(canvas));
    // The picture is ours alone: faded where it lies.
    picture = imageWithOpacity(std::move(picture), sceneTransitionOutgoingOpacity(style, progress));
    // The flash goes on after the fade so that it keeps its full strength, and it also whitens
    // transparent pixels. Halfway, an opaque pixel has faded to alpha 0.5 and a 0.8 flash raises
    // it to 0.9, leaving a tenth of the incoming picture showing.
    if (const double flash = sceneTransitionFlashOpacity(style, progress); flash > 0.001) {
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), QColor::fromRgbF(1, 1, 1, float(flash)));
    }
    return picture;
}

QImage composeSceneTransition(const QImage& outgoing, QImage incoming, Style style, double progress,
                              CanvasPool* canvases)
{
    const QRectF rect(QPointF(0, 0), QSizeF(outgoing.size()));
    if (style == Style::none)
        return outgoing.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Without a pool this yields a null picture, and the drawing functions allocate their own
    // memory.
    const auto spare = [&] { return canvases ? canvases->take(outgoing.size()) : QImage(); };
    QImage output;
    if (incoming.isNull()) {
        output = clearedTransitionCanvas(outgoing.size(), spare());
    } else if (incomingSceneMoves(sceneTransitionIncomingOffset(style, progress, rect.size()))) {
        // `incoming` is passed as a copy that shares its pixels, so it can still be given to the
        // pool afterwards. The exchange leaves the variable null, so it no longer holds a
        // reference to that memory.
        output = incomingSceneTransitionImage(incoming, style, progress, rect, spare());
        if (canvases)
            canvases->keep(std::exchange(incoming, {})); // drawn from: free again
    } else {
        // Moved, so that painting on the result needs no copy when the caller gave up its own. A
        // caller that kept one is unaffected, since QImage detaches on writing.
        output = incomingSceneTransitionImage(std::move(incoming), style, progress, rect);
    }
    // Without a flash over it, the fade is laid with the picture rather than in a pass of its
    // own.
    const bool flashes = sceneTransitionFlashOpacity(style, progress) > 0.001;
    // A flash must be laid over an already faded picture, so that case bakes both in. In the other
    // case opacity is left to the painter below; doing it in both places would fade the picture
    // twice.
    QImage picture =
        flashes ? outgoingSceneTransitionImage(outgoing, style, progress, rect, rect, spare())
                : movedOutgoingTransitionPicture(outgoing, style, progress, rect, rect, spare());
    {
        // The block ends the painter before `output` is returned and before `picture` goes to the
        // pool.
        QPainter painter(&output);
        if (!flashes)
            painter.setOpacity(sceneTransitionOutgoingOpacity(style, progress));
        painter.drawImage(QPointF(0, 0), picture);
    }
    if (canvases)
        canvases->keep(picture);
    return output;
}

} // namespace frambolt
