#include "render/effects/coverage_rows.h"

#include "support/vector_level_test.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace frambolt::coverage_rows_test {

// Premultiplied pixels of every kind: clear, opaque, and translucent with channels up to
// their alpha.
QImage randomRow(int width, unsigned seed)
{
    std::mt19937 random(seed);
    QImage image(width, 1, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < width; ++x) {
        const int kind = int(random() % 4);
        const int a = kind == 0 ? 0 : kind == 1 ? 255 : int(random() % 256);
        const auto c = [&] { return a == 0 ? 0 : int(random() % (a + 1)); };
        const int r = c(), g = c(), b = c();
        image.setPixel(x, 0, qRgba(r, g, b, a));
    }
    return image;
}

std::uint32_t* pixels(QImage& image)
{
    return reinterpret_cast<std::uint32_t*>(image.scanLine(0));
}

const std::uint32_t* pixels(const QImage& image)
{
    return reinterpret_cast<const std::uint32_t*>(image.constScanLine(0));
}

// The colour as the painter fills a premultiplied picture with it.
std::uint32_t premultiplied(QColor colour)
{
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(colour);
    return pixels(pixel)[0];
}

// What the painter leaves when it masks `image` with a mask of one coverage.
QImage maskedByPainter(QImage image, int coverage)
{
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(image.rect(), QColor(255, 255, 255, coverage));
    return image;
}

const int kCoverages[] = {0, 1, 64, 127, 128, 200, 254, 255};

// A row scaled here is the row the painter masks, byte for byte, at every coverage.
TEST(CoverageRows, ScaledRowIsThePaintersMaskedRow)
{
    const QImage row = randomRow(37, 1);
    for (const int coverage : kCoverages) {
        SCOPED_TRACE(coverage);
        QImage scaled = row.copy();
        scaleRowByCoverage(pixels(scaled), scaled.width(), std::uint32_t(coverage));
        EXPECT_EQ(scaled, maskedByPainter(row, coverage));
    }
}

// A row laid over one colour and masked here is what the painter leaves drawing the row over
// that colour and masking the result.
TEST(CoverageRows, OverColourIsThePaintersRowOverTheColourMasked)
{
    const QImage above = randomRow(37, 2);
    for (const QColor below : {QColor(255, 255, 255, 40), QColor(0, 0, 0, 0), QColor(20, 90, 200)})
        for (const int coverage : kCoverages) {
            SCOPED_TRACE(testing::Message()
                         << below.name(QColor::HexArgb).toStdString() << " at " << coverage);
            QImage painted(above.size(), QImage::Format_ARGB32_Premultiplied);
            painted.fill(below);
            {
                QPainter painter(&painted);
                painter.drawImage(0, 0, above);
            }
            QImage row(above.size(), QImage::Format_ARGB32_Premultiplied);
            overColourByCoverage(pixels(row), pixels(above), above.width(), premultiplied(below),
                                 std::uint32_t(coverage));
            EXPECT_EQ(row, maskedByPainter(painted, coverage));
        }
}

class CoverageRowsPaths : public test::VectorLevelTest {};
FRAMBOLT_VECTOR_LEVELS(CoverageRowsPaths);

// Each vector level gives the plain path's bytes, on widths no multiple of a vector's lanes.
TEST_P(CoverageRowsPaths, GiveThePlainPathsBytes)
{
    for (const int width : {1, 7, 8, 9, 31, 161}) {
        const QImage above = randomRow(width, unsigned(width));
        for (const int coverage : kCoverages) {
            SCOPED_TRACE(testing::Message() << width << " wide at " << coverage);
            const auto run = [&] {
                QImage scaled = above.copy();
                scaleRowByCoverage(pixels(scaled), width, std::uint32_t(coverage));
                QImage over(width, 1, QImage::Format_ARGB32_Premultiplied);
                overColourByCoverage(pixels(over), pixels(above), width, 0x66203040u,
                                     std::uint32_t(coverage));
                return std::vector<QImage>{scaled, over};
            };
            EXPECT_EQ(atLevel(GetParam(), run), atLevel(CpuLevel::plain, run));
        }
    }
}

} // namespace frambolt::coverage_rows_test
