#include "app/windows/onboarding/banded_image_draw.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace frambolt {

namespace {

constexpr int kBand = 88;
// Bands made as they are drawn are smaller: made, blended and made again within the
// processor's second-level cache.
constexpr int kMadeBand = 32;

} // namespace

void drawImageInBands(QPainter& painter, const QImage& image)
{
    for (int top = 0; top < image.height(); top += kBand)
        painter.drawImage(QPoint(0, top), image,
                          QRect(0, top, image.width(), std::min(kBand, image.height() - top)));
}

QImage rowsOf(QImage& image, int top, int rows)
{
    return QImage(image.scanLine(top), image.width(), rows, image.bytesPerLine(), image.format());
}

QImage rowsOf(const QImage& image, int top, int rows)
{
    return QImage(image.constScanLine(top), image.width(), rows, image.bytesPerLine(),
                  image.format());
}

void drawBandsAsMade(QPainter& painter, QSize size,
                     const std::function<void(int top, int rows, QImage& band)>& fill)
{
    if (size.isEmpty())
        return;
    thread_local QImage band;
    const int bandRows = std::min(kMadeBand, size.height());
    if (band.width() != size.width() || band.height() < bandRows)
        band = QImage(size.width(), bandRows, QImage::Format_ARGB32_Premultiplied);
    for (int top = 0; top < size.height(); top += bandRows) {
        const int rows = std::min(bandRows, size.height() - top);
        fill(top, rows, band);
        painter.drawImage(QPoint(0, top), band, QRect(0, 0, size.width(), rows));
    }
}

} // namespace frambolt
