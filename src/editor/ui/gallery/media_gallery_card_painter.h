#pragma once

// One card of the media library drawer: the preview area with the thumbnail (or the kind's
// placeholder), the icon buttons over it while the pointer is there, the file name without
// its extension and the kind with the file size below. Geometry and painting only; the view
// owns the hover state and runs the actions.

#include "project/media_gallery_rules.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

namespace frambolt {

enum class MediaGalleryCardPart { none, card, preview, favorite, add, optimize, remove };

struct MediaGalleryCardHover {
    bool card = false;
    MediaGalleryCardPart part = MediaGalleryCardPart::none; // the innermost part under the pointer
};

namespace MediaGalleryCard {

constexpr double kPreviewHeight = 120;
constexpr double kPadding = 8;
// A card's height (its width follows the grid's column).
constexpr int kHeight = 176;

QRectF previewRect(const QRectF& card);
// The buttons a kind offers, left to right: favourite, add, optimise, delete (JSON: favourite
// and delete).
std::vector<MediaGalleryCardPart> buttons(MediaGalleryAssetKind kind);
QRectF buttonRect(const QRectF& card, MediaGalleryAssetKind kind, MediaGalleryCardPart button);
// The part at `point` (card coordinates of the view); buttons count only while shown.
MediaGalleryCardPart partAt(const QRectF& card, MediaGalleryAssetKind kind, const QPointF& point,
                            bool buttonsShown);
// The button row shows while the pointer is over the preview or one of its buttons.
bool showsButtons(const MediaGalleryCardHover& hover);
// Tooltips: the card's, and each button's.
QString help(MediaGalleryCardPart part, bool isFavorite);

void paint(QPainter& painter, const QRectF& card, const MediaGalleryItem& item,
           const QImage* thumbnail, bool isFavorite, const MediaGalleryCardHover& hover);

} // namespace MediaGalleryCard

} // namespace frambolt
