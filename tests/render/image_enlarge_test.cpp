#include "render/effects/image_enlarge.h"

#include "support/vector_level_test.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace frambolt {
namespace {

// A small translucent picture with a different colour in every pixel.
QImage patchwork(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           qRgba((x * 53 + y * 17) % 256, (x * 11 + y * 71) % 256,
                                 (x * 97 + y * 29) % 256, 80 + (x * 7 + y * 13) % 176));
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The raster engine's smooth scaling of the same picture.
QImage smoothlyScaled(const QImage& small, QSize size)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), small);
    return out;
}

int largestChannelDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

TEST(ImageEnlarge, LooksAsTheRasterEnginesSmoothScaling)
{
    const struct {
        QSize small;
        QSize size;
    } cases[] = {
        {{111, 84}, {888, 668}}, // the welcome screen's light field at an eighth
        {{5, 3}, {17, 11}},      // uneven factors
        {{1, 1}, {9, 4}},        // one pixel fills everything
        {{7, 1}, {30, 6}},       // one row
        {{12, 9}, {12, 9}},      // the same size: a copy
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 to %3x%4")
                         .arg(c.small.width())
                         .arg(c.small.height())
                         .arg(c.size.width())
                         .arg(c.size.height())
                         .toStdString());
        const QImage small = patchwork(c.small);
        QImage out;
        enlargeBilinear(small, c.size, out);
        ASSERT_EQ(out.size(), c.size);
        ASSERT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
        // Both mix with 8-bit weights; the raster engine's fast path rounds coarser.
        EXPECT_LE(largestChannelDifference(out, smoothlyScaled(small, c.size)), 6);
    }
}

// Bands asked for one after the other, of uneven heights, make the whole picture: rows between
// the same two small rows are mixed together in runs, across band edges, and widths that are
// no multiple of the vector width end in a remainder.
TEST(ImageEnlarge, BandsMakeTheWholePicture)
{
    for (const auto& [small, size] :
         {std::pair{QSize(2, 2), QSize(37, 100)}, std::pair{QSize(111, 84), QSize(888, 668)},
          std::pair{QSize(3, 5), QSize(5, 3)}}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const QImage picture = patchwork(small);
        QImage whole;
        enlargeBilinear(picture, size, whole);
        BilinearEnlarger enlarger(picture, size);
        ASSERT_EQ(enlarger.size(), size);
        QImage banded(size, QImage::Format_ARGB32_Premultiplied);
        QImage band(size.width(), 33, QImage::Format_ARGB32_Premultiplied);
        int top = 0;
        for (int rows = 1; top < size.height(); rows = rows % 26 + 7) { // 1 … 32 rows
            const int count = std::min(rows, size.height() - top);
            enlarger.enlargeRows(top, count, band);
            for (int y = 0; y < count; ++y)
                std::copy_n(band.constScanLine(y), size.width() * 4, banded.scanLine(top + y));
            top += count;
        }
        EXPECT_TRUE(banded == whole);
    }
    // Nothing to enlarge: nothing is drawn.
    QImage band(4, 4, QImage::Format_ARGB32_Premultiplied);
    band.fill(Qt::red);
    BilinearEnlarger(QImage(), {4, 4}).enlargeRows(0, 4, band);
    EXPECT_EQ(band.pixel(0, 0), QColor(Qt::red).rgba());
}

TEST(ImageEnlarge, ReusesItsTargetAndLeavesNothingForNothing)
{
    QImage out;
    enlargeBilinear(patchwork({4, 4}), {40, 40}, out);
    const uchar* bits = out.constBits();
    enlargeBilinear(patchwork({5, 5}), {40, 40}, out);
    EXPECT_EQ(out.constBits(), bits); // drawn into the same memory frame after frame

    enlargeBilinear(QImage(), {40, 40}, out);
    EXPECT_TRUE(out.isNull());
    enlargeBilinear(patchwork({4, 4}), {0, 10}, out);
    EXPECT_TRUE(out.isNull());
}

} // namespace
class ImageEnlargePaths : public test::VectorLevelTest {};
FRAMBOLT_VECTOR_LEVELS(ImageEnlargePaths);

// Each vector path enlarges to the plain path's pixels: widths that leave remainders past the
// 32-byte steps, runs of many target rows between two source rows, and a picture barely
// enlarged.
TEST_P(ImageEnlargePaths, EnlargeToThePlainPathsPixels)
{
    const struct {
        QSize small, size;
    } cases[] = {{{5, 4}, {83, 61}}, {{40, 30}, {160, 120}}, {{97, 13}, {101, 300}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.small.width() << "x" << c.small.height() << " to "
                                        << c.size.width() << "x" << c.size.height());
        const QImage small = patchwork(c.small);
        const auto enlarge = [&] {
            QImage out;
            enlargeBilinear(small, c.size, out);
            return out;
        };
        EXPECT_EQ(atLevel(GetParam(), enlarge), atLevel(CpuLevel::plain, enlarge));
    }
}

} // namespace frambolt
