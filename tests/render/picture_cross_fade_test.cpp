#include "render/effects/picture_cross_fade.h"

#include "support/vector_level_test.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace frambolt::picture_cross_fade_test {

// An opaque picture of assorted colours, as artworks are.
QImage opaquePicture(QSize size, unsigned seed)
{
    std::mt19937 random(seed);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           qRgb(int(random() % 256), int(random() % 256), int(random() % 256)));
    return image;
}

// Rows top … top + rows − 1 of the cross-fade, as a picture of their own.
QImage faded(const QImage& from, const QImage& to, double p, int top, int rows)
{
    QImage out(from.width(), rows, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    crossFadeRows(from, to, p, top, rows, out);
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

// Drawn over any screen, the cross-fade leaves what drawing `from` at 1 − p and then `to` at p
// leaves, within the rounding of the painter's two passes.
TEST(PictureCrossFade, LeavesWhatTheTwoTranslucentPassesLeave)
{
    const QSize size(29, 9);
    const QImage from = opaquePicture(size, 1);
    const QImage to = opaquePicture(size, 2);
    for (const double p : {0.1, 0.3, 0.5, 0.75, 0.97}) {
        SCOPED_TRACE(p);
        QImage painted(size, QImage::Format_ARGB32_Premultiplied);
        painted.fill(QColor(30, 160, 90));
        QImage stacked = painted.copy();
        {
            QPainter painter(&painted);
            painter.setOpacity(1 - p);
            painter.drawImage(0, 0, from);
            painter.setOpacity(p);
            painter.drawImage(0, 0, to);
        }
        {
            QPainter painter(&stacked);
            painter.drawImage(0, 0, faded(from, to, p, 0, size.height()));
        }
        EXPECT_LE(largestChannelDifference(painted, stacked), 3);
    }
}

// At the ends of the fade the rows are exactly one picture's, and a band starting lower down
// takes the pictures' rows from there.
TEST(PictureCrossFade, EndsAreThePicturesAndBandsTakeTheirRows)
{
    const QSize size(13, 10);
    const QImage from = opaquePicture(size, 3);
    const QImage to = opaquePicture(size, 4);
    EXPECT_EQ(faded(from, to, 0, 0, 10), from);
    EXPECT_EQ(faded(from, to, 1, 0, 10), to);
    EXPECT_EQ(faded(from, to, 0, 6, 3), from.copy(0, 6, 13, 3));
    EXPECT_EQ(faded(from, to, 1, 2, 4), to.copy(0, 2, 13, 4));
    const QImage whole = faded(from, to, 0.4, 0, 10);
    EXPECT_EQ(faded(from, to, 0.4, 7, 3), whole.copy(0, 7, 13, 3));
}

class PictureCrossFadePaths : public test::VectorLevelTest {};
FRAMBOLT_VECTOR_LEVELS(PictureCrossFadePaths);

// Each vector level gives the plain path's bytes, on widths no multiple of a vector's lanes
// and at progresses through the whole fade.
TEST_P(PictureCrossFadePaths, GiveThePlainPathsBytes)
{
    for (const int width : {1, 7, 8, 33, 161}) {
        const QImage from = opaquePicture(QSize(width, 5), unsigned(width));
        const QImage to = opaquePicture(QSize(width, 5), unsigned(width) + 1);
        for (const double p : {0.0, 0.02, 0.3, 0.5, 0.85, 1.0}) {
            SCOPED_TRACE(testing::Message() << width << " wide at " << p);
            const auto run = [&] { return faded(from, to, p, 1, 4); };
            EXPECT_EQ(atLevel(GetParam(), run), atLevel(CpuLevel::plain, run));
        }
    }
}

} // namespace frambolt::picture_cross_fade_test
