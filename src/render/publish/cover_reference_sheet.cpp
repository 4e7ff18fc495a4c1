#include "render/publish/cover_reference_sheet.h"

#include "render/compositor/canvas_pool.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace frambolt {

namespace {

constexpr double kMargin = 28;
constexpr double kGap = 18;
constexpr double kTileWidth = 763;
constexpr double kContentHeight = kCoverSheetHeight - 2 * kMargin; // 844
constexpr double kTileRadius = 20;
constexpr double kPictureInset = 12;
constexpr double kLabelOffset = 14;
constexpr double kLabelWidth = std::min(kTileWidth - 28, 180.0);
constexpr double kLabelHeight = 26;
constexpr double kLabelRadius = 13;

QColor grey(double whiteLevel)
{
    return QColor::fromRgbF(float(whiteLevel), float(whiteLevel), float(whiteLevel));
}

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& colour)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, colour);
}

// The picture scaled to fit `area` with its aspect ratio kept, centred.
QRectF fittedRect(QSizeF picture, const QRectF& area)
{
    if (picture.isEmpty() || area.isEmpty())
        return {};
    const QSizeF size = picture.scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2,
                  size.width(), size.height());
}

// What a sheet of `count` pictures is drawn on: the canvas with its rounded tiles, made once
// per count and thread. Filling the canvas and painting tall antialiased tiles each time cost
// as much as all the pictures together (the raster engine hands long span lists to its thread
// pool); copying the finished canvas is one memcpy.
const QImage& emptySheet(int count)
{
    thread_local int cachedCount = 0;
    thread_local QImage cached;
    if (cached.isNull() || cachedCount != count) {
        cachedCount = count;
        cached = QImage(kCoverSheetWidth, kCoverSheetHeight, QImage::Format_ARGB32_Premultiplied);
        cached.fill(grey(0.08));
        QPainter painter(&cached);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < count; ++i)
            fillRounded(painter, coverSheetTileRect(i, count), kTileRadius, grey(0.14));
    }
    return cached;
}

// A label's dark pill, drawn once per thread and copied onto each tile.
const QImage& labelPill()
{
    thread_local const QImage pill = [] {
        QImage image(int(kLabelWidth), int(kLabelHeight), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        fillRounded(painter, QRectF(0, 0, kLabelWidth, kLabelHeight), kLabelRadius,
                    QColor::fromRgbF(0, 0, 0, 0.72f));
        return image;
    }();
    return pill;
}

// A fresh copy of the empty sheet of `count` pictures, drawn into the memory of an earlier
// sheet of this thread its receiver has let go when there is one: a new picture of this size
// costs the system a few thousand cleared pages.
QImage emptySheetCopy(int count, CanvasPool& canvases)
{
    const QImage& empty = emptySheet(count);
    QImage sheet = canvases.take(empty.size());
    if (sheet.isNull() || sheet.bytesPerLine() != empty.bytesPerLine())
        return empty.copy();
    std::memcpy(sheet.bits(), empty.constBits(), std::size_t(empty.sizeInBytes()));
    return sheet;
}

QRectF pictureArea(int index, int count)
{
    return coverSheetTileRect(index, count)
        .adjusted(kPictureInset, kPictureInset, -kPictureInset, -kPictureInset);
}

} // namespace

QRectF coverSheetPictureRect(QSize pictureSize, int index, int count)
{
    return fittedRect(QSizeF(pictureSize), pictureArea(index, count));
}

QSize coverSheetPictureSize(QSize pictureSize, int index, int count)
{
    const QRectF rect = coverSheetPictureRect(pictureSize, index, count);
    return rect.isEmpty() ? QSize() : rect.size().toSize().expandedTo(QSize(1, 1));
}

QRectF coverSheetTileRect(int index, int count)
{
    const int rows = std::max(1, (count + 1) / 2);
    const double height = (kContentHeight - (rows - 1) * kGap) / rows;
    const int column = index % 2;
    const int row = index / 2;
    // Laid out with the origin at the bottom left (y = 872 − h − row × (h + 18)) and flipped
    // here, once, to the image's top-left origin.
    const double yUp = kMargin + kContentHeight - height - row * (height + kGap);
    const double top = kCoverSheetHeight - (yUp + height);
    const double left = column == 0 ? kMargin : kMargin + kTileWidth + kGap;
    return QRectF(left, top, kTileWidth, height);
}

QImage coverReferenceSheetImage(const std::vector<CoverSheetPicture>& pictures, QFont labelFont)
{
    std::vector<const CoverSheetPicture*> shown;
    for (const CoverSheetPicture& picture : pictures) {
        if (!picture.image.isNull())
            shown.push_back(&picture);
    }
    if (shown.empty())
        return {};
    if (shown.size() == 1)
        return shown.front()->image;

    const int count = int(shown.size());
    thread_local CanvasPool canvases;
    QImage sheet = emptySheetCopy(count, canvases);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    labelFont.setPixelSize(12);
    labelFont.setWeight(QFont::DemiBold);
    painter.setFont(labelFont);
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.92f));
    for (int i = 0; i < count; ++i) {
        const QRectF tile = coverSheetTileRect(i, count);
        const QImage& image = shown[std::size_t(i)]->image;
        const QRectF fitted = coverSheetPictureRect(image.size(), i, count);
        // A picture already at its drawn size (give or take the rounding of a size scaled to
        // whole pixels) is copied, centred on its place; any other is scaled as it is drawn.
        if (std::abs(fitted.width() - image.width()) < 1.5 &&
            std::abs(fitted.height() - image.height()) < 1.5) {
            // Without the smooth and antialiased hints, which an unscaled picture at whole
            // pixels does not need, the raster engine blends the rows directly instead of
            // handing spans to its thread pool.
            const QPointF centre = fitted.center();
            painter.save();
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, false);
            painter.drawImage(QPoint(int(std::lround(centre.x() - image.width() / 2.0)),
                                     int(std::lround(centre.y() - image.height() / 2.0))),
                              image);
            painter.restore();
        } else {
            painter.drawImage(fitted, image);
        }
        const QRectF label(tile.left() + kLabelOffset, tile.bottom() - kLabelOffset - kLabelHeight,
                           kLabelWidth, kLabelHeight);
        painter.drawImage(label.topLeft().toPoint(), labelPill());
        painter.drawText(label.adjusted(8, 5, -8, -5), Qt::AlignCenter | Qt::TextSingleLine,
                         shown[std::size_t(i)]->title);
    }
    painter.end();
    canvases.keep(sheet);
    return sheet;
}

} // namespace frambolt
