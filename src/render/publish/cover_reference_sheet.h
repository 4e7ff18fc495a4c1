#pragma once

// The cover reference sheet: the pictures handed to the image model laid out on one
// 1600 × 900 canvas, two columns of rounded tiles with a title label in each tile's lower-left
// corner, so the model can tell the window frame from the camera frame or the style.
//
// Thread contract: pure drawing on QImage; any thread.

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <vector>

namespace frambolt {

struct CoverSheetPicture {
    QImage image;  // decoded; a null image is left out
    QString title; // the label of its tile
};

inline constexpr int kCoverSheetWidth = 1600;
inline constexpr int kCoverSheetHeight = 900;

// The tile of picture `index` of `count`, in pixels with the origin at the top left: margins
// of 28, two columns 763 wide with a gap of 18, ceil(count / 2) rows sharing the 844 high
// content area with gaps of 18, row 0 at the top.
QRectF coverSheetTileRect(int index, int count);

// Where a picture of `pictureSize` in tile `index` of `count` is drawn: fitted into the tile
// less an inset of 12 with its aspect ratio kept, centred. Empty for an empty picture.
QRectF coverSheetPictureRect(QSize pictureSize, int index, int count);
// The whole-pixel size that picture is drawn at. A picture handed to the sheet at this size
// (see CoverSheetPictureCache) is copied as it is instead of being scaled while drawn.
QSize coverSheetPictureSize(QSize pictureSize, int index, int count);

// The sheet of the non-null pictures: null without any, the one picture itself (unlabelled)
// when there is exactly one, else the 1600 × 900 canvas (ARGB32 premultiplied). `labelFont`
// draws the labels; its pixel size is set to 12.
QImage coverReferenceSheetImage(const std::vector<CoverSheetPicture>& pictures,
                                QFont labelFont = QFont());

} // namespace frambolt
