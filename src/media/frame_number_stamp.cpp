/*
 * Writes the low 16 bits of a number as black and white blocks along the top of a picture, highest
 * bit at the left, and reads them back from the block centres. The writers and the reader share
 * the block count and band height, so these must change together.
 */
#include "media/frame_number_stamp.h"

#include "media/planar_picture_pool.h"

#include <QColor>
#include <QPainter>

#include <algorithm>

namespace frambolt {

namespace {
constexpr int bitCount = 16;

int bandHeight(int pictureHeight)
{
    return std::max(8, pictureHeight / 6);
}
} // namespace

void stampFrameNumber(QImage& image, int number)
{
    QPainter painter(&image);
    const int block = image.width() / bitCount;
    const int height = bandHeight(image.height());
    for (int bit = 0; bit < bitCount; ++bit) {
        // At width 640, number 5 turns blocks 13 and 15 white, from x = 520 and x = 600.
        const bool on = (number >> (bitCount - 1 - bit)) & 1;
        painter.fillRect(bit * block, 0, block, height, on ? Qt::white : Qt::black);
    }
}

void stampFrameNumber(const PlanarTarget& target, int number)
{
    const int block = target.size.width() / bitCount;
    const int height = bandHeight(target.size.height());
    for (int bit = 0; bit < bitCount; ++bit) {
        const bool on = (number >> (bitCount - 1 - bit)) & 1;
        fillPlanarRect(target, QRect(bit * block, 0, block, height), on ? Qt::white : Qt::black);
    }
}

std::optional<int> readFrameNumberStamp(const QImage& frame)
{
    if (frame.isNull())
        return std::nullopt;
    const int block = frame.width() / bitCount;
    const int height = bandHeight(frame.height());
    int number = 0;
    for (int bit = 0; bit < bitCount; ++bit) {
        const QColor c = frame.pixelColor(bit * block + block / 2, height / 2);
        const int luma = (c.red() * 3 + c.green() * 6 + c.blue()) / 10;
        // Mid greys from 91 to 169 are neither bit, so one unclear block rejects the whole stamp.
        if (luma > 90 && luma < 170)
            return std::nullopt;
        number = (number << 1) | (luma >= 170 ? 1 : 0);
    }
    return number;
}

} // namespace frambolt
