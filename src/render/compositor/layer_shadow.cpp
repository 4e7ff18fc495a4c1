#include "render/compositor/layer_shadow.h"

#include "render/effects/premultiplied_pixel.h"
#include "render/effects/image_blur.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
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

// Rows of a shape shadow at full size: the alpha of its small picture enlarged `factor`
// times (bilinear), the enlarged picture placed at (−pad·factor, −pad·factor). Only the
// alpha carries anything, so one channel is enlarged: columns once per row of the small
// picture, then every target row mixed from two of those, only where it is asked for.
class ShadowRows {
public:
    explicit ShadowRows(const ShapeShadow& shadow)
        : m_small(shadow.small), m_columns(taps(shadow.size.width(), shadow, m_small.width() - 1)),
          m_rows(taps(shadow.size.height(), shadow, m_small.height() - 1)),
          m_upper(size_t(shadow.size.width())), m_lower(size_t(shadow.size.width()))
    {
    }

    // The alpha of row `y`, columns [from, to), into `out` (indexed by column).
    void alphas(int y, int from, int to, uchar* out)
    {
        const Tap& t = m_rows[size_t(y)];
        const int next = m_small.height() > 1 ? t.index + 1 : t.index;
        if (m_upperRow != t.index) {
            if (m_lowerRow == t.index) {
                std::swap(m_upper, m_lower);
                m_lowerRow = -1;
            } else {
                enlarge(t.index, m_upper);
            }
            m_upperRow = t.index;
        }
        if (m_lowerRow != next) {
            enlarge(next, m_lower);
            m_lowerRow = next;
        }
        const uint32_t wb = t.weight;
        const uint32_t wa = 256 - wb;
        for (int x = from; x < to; ++x)
            out[x] = uchar((m_upper[size_t(x)] * wa + m_lower[size_t(x)] * wb + 32768) >> 16);
    }

private:
    // Where a target column or row falls in the small picture: the lower neighbour and the
    // weight (0…256) of the upper one.
    struct Tap {
        int index;
        uint32_t weight;
    };

    static std::vector<Tap> taps(int count, const ShapeShadow& shadow, int last)
    {
        std::vector<Tap> result(size_t(std::max(count, 0)));
        for (int i = 0; i < count; ++i) {
            const double at = std::clamp((i + 0.5) / shadow.factor + shadow.pad - 0.5, 0.0,
                                         double(std::max(last, 0)));
            const int index = std::min(int(at), std::max(last - 1, 0));
            result[size_t(i)] = {index, uint32_t(std::lround((at - index) * 256))};
        }
        return result;
    }

    // Row y of the small picture enlarged across, alpha × 256.
    void enlarge(int y, std::vector<uint32_t>& into) const
    {
        const uchar* from = m_small.constScanLine(y);
        const int right = m_small.width() > 1 ? 1 : 0;
        for (size_t x = 0; x < into.size(); ++x) {
            const Tap& t = m_columns[x];
            const uint32_t a = from[t.index];
            const uint32_t b = from[t.index + right];
            into[x] = a * (256 - t.weight) + b * t.weight;
        }
    }

    const QImage& m_small;
    std::vector<Tap> m_columns;
    std::vector<Tap> m_rows;
    std::vector<uint32_t> m_upper;
    std::vector<uint32_t> m_lower;
    int m_upperRow = -1;
    int m_lowerRow = -1;
};

// Black of alpha alphas[x] laid over row[x] for x in [from, to), as the raster engine lays
// a premultiplied pixel (source over).
void shadowOver(const uchar* alphas, uint32_t* row, int from, int to)
{
    for (int x = from; x < to; ++x) {
        const uint32_t a = alphas[x];
        if (a == 255)
            row[x] = 0xff000000u;
        else if (a != 0)
            row[x] = (a << 24) + byteMul(row[x], 255 - a);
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

QImage ShapeShadow::image() const
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    ShadowRows rows(*this);
    std::vector<uchar> alphas(size_t(std::max(size.width(), 0)));
    for (int y = 0; y < size.height(); ++y) {
        rows.alphas(y, 0, size.width(), alphas.data());
        auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = uint32_t(alphas[size_t(x)]) << 24;
    }
    return out;
}

void drawShapeShadow(QImage& target, const ShapeShadow& shadow, const CoverageMask* hiddenBy,
                     const QImage* enlarged)
{
    const QRect placed(shadow.topLeft, shadow.size);
    const QRect area = placed.intersected(target.rect());
    if (area.isEmpty())
        return;
    if (enlarged &&
        (enlarged->size() != shadow.size || enlarged->format() != QImage::Format_Alpha8))
        enlarged = nullptr;
    const QRect hidden = hiddenBy ? QRect(hiddenBy->topLeft, hiddenBy->mask.size()) : QRect();
    std::optional<ShadowRows> rows;
    if (!enlarged)
        rows.emplace(shadow);
    // Alphas of the current row by target column.
    std::vector<uchar> alphaRow(enlarged ? 0 : size_t(shadow.size.width()));
    const auto lay = [&](int y, uint32_t* row, int from, int to) {
        if (from >= to)
            return;
        if (enlarged) {
            shadowOver(enlarged->constScanLine(y - placed.top()) - placed.left(), row, from, to);
            return;
        }
        rows->alphas(y - placed.top(), from - placed.left(), to - placed.left(), alphaRow.data());
        shadowOver(alphaRow.data() - placed.left(), row, from, to);
    };
    for (int y = area.top(); y <= area.bottom(); ++y) {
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
        lay(y, row, area.left(), first);
        lay(y, row, last + 1, area.right() + 1);
    }
}

QImage enlargedShadowAlphas(const ShapeShadow& shadow)
{
    QImage out(shadow.size, QImage::Format_Alpha8);
    if (out.isNull())
        return out;
    ShadowRows rows(shadow);
    for (int y = 0; y < shadow.size.height(); ++y)
        rows.alphas(y, 0, shadow.size.width(), out.scanLine(y));
    return out;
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
    // Black carries nothing but its alpha: blur and tint that channel alone.
    QImage alpha(small, QImage::Format_Alpha8);
    for (int y = 0; y < small.height(); ++y) {
        const auto* from = reinterpret_cast<const uint32_t*>(mask.constScanLine(y));
        uchar* to = alpha.scanLine(y);
        for (int x = 0; x < small.width(); ++x)
            to[x] = uchar(from[x] >> 24);
    }
    gaussianBlurAlpha8InPlace(alpha, sigma / f);
    const uint32_t factor = uint32_t(std::lround(std::clamp(opacity, 0.0, 1.0) * 256));
    for (int y = 0; y < small.height(); ++y) {
        uchar* row = alpha.scanLine(y);
        for (int x = 0; x < small.width(); ++x)
            row[x] = uchar((row[x] * factor) >> 8);
    }
    ShapeShadow result;
    result.topLeft = area.topLeft();
    result.size = area.size();
    result.small = std::move(alpha);
    result.factor = f;
    result.pad = pad;
    return result;
}

} // namespace frambolt
