#include "render/frame/compositor_image_operations.h"

#include "render/effects/image_blur.h"
#include "render/zoom_keyframes.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace frambolt {

TransitionVisualState layerTransitionStartState(const LayerTransitionStart& start)
{
    TransitionVisualState state;
    state.opacity = std::clamp(start.opacity.value_or(0.0), 0.0, 1.0);
    state.horizontalOffset = std::clamp(start.x.value_or(0.0), -200.0, 200.0);
    state.verticalOffset = std::clamp(start.y.value_or(5.0), -200.0, 200.0);
    state.blurRadius = std::clamp(start.blur.value_or(10.0), 0.0, 40.0);
    state.scale = std::clamp(start.scale.value_or(1.0), -2.0, 2.0);
    return state;
}

double layerTransitionHiddenAmount(double t, double cs, double ce, double ti, double to,
                                   double duration, ZoomAnimationTiming timing)
{
    const double d = std::max(duration, 0.0);
    const double u = std::min(std::max(cs, ce - 0.0001), std::max(cs, t));
    if (d <= 0.0001) {
        if (u < ti)
            return 1;
        return u >= to ? 1 : 0;
    }
    const double ie = std::min(ti + d, ce);
    const double oe = std::min(to + d, ce);
    double in = 0;
    if (u <= ti)
        in = 0;
    else if (u >= ie || ie <= ti)
        in = 1;
    else
        in = transitionEasedProgress((u - ti) / std::max(ie - ti, 0.0001), timing);
    double out = 1;
    if (u <= to)
        out = 1;
    else if (u >= oe || oe <= to)
        out = 0;
    else
        out = 1 - transitionEasedProgress((u - to) / std::max(oe - to, 0.0001), timing);
    const double v = in * out;
    if (v < 0)
        return 1;
    if (v > 1)
        return 0;
    return std::max(1 - v, 0.0);
}

TransitionVisualState layerTransitionRenderState(double time, std::optional<double> clipStart,
                                                 std::optional<double> clipEnd,
                                                 std::optional<double> transitionInStart,
                                                 std::optional<double> transitionOutStart,
                                                 std::optional<double> animationDuration,
                                                 const std::optional<QString>& timingRawValue,
                                                 const TransitionVisualState& start)
{
    if (!clipStart || !clipEnd || !transitionInStart || !transitionOutStart)
        return {};
    ZoomAnimationTiming timing = ZoomAnimationTiming::easeInOut;
    if (timingRawValue)
        timing = enumFromRawValue<ZoomAnimationTiming>(QStringView(*timingRawValue))
                     .value_or(ZoomAnimationTiming::linear);
    const double h =
        layerTransitionHiddenAmount(time, *clipStart, *clipEnd, *transitionInStart,
                                    *transitionOutStart, animationDuration.value_or(0.0), timing);
    TransitionVisualState state;
    state.opacity = 1 + h * (start.opacity - 1);
    state.horizontalOffset = h * start.horizontalOffset;
    state.verticalOffset = h * start.verticalOffset;
    state.blurRadius = h * start.blurRadius;
    state.scale = 1 + h * (start.scale - 1);
    return state;
}

QImage imageWithOpacity(QImage image, double opacity)
{
    if (opacity >= 0.999 || image.isNull())
        return image;
    QImage result = std::move(image);
    if (result.format() != QImage::Format_ARGB32_Premultiplied)
        result.convertTo(QImage::Format_ARGB32_Premultiplied);
    const uint32_t factor = uint32_t(std::lround(std::clamp(opacity, 0.0, 1.0) * 256));
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const uint32_t p = row[x];
            // Premultiplied: every channel scales with the alpha.
            const uint32_t rb = (((p & 0x00FF00FF) * factor) >> 8) & 0x00FF00FF;
            const uint32_t ag = ((((p >> 8) & 0x00FF00FF) * factor) >> 8) & 0x00FF00FF;
            row[x] = rb | (ag << 8);
        }
    }
    return result;
}

QImage roundedRectMask(const QRectF& rect, double cornerRadius, const QRectF& renderRect)
{
    const QSize size = renderRect.size().toSize();
    QImage mask(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-renderRect.topLeft());
    const double radius = std::max(cornerRadius, 1.0);
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, Qt::white);
    return mask;
}

QImage masked(const QImage& image, const QImage* mask)
{
    if (!mask || image.isNull())
        return image;
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, *mask);
    return result;
}

QImage blurred(const QImage& image, double radius)
{
    return gaussianBlurred(image, radius);
}

