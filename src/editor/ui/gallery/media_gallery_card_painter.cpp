/*
 * Paints a gallery card in layers and tells which part of it lies under a point. The rectangles
 * come from the same functions for painting and for hit testing, so a button is hit where it is
 * drawn. The costly bottom layer, frame and preview, goes through QPixmapCache; the buttons, name
 * and info row are drawn afresh over it at each paint. Nothing is remembered here between calls
 * apart from those cached pixmaps.
 */
#include "editor/ui/gallery/media_gallery_card_painter.h"

#include "editor/model/media_gallery/media_gallery_listing.h"
#include "editor/ui/editor_icons.h"
#include "editor/ui/gallery/media_gallery_style.h"
#include "editor/model/versions/version_history_texts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

namespace frambolt::MediaGalleryCard {

namespace {

namespace palette = editor_palette;
namespace style = media_gallery_style;

constexpr double kButtonSide = 22;
constexpr double kButtonSpacing = 6;
constexpr double kButtonMargin = 6;

QPainterPath rounded(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QString buttonSymbol(MediaGalleryCardPart part, bool isFavorite)
{
    switch (part) {
    case MediaGalleryCardPart::favorite:
        return isFavorite ? QStringLiteral("star.fill") : QStringLiteral("star");
    case MediaGalleryCardPart::add: return QStringLiteral("plus");
    case MediaGalleryCardPart::optimize: return QStringLiteral("sparkles");
    case MediaGalleryCardPart::remove: return QStringLiteral("trash.fill");
    default: return {};
    }
}

// The fill and tint depend on the part, and for favourite also on its state; `hovered` means the
// pointer is on this button, not merely on the card.
void paintButton(QPainter& p, const QRectF& rect, MediaGalleryCardPart part, bool isFavorite,
                 bool hovered)
{
    QColor fill;
    QColor tint = palette::white(0.95);
    switch (part) {
    case MediaGalleryCardPart::favorite:
        fill = isFavorite ? palette::black(hovered ? 0.82 : 0.74)
                          : palette::black(hovered ? 0.72 : 0.62);
        tint = isFavorite ? style::yellow(0.94) : palette::white(0.9);
        break;
    case MediaGalleryCardPart::add:
    case MediaGalleryCardPart::optimize: fill = palette::indigo(hovered ? 0.95 : 0.82); break;
    case MediaGalleryCardPart::remove:
        fill = palette::black(hovered ? 0.7 : 0.56);
        tint = palette::white(hovered ? 0.7 : 0.5);
        break;
    // The parts that are not buttons leave before anything is drawn, so the unset fill is never
    // used.
    default: return;
    }
    p.fillPath(rounded(rect, 5.5), fill);
    // The icon is 11.4 wide in a button of 22, which leaves 5.3 clear on each side.
    const double side = 9.5 * 1.2;
    editor_icons::drawIcon(p, buttonSymbol(part, isFavorite),
                           QRectF(rect.center() - QPointF(side, side) / 2, QSizeF(side, side)),
                           tint);
}

} // namespace

// Works from the card's own corner, so it serves both the view's coordinates and the cached
// pixmap's, where the card starts at 0,0.
QRectF previewRect(const QRectF& card)
{
    return QRectF(card.left() + kPadding, card.top() + kPadding, card.width() - 2 * kPadding,
                  kPreviewHeight);
}

// The order here is the order on the card: buttonRect() turns a button's index in this list into
// its place.
std::vector<MediaGalleryCardPart> buttons(MediaGalleryAssetKind kind)
{
    if (kind == MediaGalleryAssetKind::json)
        return {MediaGalleryCardPart::favorite, MediaGalleryCardPart::remove};
    return {MediaGalleryCardPart::favorite, MediaGalleryCardPart::add,
            MediaGalleryCardPart::optimize, MediaGalleryCardPart::remove};
}

// The row is set against the preview's right edge. For a card at 0,0 and 200 wide the preview ends
// at 192 and four buttons take 4 * 22 + 3 * 6 = 106, so they start at 80, 108, 136 and 164, and
// the last ends at 186, the margin of 6 before the edge.
QRectF buttonRect(const QRectF& card, MediaGalleryAssetKind kind, MediaGalleryCardPart button)
{
    const std::vector<MediaGalleryCardPart> row = buttons(kind);
    const auto found = std::find(row.begin(), row.end(), button);
    // A button the kind does not offer gets an empty rectangle, which contains no point.
    if (found == row.end())
        return {};
    const QRectF preview = previewRect(card);
    const double rowWidth =
        double(row.size()) * kButtonSide + double(row.size() - 1) * kButtonSpacing;
    const double left = preview.right() - kButtonMargin - rowWidth;
    const double index = double(found - row.begin());
    return QRectF(left + index * (kButtonSide + kButtonSpacing), preview.top() + kButtonMargin,
                  kButtonSide, kButtonSide);
}

MediaGalleryCardPart partAt(const QRectF& card, MediaGalleryAssetKind kind, const QPointF& point,
                            bool buttonsShown)
{
    // Tested against the rounded shape: a point in the square corner outside the curve is not on
    // the card.
    if (!rounded(card, 12).contains(point))
        return MediaGalleryCardPart::none;
    // Asked before the preview, because the buttons lie inside it and would otherwise never be
    // found.
    if (buttonsShown)
        for (MediaGalleryCardPart button : buttons(kind))
            if (buttonRect(card, kind, button).contains(point))
                return button;
    if (rounded(previewRect(card), 10).contains(point))
        return MediaGalleryCardPart::preview;
    return MediaGalleryCardPart::card;
}

bool showsButtons(const MediaGalleryCardHover& hover)
{
    return hover.card && hover.part != MediaGalleryCardPart::none &&
           hover.part != MediaGalleryCardPart::card;
}

QString help(MediaGalleryCardPart part, bool isFavorite)
{
    switch (part) {
    case MediaGalleryCardPart::favorite:
        return isFavorite ? QStringLiteral("Remove from Favorites")
                          : QStringLiteral("Add to Favorites");
    case MediaGalleryCardPart::add: return QStringLiteral("Add to Editor");
    case MediaGalleryCardPart::optimize: return QStringLiteral("Optimize");
    case MediaGalleryCardPart::remove: return QStringLiteral("Delete from Media Folder");
    case MediaGalleryCardPart::card:
    case MediaGalleryCardPart::preview:
        return QStringLiteral(
            "Click to preview, drag into the editor, or use Favorite, Add, Optimize, and Delete");
    case MediaGalleryCardPart::none: return {};
    }
    return {};
}

namespace {

// The card's frame and its preview area (the picture scaled to fill and cropped, or the kind's
// symbol and name), in a painter whose origin is the card's top left corner.
void drawCardBody(QPainter& p, const QRectF& card, const MediaGalleryItem& item,
                  const QImage* thumbnail, bool hovered)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The inset of half a pixel keeps the 1 wide outline inside the card: on a card 200 wide it
    // runs along 0.5 and 199.5 and covers 0 to 200. Without it the pixmap's edge would cut off the
    // outer half.
    const QPainterPath shape = rounded(card.adjusted(0.5, 0.5, -0.5, -0.5), 12);
    p.fillPath(shape, palette::white(hovered ? 0.1 : 0.06));
    p.strokePath(shape, QPen(palette::white(hovered ? 0.18 : 0.09), 1));

