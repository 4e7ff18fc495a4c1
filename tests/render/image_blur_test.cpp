#include "render/effects/image_blur.h"

#include "support/image_compare.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace frambolt {
namespace {

// Noise of every alpha with premultiplied colours, so each channel and edge counts.
QImage noisePicture(QSize size, unsigned seed)
{
    std::mt19937 random(seed);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int a = int(random() % 256);
            image.setPixel(x, y,
                           qRgba(int(random() % unsigned(a + 1)), int(random() % unsigned(a + 1)),
                                 int(random() % unsigned(a + 1)), a));
        }
    return image;
}

// The blur worked out the plain way: three box passes (widths from the standard formula for
// three boxes) along each row, then down each column, edges repeated, each channel rounded
// half up after every pass.
QImage referenceBlur(const QImage& image, double sigma)
{
    const double ideal = std::sqrt(4 * sigma * sigma + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int lowerCount = int(std::lround(
        (12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4)));
    std::array<int, 3> widths{};
    for (int i = 0; i < 3; ++i)
        widths[size_t(i)] = i < lowerCount ? lower : lower + 2;
    QImage result = image;
    const auto pass = [&](bool alongRows, int width) {
        const QImage source = result;
        const int r = (width - 1) / 2;
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x) {
                int sum[4] = {0, 0, 0, 0};
                for (int i = -r; i <= r; ++i) {
                    const int sx = alongRows ? std::clamp(x + i, 0, result.width() - 1) : x;
                    const int sy = alongRows ? y : std::clamp(y + i, 0, result.height() - 1);
                    const QRgb p = source.pixel(sx, sy);
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                    sum[3] += qAlpha(p);
                }
                const auto mean = [&](int s) { return (s + width / 2) / width; };
                result.setPixel(x, y,
                                qRgba(mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3])));
            }
    };
    for (bool alongRows : {true, false})
        for (int width : widths)
            pass(alongRows, width);
    return result;
}

// Sizes around the blur's 32-pixel bands and single rows or columns; radii from none to
// wider than the picture.
TEST(ImageBlur, MatchesThePlainThreeBoxBlurExactly)
{
    const QSize sizes[] = {{1, 1}, {7, 1}, {1, 9}, {33, 17}, {70, 65}};
    for (QSize size : sizes) {
        for (double sigma : {0.3, 1.2, 4.7, 30.0}) {
            SCOPED_TRACE(QStringLiteral("%1x%2 sigma %3")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(sigma)
                             .toStdString());
            const QImage picture = noisePicture(size, unsigned(size.width() * 31 + size.height()));
            QImage blurred = picture;
            gaussianBlurInPlace(blurred, sigma);
            EXPECT_EQ(blurred, referenceBlur(picture, sigma));
        }
    }
}

// A stage-sized picture on show is blurred in bands on several threads: the same pixels as on
// one, also while other threads blur at once and the helpers are taken.
TEST(ImageBlur, APictureOnShowBlurredOnSeveralThreadsGetsTheSamePixels)
{
    const QImage picture = noisePicture(QSize(700, 401), 7);
    for (double sigma : {0.3, 4.7}) {
        SCOPED_TRACE(sigma);
        QImage alone = picture;
        gaussianBlurInPlace(alone, sigma);
        std::array<QImage, 4> shown;
        shown.fill(picture);
        std::vector<std::thread> threads;
        for (QImage& image : shown)
            threads.emplace_back([&image, sigma] { gaussianBlurInPlaceReduced(image, sigma); });
        for (std::thread& thread : threads)
            thread.join();
        for (const QImage& image : shown)
            EXPECT_EQ(image, alone);
    }
}

// Worked out on a reduced picture from sigma 6 up, the blur of hard edges still looks the
// same; below 6 it is the full blur.
TEST(ImageBlur, TheReducedBlurLooksLikeTheFullOne)
{
    QImage picture(QSize(400, 226), QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(40, 110, 220));
    {
        QPainter painter(&picture);
        painter.fillRect(QRect(40, 30, 100, 50), Qt::white);
        painter.fillRect(QRect(250, 120, 90, 80), QColor(240, 150, 40));
        painter.fillRect(QRect(0, 200, 400, 26), Qt::transparent);
    }
    for (double sigma : {2.5, 6.0, 9.7, 21.6, 43.2}) {
        SCOPED_TRACE(sigma);
        QImage full = picture;
        gaussianBlurInPlace(full, sigma);
        QImage reduced = picture;
        gaussianBlurInPlaceReduced(reduced, sigma);
        ASSERT_EQ(reduced.size(), picture.size());
        if (sigma < 6) {
            EXPECT_EQ(reduced, full);
            continue;
        }
        QString why;
        EXPECT_TRUE(test::imagesMatch(reduced, full, 4, 45, &why)) << why.toStdString();
    }
}

} // namespace
} // namespace frambolt
