/*
 * Paints a picture through a projective transform into a target image, limited by an antialiased
 * 8-bit mask. coverageMask rasterises a shape into a mask that carries its own position;
 * drawProjectedImage walks the rows of that mask, maps covered pixels back into the picture with
 * the inverse transform, samples bilinearly and blends the result over the target. The pixel
 * arithmetic assumes premultiplied ARGB in 32 bits, so the picture is converted first and the
 * target's pixels are taken to have that layout.
 */
#include "render/projected_image.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace frambolt {

namespace {

// Handles two channels per multiplication: masking leaves 8 free bits above each, and since the
// weights add up to 256, a sum is at most 255 × 256 = 65280 and cannot spill into the neighbour.
inline std::uint32_t lerp(std::uint32_t a, std::uint32_t b, std::uint32_t f) // f: 0…256
{
    const std::uint32_t g = 256 - f;
    const std::uint32_t rb = (((a & 0x00ff00ffu) * g + (b & 0x00ff00ffu) * f) >> 8) & 0x00ff00ffu;
    const std::uint32_t ag = ((((a >> 8) & 0x00ff00ffu) * g + ((b >> 8) & 0x00ff00ffu) * f) >> 8)
        & 0x00ff00ffu;
    return rb | (ag << 8);
}

inline std::uint32_t scaled(std::uint32_t p, std::uint32_t f) // f: 0…256
{
    const std::uint32_t rb = (((p & 0x00ff00ffu) * f) >> 8) & 0x00ff00ffu;
    const std::uint32_t ag = ((((p >> 8) & 0x00ff00ffu) * f) >> 8) & 0x00ff00ffu;
    return rb | (ag << 8);
}

inline std::uint32_t over(std::uint32_t src, std::uint32_t dst)
{
    // Alpha 255 widens to 256 and leaves nothing of dst; 128 widens to 129, so dst is weighted
    // 127/256. The plain addition stays within its channels only while src's colours do not exceed
    // its alpha.
    return src + scaled(dst, 256 - ((src >> 24) + ((src >> 24) >> 7)));
}

} // namespace

CoverageMask coverageMask(const QPainterPath& shape, const QRect& clip)
{
    CoverageMask result;
    // The extra pixel on each side leaves room for antialiased edges. An empty intersection yields
    // a null mask, which drawProjectedImage answers with false.
    const QRect area = shape.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1).intersected(clip);
    if (area.isEmpty())
        return result;
    result.topLeft = area.topLeft();
    result.mask = QImage(area.size(), QImage::Format_Alpha8);
    result.mask.fill(0);
    QPainter painter(&result.mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-area.topLeft());
    painter.fillPath(shape, QColor(0, 0, 0, 255));
    return result;
}

bool drawProjectedImage(QImage& target, const QImage& picture, const QTransform& pictureToTarget,
                        const CoverageMask& coverage)
{
    bool invertible = false;
    const QTransform inverse = pictureToTarget.inverted(&invertible);
    if (!invertible || picture.isNull() || coverage.mask.isNull())
        return false;
    const QImage source = picture.format() == QImage::Format_ARGB32_Premultiplied
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int sw = source.width();
    const int sh = source.height();
    const auto* sbits = reinterpret_cast<const std::uint32_t*>(source.constBits());
    const qsizetype sstride = source.bytesPerLine() / 4;
    const QRect area = QRect(coverage.topLeft, coverage.mask.size()).intersected(target.rect());
    const double maxX = sw - 1.0;
    const double maxY = sh - 1.0;

    // Exact (perspective-correct) source positions every kSpan pixels, linear steps in 16.16
    // fixed point between them: invisible at the tilts a window takes, and several times
    // cheaper than a division per pixel.
    constexpr int kSpan = 16;
    const auto sourceAt = [&](double x, double y, qint64& fx, qint64& fy) {
        const double u = inverse.m11() * x + inverse.m21() * y + inverse.m31();
        const double v = inverse.m12() * x + inverse.m22() * y + inverse.m32();
        const double w = inverse.m13() * x + inverse.m23() * y + inverse.m33();
        // Negated so that a NaN w fails too.
        if (!(w > 1e-9))
            return false;
        // Pixel centres lie at .5, so u / w = 3.75 becomes 3.25, stored as 212992: pixel 3,
        // fraction 64 of 256. Clamping before the cast keeps huge quotients from a tiny w within
        // qint64.
        fx = qint64(std::clamp(u / w - 0.5, -1.0, maxX + 1) * 65536.0);
        fy = qint64(std::clamp(v / w - 0.5, -1.0, maxY + 1) * 65536.0);
        return true;
    };
    const qint64 limitX = qint64(maxX * 65536.0);
    const qint64 limitY = qint64(maxY * 65536.0);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // Shifted so that target x indexes it directly: with topLeft.x() at 100, mask[100] is the
        // first byte of the mask row.
        const uchar* mask = coverage.mask.constScanLine(y - coverage.topLeft.y())
            - coverage.topLeft.x();
        auto* row = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
        // Skip the uncovered ends of the row.
        int x0 = area.left();
        int x1 = area.right();
        while (x0 <= x1 && mask[x0] == 0)
            ++x0;
        while (x1 >= x0 && mask[x1] == 0)
            --x1;
        const double py = y + 0.5;
        qint64 ax = 0;
        qint64 ay = 0;
        if (x0 > x1 || !sourceAt(x0 + 0.5, py, ax, ay))
            continue;
        for (int spanStart = x0; spanStart <= x1; spanStart += kSpan) {
            // The end is exclusive, and its position starts the next span: x0 = 10 and x1 = 40
            // give 10 to 26, then 26 to 41 with n = 15.
            const int spanEnd = std::min(spanStart + kSpan, x1 + 1);
            qint64 bx = 0;
            qint64 by = 0;
            if (!sourceAt(spanEnd + 0.5, py, bx, by))
                break;
            const int n = spanEnd - spanStart;
            const qint64 stepX = (bx - ax) / n;
            const qint64 stepY = (by - ay) / n;
            qint64 sx = ax;
            qint64 sy = ay;
            for (int x = spanStart; x < spanEnd; ++x, sx += stepX, sy += stepY) {
                const std::uint32_t c = mask[x];
                if (c == 0)
                    continue;
                const qint64 cx = std::clamp<qint64>(sx, 0, limitX);
                const qint64 cy = std::clamp<qint64>(sy, 0, limitY);
                const int ix = int(cx >> 16);
                const int iy = int(cy >> 16);
                const std::uint32_t fx = std::uint32_t((cx >> 8) & 0xff);
                const std::uint32_t fy = std::uint32_t((cy >> 8) & 0xff);
                // In the last column or row the neighbour offset is 0, so the sample rereads the
                // edge pixel instead of running past the buffer.
                const int nx = ix + 1 < sw ? 1 : 0;
                const qsizetype ny = iy + 1 < sh ? sstride : 0;
                const std::uint32_t* src = sbits + iy * sstride + ix;
                std::uint32_t p = lerp(lerp(src[0], src[nx], fx), lerp(src[ny], src[ny + nx], fx), fy);
                if (c != 255)
                    p = scaled(p, c + (c >> 7));
                row[x] = (p >> 24) == 255 ? p : over(p, row[x]);
            }
            ax = bx;
            ay = by;
        }
    }
    return true;
}

} // namespace frambolt
