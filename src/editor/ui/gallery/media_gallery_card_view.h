#pragma once

// The drawer's grid: one page of cards in four columns, 12 apart, painted by
// MediaGalleryCard. It tracks which card and part the pointer is over, runs a card's click
// (preview or one of its buttons) through the actions handed in, asks for the thumbnails of
// the cards on screen only, and starts a card's drag with its file (text/uri-list).
//
// Thread contract: main thread only.

#include "editor/ui/gallery/media_gallery_card_painter.h"

#include <QHash>
#include <QListView>

#include <functional>
#include <vector>

namespace frambolt {

class MediaGalleryModel;
class MediaGalleryPageItems;

class MediaGalleryCardView : public QListView {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const MediaGalleryItem&)> preview;
        std::function<void(const MediaGalleryItem&)> optimize;
        std::function<void(const MediaGalleryItem&)> favorite;
        std::function<void(const MediaGalleryItem&)> remove;
        std::function<void(const MediaGalleryItem&)> add;
        // A card's drag is about to start (the drawer closes on the next turn).
        std::function<void()> dragStarting;
    };

    MediaGalleryCardView(MediaGalleryModel& model, Actions actions, QWidget* parent = nullptr);

    // Shows these cards (the page); cards of the same files keep their place and hover.
    void setItems(const std::vector<MediaGalleryItem>& items);
    const std::vector<MediaGalleryItem>& items() const;
    // The card's rectangle in viewport coordinates; empty when there is no such row.
    QRect cardRect(int row) const;
    const MediaGalleryCardHover& hoverOf(int row) const;
    int hoveredRow() const { return m_hoveredRow; }
    QSize cardSize() const;
    // The card drawn in a grid cell.
    QRect cardIn(const QRect& cell) const;
    // The items whose cards lie on screen now.
    std::vector<MediaGalleryItem> visibleItems() const;
    // A card's picture: the one made for the card's size on the thumbnail pool, else (until
    // that arrives) the thumbnail itself; null when neither is in memory.
    const QImage* cardThumbnail(const MediaGalleryItem& item);
    const QImage* cardThumbnail(const MediaGalleryItem& item, const QString& id);
    // The id of the item in a row (a valid one).
    const QString& itemID(int row) const;
    // Drag support for tests: the data a card's drag carries.
    static QMimeData* dragData(const MediaGalleryItem& item);

protected:
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int cellWidth() const;
    void setHover(int row, MediaGalleryCardPart part);
    void updateRow(int row);
    void requestVisibleThumbnails();
    void relayoutCards();
    void startCardDrag(int row);

    MediaGalleryModel& m_model;
    Actions m_actions;
    MediaGalleryPageItems* m_items = nullptr;
    int m_hoveredRow = -1;
    MediaGalleryCardHover m_hover;
    int m_pressedRow = -1;
    MediaGalleryCardPart m_pressedPart = MediaGalleryCardPart::none;
    QPoint m_pressPosition;
    bool m_thumbnailRequestQueued = false;
};

} // namespace frambolt
