#include "core/image_transparency.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// One pixel short of opaque anywhere, the first, the last or one in between, makes a picture
// see-through; a row is read as a whole, so the row's last pixel and a width that is no
// multiple of a vector's count count too.
TEST(ImageTransparency, OnePixelBelowFullAlphaAnywhereMakesAPictureSeeThrough)
{
    struct Case {
        QImage::Format format;
        QSize size;
        QPoint seeThrough; // (-1, -1): none
        int alpha;
        bool expected;
    };
    const Case cases[] = {
        {QImage::Format_ARGB32_Premultiplied, {37, 5}, {-1, -1}, 255, false},
        {QImage::Format_ARGB32_Premultiplied, {37, 5}, {0, 0}, 254, true},
        {QImage::Format_ARGB32_Premultiplied, {37, 5}, {36, 4}, 0, true},
        {QImage::Format_ARGB32, {37, 5}, {20, 2}, 128, true},
        {QImage::Format_ARGB32, {64, 3}, {-1, -1}, 255, false},
        {QImage::Format_RGBA8888, {9, 2}, {8, 1}, 10, true},
        {QImage::Format_RGB32, {9, 2}, {-1, -1}, 255, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.format << " at " << c.seeThrough.x() << "," << c.seeThrough.y());
        QImage image(c.size, c.format);
        image.fill(QColor(40, 80, 120));
        if (c.seeThrough.x() >= 0)
            image.setPixelColor(c.seeThrough, QColor(10, 10, 10, c.alpha));
        EXPECT_EQ(frambolt::hasTransparentPixels(image), c.expected);
    }
}

} // namespace