    // Preview area.
    const QRectF preview = previewRect(card);
    const QPainterPath previewShape = rounded(preview, 10);
    // Painted under the picture too, so a thumbnail with transparent areas shows this dark ground
    // through them.
    p.fillPath(previewShape, palette::black(0.24));
    if (thumbnail) {
        p.save();
        p.setClipPath(previewShape);
        // Scaled to fill: the picture's middle, cropped to the area's proportions.
        const QSizeF filled =
            QSizeF(thumbnail->size()).scaled(preview.size(), Qt::KeepAspectRatioByExpanding);
        // A 400x300 picture in a 184x120 preview is scaled by 0.46 to 184x138, so it reaches 9
        // beyond the top and the bottom, where the clip cuts it.
        const QRectF target(preview.center() - QPointF(filled.width(), filled.height()) / 2,
                            filled);
        p.drawImage(target, *thumbnail);
        p.restore();
    } else {
        const QFontMetricsF metrics(style::font(10, QFont::Bold));
        const double symbolSide = 30;
        // Symbol, gap and name are centred as one stack: with a text height of 14 the total is 52,
        // and the symbol starts 26 above the preview's middle.
        const double total = symbolSide + 8 + metrics.height();
        const double top = preview.center().y() - total / 2;
        editor_icons::drawIcon(
            p, MediaGalleryListing::kindSymbol(item.kind),
            QRectF(preview.center().x() - symbolSide / 2, top, symbolSide, symbolSide),
            media_gallery_style::kindColor(item.kind));
        p.setFont(style::font(10, QFont::Bold));
        p.setPen(palette::white(0.52));
        p.drawText(QRectF(preview.left(), top + symbolSide + 8, preview.width(), metrics.height()),
                   Qt::AlignHCenter | Qt::AlignTop,
                   MediaGalleryListing::kindName(item.kind).toUpper());
    }
    // Stroked last and after the clip is restored, so the outline lies over the picture's edge at
    // its full width.
    p.strokePath(previewShape, QPen(palette::white(0.08), 1));
}

// The card body drawn once per look and size, then copied: scaling a picture smoothly inside a
// rounded clip and filling and stroking antialiased outlines cost far more than copying the
// result, and every repaint of a page draws fifty cards.
void paintCardBody(QPainter& p, const QRectF& card, const MediaGalleryItem& item,
                   const QImage* thumbnail, bool hovered)
{
    // A null image counts as no picture, so it gets the placeholder and shares its cache entry.
    const bool hasPicture = thumbnail && !thumbnail->isNull();
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The image's cacheKey() stands for its contents, so a new thumbnail leads to a new entry.
    // Cards without a picture differ only by kind and share one body per kind, size, ratio and
    // hover state.
    const QString look = hasPicture ? QString::number(thumbnail->cacheKey())
                                    : QStringLiteral("kind-%1").arg(int(item.kind));
    // Whatever drawCardBody() makes visible must be told apart by this key, or one card would be
    // shown with another's body. That is why the name, file size and favourite state are drawn
    // outside it, in paint().
    const QString key = QStringLiteral("frambolt-gallery-card:%1:%2:%3x%4@%5")
                            .arg(look)
                            .arg(int(hovered))
                            .arg(card.width())
                            .arg(card.height())
                            .arg(ratio);
    QPixmap body;
    if (!QPixmapCache::find(key, &body)) {
        // Sized in device pixels: a 200x176 card at a ratio of 1.5 needs 300x264. The ratio set
        // next lets the drawing go on in card units.
        body = QPixmap((card.size() * ratio).toSize());
        body.setDevicePixelRatio(ratio);
        // A new pixmap has undefined contents; cleared, its corners outside the rounded frame let
        // the background through.
        body.fill(Qt::transparent);
        QPainter bodyPainter(&body);
        drawCardBody(bodyPainter, QRectF(QPointF(0, 0), card.size()), item,
                     hasPicture ? thumbnail : nullptr, hovered);
        // Painting must have ended before the cache takes its copy of the pixmap.
        bodyPainter.end();
        QPixmapCache::insert(key, body);
    }
    // Drawn from the local pixmap, so the card appears even when the cache did not keep it.
    p.drawPixmap(card.topLeft(), body);
}

} // namespace

void paint(QPainter& p, const QRectF& card, const MediaGalleryItem& item, const QImage* thumbnail,
           bool isFavorite, const MediaGalleryCardHover& hover)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    paintCardBody(p, card, item, thumbnail, hover.card);
    const QRectF preview = previewRect(card);

