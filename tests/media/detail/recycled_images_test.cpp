/*
 * Checks that image memory from a pool returns to it once the last QImage using it goes, up to a
 * kept number, and that unusable requests give a null image.
 */
#include "media/detail/recycled_images.h"

#include <gtest/gtest.h>

#include <vector>

using frambolt::detail::RecycledImages;

TEST(RecycledImages, DroppedMemoryIsUsedAgainAndAtMostTheKeptCountWaits)
{
    auto pool = RecycledImages::create(2);
    const QSize size(64, 32);
    QImage first = pool->image(size, QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), size);
    EXPECT_EQ(first.bytesPerLine() % 64, 0);
    const uchar* memory = first.constBits();
    first = QImage();
    EXPECT_EQ(pool->idleCount(), 1u);
    // Both formats take 4 bytes a pixel, so the waiting buffer fits and the same address shows it
    // was reused.
    EXPECT_EQ(pool->image(size, QImage::Format_ARGB32).constBits(), memory);

    std::vector<QImage> many;
    // Five images alive together need five buffers; of those handed back, the pool made with 2
    // keeps two.
    for (int i = 0; i < 5; ++i)
        many.push_back(pool->image(size, QImage::Format_RGB32));
    many.clear();
    EXPECT_EQ(pool->idleCount(), 2u);
    // Another size takes fresh memory.
    EXPECT_FALSE(pool->image(QSize(8, 8), QImage::Format_RGB32).isNull());
}

TEST(RecycledImages, ImagesOutliveThePoolAndRejectOtherFormats)
{
    auto pool = RecycledImages::create();
    QImage image = pool->image(QSize(16, 16), QImage::Format_ARGB32_Premultiplied);
    pool.reset();
    image.fill(Qt::red);
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::red));
    image = QImage(); // gives its memory back to the pool it keeps alive

    auto other = RecycledImages::create();
    EXPECT_TRUE(other->image(QSize(16, 16), QImage::Format_Grayscale8).isNull());
    EXPECT_TRUE(other->image(QSize(0, 16), QImage::Format_RGB32).isNull());
}
