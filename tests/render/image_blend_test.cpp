#include "render/effects/image_blend.h"

#include "support/vector_level_test.h"

#include <QPainter>
#include <QTextStream>

#include <gtest/gtest.h>

#include <random>

namespace frambolt {
namespace {

// Premultiplied pixels of every kind: clear, opaque, and translucent with channels up to
// their alpha, including channels at exactly half the alpha (Overlay's turning point).
QImage randomPicture(QSize size, unsigned seed)
{
    std::mt19937 random(seed);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int kind = int(random() % 8);
            const int a = kind == 0 ? 0 : kind == 1 ? 255 : int(random() % 256);
            const auto c = [&] { return kind == 2 ? a / 2 : a == 0 ? 0 : int(random() % (a + 1)); };
            const int r = c(), g = c(), b = c();
            image.setPixel(x, y, qRgba(r, g, b, a));
        }
    return image;
}

// A sparse layer, as stars and thin lines are: transparent but for a few pixels here and
// there, so whole vector steps see only transparent pixels, and some see one drawn pixel.
QImage sparsePicture(QSize size, unsigned seed)
{
    QImage image = randomPicture(size, seed);
    std::mt19937 random(seed);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (random() % 16 != 0)
                image.setPixel(x, y, 0);
    return image;
}

QPainter::CompositionMode painterMode(ImageBlendMode mode)
{
    return mode == ImageBlendMode::Screen ? QPainter::CompositionMode_Screen
                                          : QPainter::CompositionMode_Overlay;
}

// Both modes at full and partial opacity leaves the very pixels the painter leaves, on a row
// long enough for the vector loop and its remainder.
TEST(ImageBlend, LeavesThePaintersPixels)
{
    const QSize size(37, 23);
    const QImage below = randomPicture(size, 1);
    const QImage above = randomPicture(size, 2);
    for (const ImageBlendMode mode : {ImageBlendMode::Screen, ImageBlendMode::Overlay})
        for (const double opacity : {1.0, 0.94, 0.92, 0.62, 0.5, 0.003}) {
            SCOPED_TRACE(testing::Message() << int(mode) << " at " << opacity);
            QImage painted = below.copy();
            {
                QPainter p(&painted);
                p.setCompositionMode(painterMode(mode));
                p.setOpacity(opacity);
                p.drawImage(0, 0, above);
            }
            QImage blended = below.copy();
            ASSERT_TRUE(blendImage(blended, above, mode, opacity));
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    ASSERT_EQ(blended.pixel(x, y), painted.pixel(x, y))
                        << x << "," << y << " below " << Qt::hex << below.pixel(x, y) << " above "
                        << above.pixel(x, y);
        }
}

// Three pictures stacked with SourceOver leave what the painter leaves drawing them in turn,
// also into the bottom picture itself.
TEST(ImageBlend, StackOverLeavesThePaintersPixels)
{
    const QSize size(37, 23);
    const QImage bottom = randomPicture(size, 6);
    const QImage middle = randomPicture(size, 7);
    const QImage top = sparsePicture(size, 8);
    QImage painted = bottom.copy();
    {
        QPainter p(&painted);
        p.drawImage(0, 0, middle);
        p.drawImage(0, 0, top);
    }
    QImage stacked(size, QImage::Format_ARGB32_Premultiplied);
    ASSERT_TRUE(stackOver(stacked, bottom, middle, top));
    EXPECT_EQ(stacked, painted);
    QImage inPlace = bottom.copy();
    ASSERT_TRUE(stackOver(inPlace, inPlace, middle, top));
    EXPECT_EQ(inPlace, painted);
    QImage smaller(36, 23, QImage::Format_ARGB32_Premultiplied);
    EXPECT_FALSE(stackOver(stacked, bottom, smaller, top));
}

TEST(ImageBlend, RefusesPicturesOfAnotherSizeOrFormat)
{
    QImage target(8, 8, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::red);
    const QImage untouched = target.copy();
    QImage smaller(7, 8, QImage::Format_ARGB32_Premultiplied);
    smaller.fill(Qt::blue);
    EXPECT_FALSE(blendImage(target, smaller, ImageBlendMode::Screen));
    QImage straight(8, 8, QImage::Format_ARGB32);
    straight.fill(Qt::blue);
    EXPECT_FALSE(blendImage(target, straight, ImageBlendMode::Overlay));
    EXPECT_TRUE(target == untouched);
}

} // namespace
class ImageBlendPaths : public test::VectorLevelTest {};
FRAMBOLT_VECTOR_LEVELS(ImageBlendPaths);

// Each vector path leaves the plain path's pixels, in both modes at full and partial opacity,
// over dense and sparse layers, on rows that leave every remainder past the vector steps.
TEST_P(ImageBlendPaths, LeaveThePlainPathsPixels)
{
    const QSize size(77, 9);
    const QImage below = randomPicture(size, 3);
    for (const QImage& above : {randomPicture(size, 4), sparsePicture(size, 5)})
        for (const ImageBlendMode mode : {ImageBlendMode::Screen, ImageBlendMode::Overlay})
            for (const double opacity : {1.0, 0.62}) {
                SCOPED_TRACE(testing::Message() << int(mode) << " at " << opacity);
                const auto blend = [&] {
                    QImage blended = below.copy();
                    EXPECT_TRUE(blendImage(blended, above, mode, opacity));
                    return blended;
                };
                EXPECT_EQ(atLevel(GetParam(), blend), atLevel(CpuLevel::plain, blend));
            }
}

TEST_P(ImageBlendPaths, StackOverLeavesThePlainPathsPixels)
{
    const QSize size(77, 9);
    const QImage bottom = randomPicture(size, 9);
    const QImage middle = randomPicture(size, 10);
    const QImage top = randomPicture(size, 11);
    const auto stack = [&] {
        QImage stacked(size, QImage::Format_ARGB32_Premultiplied);
        EXPECT_TRUE(stackOver(stacked, bottom, middle, top));
        return stacked;
    };
    EXPECT_EQ(atLevel(GetParam(), stack), atLevel(CpuLevel::plain, stack));
}

} // namespace frambolt
