#include "render/layer_shadow.h"

#include "render/image_blur.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kLayerShadowOpacity = 0.66;

// Replaces every pixel by black with the pixel's alpha times `opacity`.
void tintBlack(QImage& image, double opacity)
{
    const uint32_t factor = uint32_t(std::lround(std::clamp(opacity, 0.0, 1.0) * 256));
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = (((row[x] >> 24) * factor) >> 8) << 24;
    }
}

} // namespace

std::optional<QImage> shadowImage(const QImage& layer, double shadowRadius, double shadowOffsetY,
                                  const QRect& cropRect)
{
    if (shadowRadius <= 0.5 || cropRect.isEmpty())
        return std::nullopt;
    QImage moved(cropRect.size(), QImage::Format_ARGB32_Premultiplied);
    moved.fill(Qt::transparent);
    {
        QPainter painter(&moved);
        painter.translate(-cropRect.topLeft());
        painter.drawImage(QPointF(0, shadowOffsetY), layer);
    }
    tintBlack(moved, 1);
    // The shadow fades out at the crop's edges like the blur of a transparent surround.
    const int pad = int(std::ceil(3 * std::max(shadowRadius, 1.0))) + 1;
    QImage padded(moved.size() + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32_Premultiplied);
    padded.fill(Qt::transparent);
    {
        QPainter painter(&padded);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(pad, pad, moved);
    }
    gaussianBlurInPlace(padded, std::max(shadowRadius, 1.0));
    QImage result = padded.copy(pad, pad, moved.width(), moved.height());
    tintBlack(result, kLayerShadowOpacity);
    return result;
}

std::optional<ShapeShadow> shapeShadow(const QPainterPath& shape, double radius, double offsetY,
                                       double opacity, const QRect& clip)
{
    if (radius <= 0.5 || shape.isEmpty())
        return std::nullopt;
    const double sigma = std::max(radius, 1.0);
    const int reach = int(std::ceil(3 * sigma)) + 2;
    const QRect area = shape.boundingRect()
                           .translated(0, offsetY)
                           .toAlignedRect()
                           .adjusted(-reach, -reach, reach, reach)
                           .intersected(clip);
    if (area.isEmpty())
        return std::nullopt;
    // Work at 1/f resolution, keeping at least 2 pixels of blur at that scale.
    const int f = std::clamp(int(sigma / 2.5), 1, 8);
    // Pad the small image so the shape's surround is blurred in as transparency, even where
    // the area is cut by the clip.
    const int pad = int(std::ceil(3 * sigma / f)) + 2;
    const QSize small((area.width() + f - 1) / f + 2 * pad, (area.height() + f - 1) / f + 2 * pad);
    QImage mask(small, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(pad, pad);
        painter.scale(1.0 / f, 1.0 / f);
        painter.translate(-area.left(), -area.top() + offsetY);
        painter.fillPath(shape, QColor(0, 0, 0, 255));
    }
    gaussianBlurInPlace(mask, sigma / f);
    tintBlack(mask, opacity);
    ShapeShadow result;
    result.topLeft = area.topLeft();
    if (f == 1) {
        result.image = mask.copy(pad, pad, area.width(), area.height());
        return result;
    }
    result.image = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    result.image.fill(Qt::transparent);
    QPainter painter(&result.image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(-pad * f, -pad * f, small.width() * f, small.height() * f), mask);
    return result;
}

} // namespace frambolt
