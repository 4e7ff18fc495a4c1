#include "render/layer_shadow.h"

#include "render/image_blur.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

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

// A black image of `size` whose alpha is that of `small` enlarged `factor` times
// (bilinear), the enlarged picture placed at (−pad·factor, −pad·factor). Only the alpha of a
// shadow carries anything, so one channel is enlarged: columns once per row of `small`,
// then every target row mixed from two of those.
QImage blackEnlarged(const QImage& small, int factor, int pad, QSize size)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    // Where each target column or row falls in `small`: the lower neighbour and the weight
    // (0…256) of the upper one.
    struct Tap {
        int index;
        uint32_t weight;
    };
    const auto taps = [&](int count, int last) {
        std::vector<Tap> result(size_t(std::max(count, 0)));
        for (int i = 0; i < count; ++i) {
            const double at = std::clamp((i + 0.5) / factor + pad - 0.5, 0.0, double(last));
            const int index = std::min(int(at), std::max(last - 1, 0));
            result[size_t(i)] = {index, uint32_t(std::lround((at - index) * 256))};
        }
        return result;
    };
    const std::vector<Tap> columns = taps(size.width(), small.width() - 1);
    const std::vector<Tap> rows = taps(size.height(), small.height() - 1);
    const bool wide = small.width() > 1;
    const bool tall = small.height() > 1;
    // Enlarged rows of `small`, alpha × 256; two kept, the pair a target row mixes.
    std::vector<uint32_t> upper(size_t(size.width()));
    std::vector<uint32_t> lower(size_t(size.width()));
    int upperRow = -1;
    int lowerRow = -1;
    const auto enlargeRow = [&](int y, std::vector<uint32_t>& into) {
        const auto* from = reinterpret_cast<const uint32_t*>(small.constScanLine(y));
        const int right = wide ? 1 : 0;
        for (int x = 0; x < size.width(); ++x) {
            const Tap& t = columns[size_t(x)];
            const uint32_t a = from[t.index] >> 24;
            const uint32_t b = from[t.index + right] >> 24;
            into[size_t(x)] = a * (256 - t.weight) + b * t.weight;
        }
    };
    for (int y = 0; y < size.height(); ++y) {
        const Tap& t = rows[size_t(y)];
        const int next = tall ? t.index + 1 : t.index;
        if (upperRow != t.index) {
            if (lowerRow == t.index) {
                std::swap(upper, lower);
                lowerRow = -1;
            } else {
                enlargeRow(t.index, upper);
            }
            upperRow = t.index;
        }
        if (lowerRow != next) {
            enlargeRow(next, lower);
            lowerRow = next;
        }
        auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
        const uint32_t wb = t.weight;
        const uint32_t wa = 256 - wb;
        for (int x = 0; x < size.width(); ++x)
            row[x] = ((upper[size_t(x)] * wa + lower[size_t(x)] * wb + 32768) >> 16) << 24;
    }
    return out;
}

// d·a/255 per channel, rounded as the raster engine does.
inline uint32_t byteMul(uint32_t d, uint32_t a)
{
    uint32_t rb = (d & 0x00ff00ffu) * a;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu) + 0x00800080u) >> 8) & 0x00ff00ffu;
    uint32_t ag = ((d >> 8) & 0x00ff00ffu) * a;
    ag = (ag + ((ag >> 8) & 0x00ff00ffu) + 0x00800080u) & 0xff00ff00u;
    return ag | rb;
}

void shadowOver(const uint32_t* shadow, uint32_t* row, int from, int to)
{
    for (int x = from; x < to; ++x) {
        const uint32_t s = shadow[x];
        if (s >= 0xff000000u)
            row[x] = s;
        else if (s != 0)
            row[x] = s + byteMul(row[x], 255 - (s >> 24));
    }
}

// The columns [first, last] where `mask` is fully covered, found from its first full pixel
// on (a projected window is convex, so its full pixels are one run); first > last if none.
std::pair<int, int> fullRun(const uchar* mask, int from, int to)
{
    int first = from;
    while (first < to && mask[first] != 255)
        ++first;
    int last = first;
    while (last + 8 <= to) {
        uint64_t word = 0;
        std::memcpy(&word, mask + last, 8);
        if (word != ~uint64_t(0))
            break;
        last += 8;
    }
    while (last < to && mask[last] == 255)
        ++last;
    return {first, last - 1};
}

} // namespace

void drawShapeShadow(QImage& target, const ShapeShadow& shadow, const CoverageMask* hiddenBy)
{
    const QRect area = QRect(shadow.topLeft, shadow.image.size()).intersected(target.rect());
    const QRect hidden = hiddenBy ? QRect(hiddenBy->topLeft, hiddenBy->mask.size()) : QRect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uint32_t* from = reinterpret_cast<const uint32_t*>(
                                   shadow.image.constScanLine(y - shadow.topLeft.y()))
            - shadow.topLeft.x();
        auto* row = reinterpret_cast<uint32_t*>(target.scanLine(y));
        int first = area.right() + 1;
        int last = area.right();
        if (y >= hidden.top() && y <= hidden.bottom()) {
            const uchar* mask = hiddenBy->mask.constScanLine(y - hidden.top()) - hidden.left();
            const auto run = fullRun(mask, std::max(area.left(), hidden.left()),
                                     std::min(area.right(), hidden.right()) + 1);
            if (run.first <= run.second) {
                first = run.first;
                last = run.second;
            }
        }
        shadowOver(from, row, area.left(), first);
        shadowOver(from, row, last + 1, area.right() + 1);
    }
}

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
    result.image = blackEnlarged(mask, f, pad, area.size());
    return result;
}

} // namespace frambolt
