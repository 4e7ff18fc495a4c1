#include "render/compositor/frame_compositor.h"

#include "render/backgrounds/frame_background.h"
#include "render/effects/image_blur.h"
#include "render/backgrounds/stage_background.h"
#include "render/compositor/canvas_pool.h"
#include "render/frame/media_window_geometry.h"
#include "render/compositor/planar_projection.h"
#include "render/compositor/rounded_rect_coverage.h"
#include "render/zoom_projection.h"

#include "core/image_transparency.h"
#include "project/missing_media.h"

#include <QColorSpace>
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace frambolt {

namespace {

constexpr double kWindowShadowOpacity = 0.66;
constexpr double kCameraShadowOpacity = 0.42;

QImage transparentImage(QSize size)
{
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QPainterPath roundedRectPath(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void prepare(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

// Maps a picture of `pictureSize` onto `rect`.
QTransform pictureTransform(QSizeF pictureSize, const QRectF& rect)
{
    return QTransform::fromScale(rect.width() / std::max(pictureSize.width(), 1.0),
                                 rect.height() / std::max(pictureSize.height(), 1.0)) *
           QTransform::fromTranslate(rect.left(), rect.top());
}

bool showsBorder(const LayerStroke& stroke)
{
    return stroke.width > 0.0001 && stroke.color.alpha() != 0;
}

QPen borderPen(const LayerStroke& stroke)
{
    QPen pen(stroke.color, stroke.width);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

// A border lies inside the rounded edge, so its whole stored width shows: the line runs
// half its width in from the edge.
QRectF borderLine(const QRectF& rect, double width)
{
    const double half = width / 2;
    return rect.adjusted(half, half, -half, -half);
}

double borderLineRadius(double radius, double width)
{
    return std::max(radius - width / 2, 0.0);
}

void strokeInside(QPainter& painter, const QRectF& rect, double radius, const LayerStroke& stroke)
{
    if (!showsBorder(stroke))
        return;
    painter.setPen(borderPen(stroke));
    painter.setBrush(Qt::NoBrush);
    const double inner = borderLineRadius(radius, stroke.width);
    painter.drawRoundedRect(borderLine(rect, stroke.width), inner, inner);
    painter.setPen(Qt::NoPen);
}

// The image a painter draws on when our own drawing can go straight into its pixels.
QImage* ownDrawingTarget(QPainter& painter)
{
    auto* image = dynamic_cast<QImage*>(painter.device());
    return image && image->format() == QImage::Format_ARGB32_Premultiplied ? image : nullptr;
}

bool anyRotation(const ResolvedMediaZoomState& zoom)
{
    return std::abs(zoom.rotationXDegrees) > 0.001 || std::abs(zoom.rotationYDegrees) > 0.001 ||
           std::abs(zoom.rotationZDegrees) > 0.001;
}

// The transition's scale about `pivot`, then its move.
QTransform transitionTransform(const TransitionVisualState& v, QPointF pivot, double scale)
{
    return QTransform::fromTranslate(-pivot.x(), -pivot.y()) * QTransform::fromScale(scale, scale) *
           QTransform::fromTranslate(pivot.x() + v.horizontalOffset, pivot.y() + v.verticalOffset);
}

// Whether all of `area` lies within the inner edge of the border of `width` inside the rounded
// rectangle of `size` mapped by `toTarget` (a zoomed window's border beyond the stage).
bool insideBorder(const QTransform& toTarget, QSizeF size, double radius, double width,
                  const QRect& area)
{
    const QSizeF inner = size - QSizeF(2 * width, 2 * width);
    return inner.width() > 0 && inner.height() > 0 &&
           roundedRectCovers(QTransform::fromTranslate(width, width) * toTarget, inner,
                             std::max(radius - width, 0.0), area);
}

// A layer drawn on its own when it fades or blurs as a whole.
struct Layer {
    QImage image;
    QPainter painter;
};

void finishLayer(QPainter& target, Layer& layer, const TransitionVisualState& v)
{
    layer.painter.end();
    if (v.blurRadius > 0.05)
        gaussianBlurInPlace(layer.image, v.blurRadius);
    target.save();
    target.resetTransform();
    target.setOpacity(std::clamp(v.opacity, 0.0, 1.0));
    target.drawImage(0, 0, layer.image);
    target.restore();
}

bool needsLayer(const TransitionVisualState& v)
{
    return v.opacity < 0.999 || v.blurRadius > 0.05;
}

// The picture of the window at its own size (scaled by `scale` for detail under a zoom): the
// faint motion copy, the media and the cursor, blurred by the layer blur.
struct WindowContent {
    QImage image;
    double scale = 1;
};

// Returns where it drew the pointer, in the painter's coordinates (empty when nowhere).
QRectF drawCursor(QPainter& painter, const FrameRequest& request, const MediaWindowPlacement& p,
                  const QPainterPath& shape)
{
    if (!request.cursor || request.cursor->cursor.image.isNull())
        return {};
    const FrameCursor& cursor = *request.cursor;
    const QRectF& d = p.drawRect;
    const QRectF rect(
        d.left() + cursor.normalizedPoint.x() * d.width() - cursor.cursor.hotspotTopLeft.x(),
        d.top() + cursor.normalizedPoint.y() * d.height() - cursor.cursor.hotspotTopLeft.y(),
        cursor.cursor.size.width(), cursor.cursor.size.height());
    if (!shape.intersects(rect))
        return {};
    QImage picture = cursor.cursor.image;
    if (request.motionEffects) {
        MotionBlurDescriptor blur =
            cursorMotionBlurDescriptor(cursor, d, QSizeF(request.stageSize), request.look);
        const double pixels = std::max(cursor.cursor.backingScale, 1.0);
        blur.motionRadius *= pixels;
        blur.zoomAmount *= pixels;
        picture = applyMotionBlurIfNeeded(picture, blur);
    }
    const bool clip = !shape.contains(rect);
    // Under a tilt with perspective the raster engine draws a picture through its slow
    // projective path and hands the rows to other threads, waiting for them: a sixth of such a
    // frame went to a cursor. It takes the window's own projective drawing instead.
    const QTransform toTarget = painter.worldTransform();
    if (QImage* device = ownDrawingTarget(painter);
        device && !toTarget.isAffine() && !painter.hasClipping() && painter.opacity() >= 1 &&
        painter.compositionMode() == QPainter::CompositionMode_SourceOver) {
        CoverageMask coverage;
        if (clip) {
            QPainterPath covered;
            covered.addRect(rect);
            coverage = coverageMask(toTarget.map(covered.intersected(shape)), device->rect());
        } else {
            coverage =
                roundedRectCoverage(QTransform::fromTranslate(rect.left(), rect.top()) * toTarget,
                                    rect.size(), 0, device->rect());
        }
        if (coverage.mask.isNull() ||
            drawProjectedImage(*device, picture, pictureTransform(picture.size(), rect) * toTarget,
                               coverage))
            return rect;
    }
    if (clip) {
        painter.save();
        painter.setClipPath(shape, Qt::IntersectClip);
    }
    painter.drawImage(rect, picture);
    if (clip)
        painter.restore();
    return rect;
}

bool ghostShows(const FrameRequest& request, const MediaWindowPlacement& p)
{
    const MotionBlurDescriptor& m = p.motion;
    if (m.amount <= 0.5 && m.motionRadius <= 0.5 && m.zoomAmount <= 0.5)
        return false;
    // Under an opaque picture that covers the window the copy cannot be seen.
    return !request.mainFrameIsOpaque ||
           !p.drawRect.contains(QRectF(QPointF(0, 0), p.windowRect.size()));
}

// Pictures are laid unscaled when their size is within this many pixels of the whole pixels
// their shown rectangle touches.
constexpr double kUnscaledPictureSlack = 2;

// The last whole pixel a mapped edge at `edge` touches, one past it (a hair over a whole
// pixel does not reach into the next one).
int pixelEnd(double edge)
{
    return int(std::ceil(edge - 1e-6));
}

// Where a picture of `size` mapped onto the stage by `toStage` is laid as it is: from the whole
// pixel at or before its mapped top left, when it then reaches every pixel its mapped rectangle
// touches and is at most kUnscaledPictureSlack pixels larger than that rectangle (a picture
// decoded at unscaledMainPictureSize()). Nothing for a mirrored, turned or other sized picture.
std::optional<QPoint> unscaledPictureOrigin(const QTransform& toStage, QSize size)
{
    if (toStage.type() > QTransform::TxScale || toStage.m11() <= 0 || toStage.m22() <= 0 ||
        size.isEmpty())
        return std::nullopt;
    const QRectF shown = toStage.mapRect(QRectF(QPointF(0, 0), QSizeF(size)));
    const QPoint origin(int(std::floor(shown.left())), int(std::floor(shown.top())));
    const bool fits = origin.x() + size.width() >= pixelEnd(shown.right()) &&
                      origin.y() + size.height() >= pixelEnd(shown.bottom()) &&
                      size.width() <= shown.width() + kUnscaledPictureSlack &&
                      size.height() <= shown.height() + kUnscaledPictureSlack;
    return fits ? std::optional(origin) : std::nullopt;
}

WindowContent windowContent(const FrameRequest& request, const MediaWindowPlacement& p,
                            const QPainterPath& shape)
{
    WindowContent content;
    content.scale = std::clamp(p.zoom.scale, 1.0, 2.0);
    const QSizeF window = p.windowRect.size();
    content.image = transparentImage((window * content.scale).toSize());
    QPainter painter(&content.image);
    prepare(painter);
    painter.scale(content.scale, content.scale);
    if (ghostShows(request, p)) {
        const MotionBlurDescriptor& m = p.motion;
        const double blur =
            std::max(0.55 * m.amount, std::min(0.07 * m.motionRadius + 0.09 * m.zoomAmount, 4.5));
        const double reach = m.motionRadius > 0.5 ? std::min(0.18 * m.motionRadius, 8.0) : 0.0;
        const double grow = m.zoomAmount > 0.5 ? 1 + std::min(0.0014 * m.zoomAmount, 0.018) : 1;
        QPointF anchor(window.width() / 2, window.height() / 2);
        if (m.zoomCenter && window.width() > 0.5 && window.height() > 0.5)
            anchor = QPointF(std::clamp(m.zoomCenter->x(), 0.0, window.width()),
                             std::clamp(m.zoomCenter->y(), 0.0, window.height()));
        QImage ghost = transparentImage(content.image.size());
        {
            QPainter g(&ghost);
            prepare(g);
            g.scale(content.scale, content.scale);
            g.translate(anchor.x() + reach * std::cos(m.angle),
                        anchor.y() + reach * std::sin(m.angle));
            g.scale(grow, grow);
            g.translate(-anchor.x(), -anchor.y());
            g.drawImage(p.drawRect, request.mainFrame);
        }
        if (blur > 0.05)
            gaussianBlurInPlace(ghost, blur * content.scale);
        painter.save();
        painter.resetTransform();
        painter.setOpacity(std::min(blur * 0.016 + 0.03, 0.11));
        painter.drawImage(0, 0, ghost);
        painter.restore();
    }
    painter.drawImage(p.drawRect, request.mainFrame);
    drawCursor(painter, request, p, shape);
    painter.end();
    if (p.layerBlurRadius > 0.5)
        gaussianBlurInPlace(content.image, p.layerBlurRadius * content.scale);
    return content;
}

void drawPreparingLabel(QPainter& painter, const FrameRequest& request, const QPainterPath& shape,
                        const QRectF& window)
{
    painter.fillPath(shape, QColor(0, 0, 0, 128));
    QFont font = painter.font();
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 153));
    if (!request.missingMainSourcePath.isEmpty()) {
        // Which file is gone, where it was expected: the name above, the whole path below
        // (shortened in its middle when the window is narrow).
        const QString& path = request.missingMainSourcePath;
        const QString title = missingMediaFileTitle(path);
        QFont small = font;
        small.setPixelSize(11);
        small.setWeight(QFont::Normal);
        const QFontMetricsF titleMetrics(font);
        const QFontMetricsF pathMetrics(small);
        const double width = std::max(window.width() - 24, 1.0);
        const double gap = 6;
        const double height = titleMetrics.height() + gap + pathMetrics.height();
        const QRectF titleRect(window.left(), window.center().y() - height / 2, window.width(),
                               titleMetrics.height());
        painter.setPen(QColor(255, 255, 255, 217));
        painter.drawText(titleRect, Qt::AlignCenter,
                         titleMetrics.elidedText(title, Qt::ElideMiddle, width));
        painter.setFont(small);
        painter.setPen(QColor(255, 255, 255, 153));
        painter.drawText(
            QRectF(window.left(), titleRect.bottom() + gap, window.width(), pathMetrics.height()),
            Qt::AlignCenter,
            pathMetrics.elidedText(QDir::toNativeSeparators(path), Qt::ElideMiddle, width));
        painter.setPen(Qt::NoPen);
        return;
    }
    painter.drawText(window, Qt::AlignCenter,
                     request.mainSourceIsVideo ? QStringLiteral("Video is preparing")
                                               : QStringLiteral("Image could not be loaded"));
    painter.setPen(Qt::NoPen);
}

} // namespace

FrameCompositor::FrameCompositor(std::shared_ptr<BackgroundPictures> pictures)
    // Without a picture library, wallpapers and uploaded pictures draw as missing ones do.
    : m_pictures(pictures ? std::move(pictures)
                          : std::make_shared<BackgroundPictures>(QStringList{}))
{
}

FrameCompositor::~FrameCompositor() = default;

QImage FrameCompositor::background(const FrameRequest& request)
{
    if (backgroundMode(request.look) == EditorBackgroundMode::video)
        return videoStageBackground(request);
    if (!m_backgroundFor || !sameStaticBackground(*m_backgroundFor, request)) {
        // Drawn once for every compositor that draws with these pictures.
        m_background = m_pictures->stageBackground(request);
        m_backgroundFor = std::make_unique<FrameRequest>(staticBackgroundRequest(request));
    }
    return m_background;
}

QTransform FrameCompositor::windowTransform(const MediaWindowPlacement& p)
{
    const QRectF& w = p.windowRect;
    const QRectF z = zoomedWindowRect(w, p.zoom, p.pan);
    QTransform transform = QTransform::fromScale(z.width() / std::max(w.width(), 0.0001),
                                                 z.height() / std::max(w.height(), 0.0001)) *
                           QTransform::fromTranslate(z.left(), z.top());
    if (anyRotation(p.zoom)) {
        // The projection is worked out with y upwards (as export draws); mirror into it and
        // back so both outputs tilt the same way.
        const auto up = [](QPointF q) { return QPointF(q.x(), -q.y()); };
        const QRectF zUp(z.left(), -z.bottom(), z.width(), z.height());
        const QPointF center = w.center() + QPointF(p.pan.width(), p.pan.height());
        const auto quad = zoomPresentationProjectedQuad(
            zUp, up(center), w.size(), p.zoom.rotationXDegrees, p.zoom.rotationYDegrees,
            p.zoom.rotationZDegrees, p.zoom.perspectiveAmount);
        if (quad) {
            const QPolygonF from{z.topLeft(), z.topRight(), z.bottomRight(), z.bottomLeft()};
            const QPolygonF to{up(quad->topLeft), up(quad->topRight), up(quad->bottomRight),
                               up(quad->bottomLeft)};
            QTransform projection;
            if (QTransform::quadToQuad(from, to, projection))
                transform *= projection;
        }
    }
    return transform * transitionTransform(p.transition, z.center(), p.transition.scale);
}

const std::optional<ShapeShadow>& FrameCompositor::cachedShadow(CachedShadow& slot,
                                                                const ShadowKey& key, bool make)
{
    if (!(slot.key == key) || slot.key.stage.isEmpty()) {
        slot.key = key;
        slot.shadow.reset();
        slot.shadowMade = false;
        slot.coverage.reset();
        slot.border.reset();
        slot.enlarged.reset();
        slot.laid = false;
    }
    if (make && !slot.shadowMade) {
        const QPainterPath shape =
            key.transform.map(roundedRectPath(QRectF(QPointF(0, 0), key.size), key.cornerRadius));
        slot.shadow = shapeShadow(shape, key.radius, key.offsetY, key.opacity,
                                  QRect(QPoint(0, 0), key.stage));
        slot.shadowMade = true;
    }
    return slot.shadow;
}

const CoverageMask& FrameCompositor::cachedCoverage(CachedShadow& slot)
{
    if (!slot.coverage) {
        const ShadowKey& key = slot.key;
        slot.coverage = roundedRectCoverage(key.transform, key.size, key.cornerRadius,
                                            QRect(QPoint(0, 0), key.stage));
    }
    return *slot.coverage;
}

const QImage* FrameCompositor::cachedEnlargedShadow(CachedShadow& slot)
{
    if (!slot.shadow)
        return nullptr;
    if (!slot.enlarged) {
        if (!std::exchange(slot.laid, true))
            return nullptr;
        slot.enlarged = enlargedShadowAlphas(*slot.shadow);
    }
    return &*slot.enlarged;
}

FrameCompositor::PlacedPicture*
FrameCompositor::placedPicture(const QImage& picture, const QTransform& toDevice, const QRect& area)
{
    PlacedPicture& placed = m_placedPicture;
    if (placed.pictureKey != picture.cacheKey() || placed.toDevice != toDevice ||
        placed.area != area) {
        placed = {picture.cacheKey(), toDevice, area, QImage(), false};
        return nullptr;
    }
    if (placed.image.isNull()) {
        // The brush's own sampling, over whole pixels: laid at `area` it gives the pixels the
        // transformed brush gives there.
        placed.image = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&placed.image);
        prepare(painter);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        QBrush brush(picture);
        brush.setTransform(toDevice * QTransform::fromTranslate(-area.left(), -area.top()));
        painter.fillRect(QRect(QPoint(0, 0), area.size()), brush);
        painter.end();
        placed.opaque = !hasTransparentPixels(placed.image);
    }
    return &placed;
}

bool FrameCompositor::drawProjected(QImage& device, const QImage& picture,
                                    const QTransform& toDevice, const CoverageMask& coverage)
{
    ProjectedPicture& kept = m_projectedPicture;
    const QRect area = QRect(coverage.topLeft, coverage.mask.size()).intersected(device.rect());
    if (kept.pictureKey != picture.cacheKey() || kept.coverageKey != coverage.mask.cacheKey() ||
        kept.toDevice != toDevice || kept.area != area) {
        kept = {picture.cacheKey(), coverage.mask.cacheKey(), toDevice, area, QImage()};
        return drawProjectedImage(device, picture, toDevice, coverage);
    }
    if (kept.samples.isNull()) {
        // The second frame alike: its covered samples are kept and laid from now on.
        QImage samples(area.size(), QImage::Format_ARGB32_Premultiplied);
        samples.fill(Qt::transparent);
        const CoverageMask shifted{coverage.mask, coverage.topLeft - area.topLeft()};
        if (area.isEmpty() ||
            !drawProjectedImage(samples, picture,
                                toDevice * QTransform::fromTranslate(-area.left(), -area.top()),
                                shifted))
            return drawProjectedImage(device, picture, toDevice, coverage);
        kept.samples = std::move(samples);
    }
    layProjectedSamples(device, kept.samples, area.topLeft());
    return true;
}

void FrameCompositor::restoreFrameBackground(QPainter& painter)
{
    painter.save();
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_frameBackground);
    painter.restore();
}

void FrameCompositor::layWindowShadow(QImage& device, const ShapeShadow& shadow,
                                      const CoverageMask* hiddenBy, bool shadowed)
{
    ShadowedBackground& kept = m_shadowedBackground;
    const qint64 backgroundKey = m_frameBackground.cacheKey();
    const bool hidden = hiddenBy != nullptr;
    const bool same = kept.backgroundKey == backgroundKey && kept.shadow == m_windowShadow.key &&
                      kept.hidden == hidden;
    if (same && shadowed)
        return;
    if (shadowed) {
        // The kept shadow is not this frame's: back to the bare background.
        if (m_frameBackground.size() != device.size() ||
            m_frameBackground.bytesPerLine() != device.bytesPerLine())
            return;
        std::memcpy(device.bits(), m_frameBackground.constBits(), size_t(device.sizeInBytes()));
    }
    drawShapeShadow(device, shadow, hiddenBy);
    if (!same)
        kept = {backgroundKey, m_windowShadow.key, hidden, QImage()};
    else
        kept.image = device.copy(); // the second frame alike: kept from now on
}

const CoverageMask& FrameCompositor::windowCoverage(const QPainterPath& shape, QSize device)
{
    WindowCoverage& kept = m_windowCoverage;
    if (kept.coverage.mask.isNull() || kept.device != device || kept.shape != shape)
        kept = {shape, device, coverageMask(shape, QRect(QPoint(0, 0), device))};
    return kept.coverage;
}

void FrameCompositor::fillWindow(QPainter& painter, const QPainterPath& shape,
                                 const QImage& picture, const QTransform& pictureToWindow,
                                 bool prepared, bool opaque)
{
    const QTransform toDevice = pictureToWindow * painter.worldTransform();
    QImage* device = ownDrawingTarget(painter);
    // Laid row by row through the shape's coverage, as the raster engine would fill it: the
    // engine hands the long span list of a large window to its thread pool, which costs more
    // in waking and waiting than the copy itself.
    if (!prepared && device && toDevice.type() <= QTransform::TxScale &&
        painter.worldTransform().type() <= QTransform::TxScale) {
        const QPainterPath placedShape = painter.worldTransform().map(shape);
        // A picture decoded at the size it is shown at (a playing video's new picture every
        // frame) is laid as it is.
        if (const auto origin = unscaledPictureOrigin(toDevice, picture.size());
            origin && picture.format() == QImage::Format_ARGB32_Premultiplied) {
            layImage(*device, picture, *origin, windowCoverage(placedShape, device->size()),
                     opaque);
            return;
        }
        // A still picture in a steady window is scaled once; each frame then lays its pixels.
        const QRect area = placedShape.boundingRect().toAlignedRect().intersected(device->rect());
        if (PlacedPicture* placed =
                area.isEmpty() ? nullptr : placedPicture(picture, toDevice, area)) {
            layImage(*device, placed->image, area.topLeft(),
                     windowCoverage(placedShape, device->size()), placed->opaque);
            return;
        }
    }
    QBrush brush(picture);
    brush.setTransform(pictureToWindow);
    painter.fillPath(shape, brush);
}

const CoverageMask& FrameCompositor::cachedBorder(CachedShadow& slot, const LayerStroke& stroke)
{
    if (!slot.border || slot.borderWidth != stroke.width) {
        const ShadowKey& key = slot.key;
        slot.border = roundedRectCoverage(key.transform, key.size, key.cornerRadius,
                                          QRect(QPoint(0, 0), key.stage), stroke.width);
        slot.borderWidth = stroke.width;
    }
    return *slot.border;
}

QImage FrameCompositor::compose(const FrameRequest& request)
{
    return compose(request, QImage());
}

namespace {

// Whether the window, opaque and drawn straight onto the frame, covers every pixel of the stage
// wholly: then neither the background nor the window's shadow shows anywhere.
bool windowCoversStage(const FrameRequest& request, const MediaWindowPlacement& p,
                       const QTransform& transform)
{
    if ((request.clip && request.clip->isHidden) || needsLayer(p.transition) ||
        (request.mainFrame.isNull() && !request.mainPlanes) || !request.mainFrameIsOpaque ||
        p.layerBlurRadius > 0.5 || ghostShows(request, p))
        return false;
    return roundedRectCovers(transform, p.windowRect.size(), p.cornerRadius,
                             QRect(QPoint(0, 0), request.stageSize));
}

} // namespace

QImage FrameCompositor::compose(const FrameRequest& request, QImage canvas)
{
    const MediaWindowPlacement placement = mediaWindowPlacement(request);
    if (windowCoversStage(request, placement, windowTransform(placement)))
        return composeOverWindow(request, placement, std::move(canvas));
    QImage frame = background(request);
    m_frameBackground = frame;
    // A steady window's frame starts from the background with its shadow already laid.
    m_frameHasShadow = !m_shadowedBackground.image.isNull() &&
                       m_shadowedBackground.backgroundKey == frame.cacheKey();
    if (m_frameHasShadow)
        frame = m_shadowedBackground.image;
    // A shared background would be copied into new memory as soon as it is drawn on; copied
    // into a canvas already in use, no fresh pages have to be handed out and cleared.
    if (!frame.isDetached() && isFreeCanvas(canvas, frame.size(), frame.format()) &&
        canvas.bytesPerLine() == frame.bytesPerLine()) {
        std::memcpy(canvas.bits(), frame.constBits(), size_t(frame.sizeInBytes()));
        canvas.setDevicePixelRatio(frame.devicePixelRatio());
        canvas.setColorSpace(frame.colorSpace());
        frame = std::move(canvas);
    }
    return drawLayers(request, placement, std::move(frame), true);
}

std::optional<QRegion> FrameCompositor::composePlanar(const FrameRequest& request,
                                                      const PlanarTarget& target, QImage& overlays)
{
    if (!request.mainPlanes || !planarProjectionIsFast() || !request.backdropBlurs.empty() ||
        target.size != request.stageSize || target.colours != request.mainPlanes->colours ||
        overlays.size() != request.stageSize ||
        overlays.format() != QImage::Format_ARGB32_Premultiplied)
        return std::nullopt;
    const MediaWindowPlacement p = mediaWindowPlacement(request);
    const QTransform transform = windowTransform(p);
    if (!windowCoversStage(request, p, transform))
        return std::nullopt;
    const QRect stage(QPoint(0, 0), request.stageSize);
    const QRectF window(QPointF(0, 0), p.windowRect.size());
    // A border that shows on the stage is left to the drawing in pixels.
    const LayerStroke border = mediaWindowStroke(request.look);
    if (showsBorder(border) &&
        !insideBorder(transform, window.size(), p.cornerRadius, border.width, stage))
        return std::nullopt;
    const QTransform pictureToStage =
        pictureTransform(request.mainPlanes->size, p.drawRect) * transform;
    if (!drawPlanarProjection(*request.mainPlanes, pictureToStage, target, &m_planarSteps))
        return std::nullopt;
    // What lies over the window, in the order the drawing in pixels lays it; each part
    // widened to whole 2×2 blocks of the planes, so that the parts of the region stay apart
    // there too.
    QRegion drawn;
    const auto add = [&](const QRect& part) {
        const QRect clipped = part & stage;
        if (clipped.isEmpty())
            return;
        const int left = clipped.left() & ~1;
        const int top = clipped.top() & ~1;
        drawn |= QRect(QPoint(left, top), QPoint(clipped.right() | 1, clipped.bottom() | 1));
    };
    QPainter painter(&overlays);
    prepare(painter);
    painter.save();
    painter.setTransform(transform, true);
    painter.setPen(Qt::NoPen);
    const QPainterPath shape = roundedRectPath(window, p.cornerRadius);
    if (const QRectF cursor = drawCursor(painter, request, p, shape); !cursor.isEmpty())
        add(transform.mapRect(cursor).toAlignedRect().adjusted(-2, -2, 2, 2));
    painter.restore();
    add(drawCamera(painter, request, p.zoom.cameraAutoScale));
    if (!request.annotations.isNull()) {
        painter.drawImage(request.annotationsOrigin, request.annotations);
        add(QRect(request.annotationsOrigin, request.annotations.size()));
    }
    return drawn;
}

QImage FrameCompositor::composeOverWindow(const FrameRequest& request,
                                          const MediaWindowPlacement& placement, QImage canvas)
{
    // Every pixel is the window's: the canvas's old pixels need no background beneath them.
    m_frameHasShadow = false;
    QImage frame = isFreeCanvas(canvas, request.stageSize, QImage::Format_ARGB32_Premultiplied)
                       ? std::move(canvas)
                       : QImage(request.stageSize, QImage::Format_ARGB32_Premultiplied);
    return drawLayers(request, placement, std::move(frame), false);
}

QImage FrameCompositor::drawLayers(const FrameRequest& request,
                                   const MediaWindowPlacement& placement, QImage frame,
                                   bool windowShadow)
{
    {
        QPainter painter(&frame);
        prepare(painter);
        drawMediaWindow(painter, request, placement, windowShadow);
        drawCamera(painter, request, placement.zoom.cameraAutoScale);
    }
    for (const BackdropBlurLayer& layer : request.backdropBlurs) {
        if (layer.blurRadius <= 0.05 || layer.mask.isNull())
            continue;
        QImage blurredFrame = gaussianBlurred(frame, layer.blurRadius);
        {
            QPainter mask(&blurredFrame);
            mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            mask.drawImage(0, 0, layer.mask);
        }
        QPainter painter(&frame);
        painter.drawImage(0, 0, blurredFrame);
    }
    if (!request.annotations.isNull()) {
        QPainter painter(&frame);
        painter.drawImage(request.annotationsOrigin, request.annotations);
    }
    return frame;
}

void FrameCompositor::drawMediaWindow(QPainter& painter, const FrameRequest& request,
                                      const MediaWindowPlacement& p, bool withShadow)
{
    const bool shadowed = std::exchange(m_frameHasShadow, false);
    if ((request.clip && request.clip->isHidden) || p.transition.opacity <= 0.001 ||
        p.windowRect.width() < 1 || p.windowRect.height() < 1) {
        if (shadowed)
            restoreFrameBackground(painter);
        return;
    }
    const QTransform transform = windowTransform(p);
    const QRectF window(QPointF(0, 0), p.windowRect.size());
    const QPainterPath shape = roundedRectPath(window, p.cornerRadius);

    Layer layer;
    QPainter* target = &painter;
    if (needsLayer(p.transition)) {
        layer.image = transparentImage(request.stageSize);
        layer.painter.begin(&layer.image);
        prepare(layer.painter);
        target = &layer.painter;
    }
    QImage* device = ownDrawingTarget(*target);
    // The window's picture: the decoded frame, or its prepared content when a layer blur or a
    // visible motion copy has to be worked in first.
    const bool prepared = p.layerBlurRadius > 0.5 || ghostShows(request, p);
    const bool projected = device && !transform.isAffine() && !request.mainFrame.isNull();

    static const std::optional<ShapeShadow> noShadow;
    const auto& kept = cachedShadow(m_windowShadow,
                                    {transform, window.size(), p.cornerRadius, p.shadowRadius,
                                     p.shadowOffsetY, kWindowShadowOpacity, request.stageSize},
                                    withShadow);
    const auto& shadow = withShadow ? kept : noShadow;
    if (shadow && device) {
        // An opaque picture replaces what it fully covers, drawn by our projection or filled
        // into the window's shape by the raster engine alike: no shadow is laid there.
        const bool hides = !request.mainFrame.isNull() && !prepared && request.mainFrameIsOpaque;
        const CoverageMask* hiddenBy = hides ? &cachedCoverage(m_windowShadow) : nullptr;
        if (target == &painter)
            layWindowShadow(*device, *shadow, hiddenBy, shadowed);
        else
            drawShapeShadow(*device, *shadow, hiddenBy);
    } else if (shadow) {
        target->drawImage(shadow->topLeft, shadow->image());
    }
    if (shadowed && !(shadow && device && target == &painter))
        restoreFrameBackground(painter);
    target->save();
    target->setTransform(transform, true);
    target->setPen(Qt::NoPen);
    if (request.mainFrame.isNull()) {
        if (request.target == FrameRenderTarget::preview)
            drawPreparingLabel(*target, request, shape, window);
    } else {
        WindowContent content;
        if (prepared)
            content = windowContent(request, p, shape);
        const QImage& picture = prepared ? content.image : request.mainFrame;
        const QTransform pictureToWindow =
            prepared ? QTransform::fromScale(1 / content.scale, 1 / content.scale)
                     : pictureTransform(request.mainFrame.size(), p.drawRect);
        // A tilt with perspective takes the quicker projective drawing of our own; flat
        // windows are drawn by the raster engine's fast affine path.
        const bool drawn = projected && drawProjected(*device, picture, pictureToWindow * transform,
                                                      cachedCoverage(m_windowShadow));
        if (!drawn)
            fillWindow(*target, shape, picture, pictureToWindow, prepared,
                       request.mainFrameIsOpaque);
        if (!prepared)
            drawCursor(*target, request, p, shape);
    }
    // The border's shape is kept with the window's, so a steady window only fills it.
    const LayerStroke border = mediaWindowStroke(request.look);
    if (device && showsBorder(border)) {
        if (!insideBorder(transform, window.size(), p.cornerRadius, border.width, device->rect()))
            fillCoverage(*device, cachedBorder(m_windowShadow, border), border.color);
    } else
        strokeInside(*target, window, p.cornerRadius, border);
    target->restore();
    if (target != &painter)
        finishLayer(painter, layer, p.transition);
}

QRect FrameCompositor::drawCamera(QPainter& painter, const FrameRequest& request,
                                  double cameraAutoScale)
{
    if (!request.camera || request.camera->clip.isHidden || request.camera->frame.isNull())
        return {};
    const FrameCamera& camera = *request.camera;
    const QSizeF stage(request.stageSize);
    const auto layout = request.target == FrameRenderTarget::exportVideo
                            ? cameraPiPLayoutForExport(stage, camera.look, request.previewStageSize)
                            : cameraPiPLayout(stage, camera.look);
    if (!layout)
        return {};
    TransitionVisualState v = transitionRenderState(
        resolvedLayerTransitionModel(camera.clip.startTime, camera.clip.duration, camera.look,
                                     camera.clip.suppressIntro, camera.clip.suppressOutro),
        request.resolvedSceneTime());
    if (!request.motionEffects)
        v.blurRadius = 0;
    if (v.opacity <= 0.001)
        return {};
    const QRectF& rect = layout->rect;
    const QPointF anchor(rect.left() + layout->scaleAnchor.x() * rect.width(),
                         rect.top() + layout->scaleAnchor.y() * rect.height());
    const QTransform transform = transitionTransform(v, anchor, cameraAutoScale * v.scale);
    const QPainterPath shape = roundedRectPath(rect, layout->cornerRadius);

    Layer layer;
    QPainter* target = &painter;
    if (needsLayer(v)) {
        layer.image = transparentImage(request.stageSize);
        layer.painter.begin(&layer.image);
        prepare(layer.painter);
        target = &layer.painter;
    }
    // The key's size and radius stand for the shape; its place is in the transform.
    const QTransform placed = QTransform::fromTranslate(rect.left(), rect.top()) * transform;
    const auto& shadow = cachedShadow(m_cameraShadow, {placed, rect.size(), layout->cornerRadius,
                                                       layout->shadowRadius, layout->shadowOffsetY,
                                                       kCameraShadowOpacity, request.stageSize});
    // Where the camera, opaque and drawn straight into the pixels below, covers a pixel
    // wholly, it replaces it: no shadow is laid there.
    QImage* device = ownDrawingTarget(*target);
    const bool own = device && target->worldTransform().isIdentity() && !target->hasClipping();
    if (shadow && device) {
        const bool hides = own && camera.frameIsOpaque;
        drawShapeShadow(*device, *shadow, hides ? &cachedCoverage(m_cameraShadow) : nullptr,
                        cachedEnlargedShadow(m_cameraShadow));
    } else if (shadow) {
        target->drawImage(shadow->topLeft, shadow->image());
    }

    const QSizeF frameSize = camera.frame.size();
    const double fill =
        std::max(rect.width() / frameSize.width(), rect.height() / frameSize.height());
    QRectF drawn(QPointF(0, 0), frameSize * fill);
    drawn.moveCenter(rect.center());
    const QTransform pictureToRect = pictureTransform(frameSize, drawn);
    // Straight into the frame's pixels through the shape's kept coverage, as the window is:
    // the raster engine's filled path with a scaled picture brush costs several times more.
    const bool drawnOwn =
        own && drawProjectedImage(*device, camera.frame, pictureToRect * transform,
                                  cachedCoverage(m_cameraShadow));
    const LayerStroke stroke = cameraStroke(camera.look);
    target->save();
    target->setTransform(transform, true);
    target->setPen(Qt::NoPen);
    if (!drawnOwn) {
        QBrush brush(camera.frame);
        brush.setTransform(pictureToRect);
        target->fillPath(shape, brush);
    }
    if (own && showsBorder(stroke))
        fillCoverage(*device, cachedBorder(m_cameraShadow, stroke), stroke.color);
    else
        strokeInside(*target, rect, layout->cornerRadius, stroke);
    target->restore();
    if (target != &painter)
        finishLayer(painter, layer, v);
    // Where it drew: the shape with its border and the edge pixels of its smoothing, and the
    // shadow.
    const int reach = int(std::ceil(std::max(stroke.width, 0.0))) + 2;
    QRect drawnArea =
        transform.mapRect(rect).toAlignedRect().adjusted(-reach, -reach, reach, reach);
    if (shadow)
        drawnArea |= QRect(shadow->topLeft, shadow->size);
    return drawnArea;
}

std::optional<QSize> unscaledMainPictureSize(const FrameRequest& request)
{
    const MediaWindowPlacement p = mediaWindowPlacement(request);
    if (p.layerBlurRadius > 0.5 || ghostShows(request, p) || p.drawRect.isEmpty())
        return std::nullopt;
    // Only at rest: a zoom or a transition's scale changes the size from frame to frame.
    const QTransform toStage = FrameCompositor::windowTransform(p);
    if (toStage.type() > QTransform::TxScale || std::abs(toStage.m11() - 1) > 1e-9 ||
        std::abs(toStage.m22() - 1) > 1e-9)
        return std::nullopt;
    const QRectF shown = toStage.mapRect(p.drawRect);
    // A pixel more than the whole pixels of its extent: laid from the whole pixel at or before
    // its place, wherever that falls, it reaches every pixel it touches.
    return QSize(pixelEnd(shown.width()) + 1, pixelEnd(shown.height()) + 1);
}

} // namespace frambolt
