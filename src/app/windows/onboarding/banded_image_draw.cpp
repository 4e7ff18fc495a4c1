#include "app/windows/onboarding/banded_image_draw.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr int kBand = 88;
// Bands made as they are drawn are smaller: made, blended and made again within the
// processor's second-level cache.
constexpr int kMadeBand = 32;

// The image the painter writes into and where (0, 0, size) lies in it, when a picture of
// opaque pixels drawn there with CompositionMode_Source may be written into its rows directly:
// the raster engine on a 32-bit image, a whole-pixel translation, full opacity, no clip of the
// painter's own and a system clip (the region being repainted) that holds the whole picture.
QImage* directTarget(QPainter& painter, QSize size, QPoint& at)
{
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || painter.hasClipping() ||
        painter.opacity() != 1.0)
        return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    if ((image->format() != QImage::Format_RGB32 &&
         image->format() != QImage::Format_ARGB32_Premultiplied) ||
        image->devicePixelRatio() != 1.0)
        return nullptr;
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate ||
        transform.dx() != std::round(transform.dx()) ||
        transform.dy() != std::round(transform.dy()))
        return nullptr;
    at = QPoint(int(transform.dx()), int(transform.dy()));
    const QRect area(at, size);
    if (!image->rect().contains(area))
        return nullptr;
    const QRegion clip = engine->systemClip();
    if (!clip.isEmpty() && !(QRegion(area) - clip).isEmpty())
        return nullptr;
    return image;
}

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

void drawOpaqueBandsAsMade(QPainter& painter, QSize size,
                           const std::function<void(int top, int rows, QImage& band)>& fill)
{
    if (size.isEmpty())
        return;
    QPoint at;
    QImage* target = directTarget(painter, size, at);
    if (!target) {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        drawBandsAsMade(painter, size, fill);
        painter.restore();
        return;
    }
    // The target's rows are read through constScanLine(): scanLine() could detach the image
    // from the buffer the engine paints into. An opaque premultiplied pixel is the same word
    // in RGB32.
    const int bandRows = std::min(kMadeBand, size.height());
    for (int top = 0; top < size.height(); top += bandRows) {
        const int rows = std::min(bandRows, size.height() - top);
        auto* first = const_cast<uchar*>(target->constScanLine(at.y() + top)) + 4 * at.x();
        QImage band(first, size.width(), rows, target->bytesPerLine(),
                    QImage::Format_ARGB32_Premultiplied);
        fill(top, rows, band);
    }
}

} // namespace frambolt