    // Drawn after the body, which is opaque to them: painted earlier, they would be covered by the
    // preview.
    if (showsButtons(hover))
        for (MediaGalleryCardPart button : buttons(item.kind))
            paintButton(p, buttonRect(card, item.kind, button), button, isFavorite,
                        hover.part == button);

    // Name and info row.
    const double textLeft = card.left() + kPadding;
    const double textWidth = card.width() - 2 * kPadding;
    const QFont nameFont = style::font(11);
    const QFontMetricsF nameMetrics(nameFont);
    const double nameTop = preview.bottom() + 8;
    p.setFont(nameFont);
    p.setPen(palette::white(0.92));
    p.drawText(
        QRectF(textLeft, nameTop, textWidth, nameMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        nameMetrics.elidedText(MediaGalleryListing::displayName(item), Qt::ElideRight, textWidth));
    const QFont infoFont = style::font(10);
    const QFontMetricsF infoMetrics(infoFont);
    const double infoTop = nameTop + nameMetrics.height() + 2;
    const double symbolSide = 11;
    editor_icons::drawIcon(
        p, MediaGalleryListing::kindSymbol(item.kind),
        QRectF(textLeft, infoTop + (infoMetrics.height() - symbolSide) / 2, symbolSide, symbolSide),
        media_gallery_style::kindColor(item.kind, 0.88));
    p.setFont(infoFont);
    p.setPen(palette::white(0.52));
    // The text starts 5 after the 11 wide symbol and gives up the same 16 of width, so it ends at
    // the name's right edge.
    p.drawText(QRectF(textLeft + symbolSide + 5, infoTop, textWidth - symbolSide - 5,
                      infoMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter, byteCountText(item.fileSize));
    p.restore();
}

} // namespace frambolt::MediaGalleryCard
