/*
 * Copies the image strip by strip: 200 rows go as 88, 88 and 24, and an image without rows draws
 * nothing.
 */
#include "app/onboarding/banded_image_draw.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace frambolt {

void drawImageInBands(QPainter& painter, const QImage& image)
{
    constexpr int kBand = 88;
    for (int top = 0; top < image.height(); top += kBand)
        painter.drawImage(QPoint(0, top), image,
                          QRect(0, top, image.width(), std::min(kBand, image.height() - top)));
}

} // namespace frambolt