namespace {

constexpr std::uint64_t kAlphaOfTwoPixels = 0xff000000ff000000ull;

// Whether any of `count` pixels from `pixels` on has alpha. Eight pixels are read as four
// words whose alphas are tested together, which the compiler keeps in vector registers.
bool anyAlpha(const QRgb* pixels, int count)
{
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        std::uint64_t words[4];
        std::memcpy(words, pixels + x, sizeof words);
        if (((words[0] | words[1] | words[2] | words[3]) & kAlphaOfTwoPixels) != 0)
            return true;
    }
    for (; x < count; ++x) {
        if (qAlpha(pixels[x]) != 0)
            return true;
    }
    return false;
}

} // namespace

QRect coveredRect(const QImage& image)
{
    const int width = image.width();
    const auto row = [&](int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y)); };
    const auto rowIsClear = [&](int y) { return !anyAlpha(row(y), width); };
    int top = 0;
    while (top < image.height() && rowIsClear(top))
        ++top;
    if (top == image.height())
        return {};
    int bottom = image.height() - 1;
    while (bottom > top && rowIsClear(bottom))
        --bottom;
    // Each row is searched from both ends only as far in as the edges found so far: the clear
    // columns in front of them are skipped eight at a time, then the pixel found.
    int left = width - 1;
    int right = 0;
    for (int y = top; y <= bottom; ++y) {
        const QRgb* line = row(y);
        int x = 0;
        while (x + 8 <= left && !anyAlpha(line + x, 8))
            x += 8;
        for (; x < left; ++x) {
            if (qAlpha(line[x]) != 0) {
                left = x;
                break;
            }
        }
        x = width;
        while (x - 8 > right + 1 && !anyAlpha(line + x - 8, 8))
            x -= 8;
        for (--x; x > right; --x) {
            if (qAlpha(line[x]) != 0) {
                right = x;
                break;
            }
        }
    }
    return QRect(QPoint(std::min(left, right), top), QPoint(std::max(left, right), bottom));
}

QRect coveredRect(const QImage& image, const QRect& within)
{
    const QRect part = within & image.rect();
    if (part.isEmpty())
        return {};
    // A view into the image's memory.
    const QImage view(image.constBits() + std::ptrdiff_t(part.y()) * image.bytesPerLine() +
                          std::ptrdiff_t(part.x()) * 4,
                      part.width(), part.height(), image.bytesPerLine(), image.format());
    const QRect covered = coveredRect(view);
    return covered.isEmpty() ? covered : covered.translated(part.topLeft());
}

void clearRect(QImage& image, const QRect& rect)
{
    const QRect clipped = rect & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        std::memset(image.scanLine(y) + std::ptrdiff_t(clipped.left()) * 4, 0,
                    std::size_t(clipped.width()) * 4);
}

QImage aspectFill(const QImage& image, QSizeF target)
{
    const QSize out = target.toSize().expandedTo(QSize(1, 1));
    QImage result(out, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    if (image.isNull())
        return result;
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (image.width() <= 0.0001 || image.height() <= 0.0001 || target.width() <= 0.0001 ||
        target.height() <= 0.0001) {
        painter.drawImage(0, 0, image);
        return result;
    }
    const double scale = std::max(target.width() / image.width(), target.height() / image.height());
    const QSizeF scaled(image.width() * scale, image.height() * scale);
    const QRectF placed(
        QPointF((target.width() - scaled.width()) / 2, (target.height() - scaled.height()) / 2),
        scaled);
    painter.drawImage(placed, image);
    return result;
}

QTransform videoTransform(QSizeF naturalSize, const QTransform& preferredTransform,
                          const QRectF& fittedRect, VideoTransformContentMode contentMode,
                          PositionGridPlacement position)
{
    const QRectF oriented = preferredTransform.mapRect(QRectF(QPointF(0, 0), naturalSize));
    const QTransform base =
        preferredTransform * QTransform::fromTranslate(-oriented.left(), -oriented.top());
    const double w = std::abs(oriented.width());
    const double h = std::abs(oriented.height());
    if (w <= 0 || h <= 0)
        return base;
    const double sx = fittedRect.width() / w;
    const double sy = fittedRect.height() / h;
    const double scale =
        contentMode == VideoTransformContentMode::fill ? std::max(sx, sy) : std::min(sx, sy);
    const size_t index = caseIndex(position);
    const double fx = index < 25 ? double(index % 5) * 0.25 : 0.5;
    const double fy = index < 25 ? double(index / 5) * 0.25 : 0.5;
    const double tx = fittedRect.left() + fx * (fittedRect.width() - w * scale);
    const double ty = fittedRect.top() + fy * (fittedRect.height() - h * scale);
    return base * QTransform::fromScale(scale, scale) * QTransform::fromTranslate(tx, ty);
}

} // namespace frambolt
