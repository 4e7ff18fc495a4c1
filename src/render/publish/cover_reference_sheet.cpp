#include "render/publish/cover_reference_sheet.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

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

} // namespace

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

    QImage sheet(kCoverSheetWidth, kCoverSheetHeight, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(grey(0.08));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    labelFont.setPixelSize(12);
    labelFont.setWeight(QFont::DemiBold);
    painter.setFont(labelFont);
    const int count = int(shown.size());
    for (int i = 0; i < count; ++i) {
        const QRectF tile = coverSheetTileRect(i, count);
        fillRounded(painter, tile, kTileRadius, grey(0.14));
        const QImage& image = shown[std::size_t(i)]->image;
        painter.drawImage(
            fittedRect(QSizeF(image.size()),
                       tile.adjusted(kPictureInset, kPictureInset, -kPictureInset, -kPictureInset)),
            image);
        const QRectF label(tile.left() + kLabelOffset, tile.bottom() - kLabelOffset - kLabelHeight,
                           kLabelWidth, kLabelHeight);
        fillRounded(painter, label, kLabelRadius, QColor::fromRgbF(0, 0, 0, 0.72f));
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.92f));
        painter.drawText(label.adjusted(8, 5, -8, -5), Qt::AlignCenter | Qt::TextSingleLine,
                         shown[std::size_t(i)]->title);
    }
    painter.end();
    return sheet;
}

} // namespace frambolt
