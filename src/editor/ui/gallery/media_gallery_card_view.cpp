/*
 * Shows one page of media items as a grid of cards, four across, and turns the mouse into hover
 * states, clicks and drags. The list model holds the items and their ids; the delegate paints a
 * card by asking the view for its rectangle, thumbnail and hover state. Mouse moves set the
 * hovered row and part, a press remembers its row and part, and a release on the same ones runs
 * the matching action. Resizing, scrolling and new items each queue one request for the thumbnails
 * of the cards on screen.
 */
#include "editor/ui/gallery/media_gallery_card_view.h"

#include "editor/media_gallery/media_gallery_model.h"
#include "editor/media_gallery/media_gallery_thumbnails.h"
#include "core/main_thread_check.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

namespace frambolt {

namespace {

constexpr int kSpacing = 6;      // half the gap between cards
constexpr int kOuterPadding = 4; // with the spacing, the grid's 10 around
constexpr int kColumns = 4;

} // namespace

// The page's items as rows of a list model.
class MediaGalleryPageItems : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat list: only the invisible root has rows, an item has no children.
        return parent.isValid() ? 0 : int(m_items.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        return QFileInfo(m_items[size_t(index.row())].url.path()).fileName();
    }
    bool setItems(const std::vector<MediaGalleryItem>& items)
    {
        // An equal page causes no reset, which would make the view drop its layout; the result
        // tells the view whether its row numbers may now mean other items.
        if (items == m_items)
            return false;
        // Items and ids are both replaced inside the reset, so whoever reads them afterwards finds
        // the same item at the same row in each.
        beginResetModel();
        m_items = items;
        m_ids.clear();
        m_ids.reserve(items.size());
        for (const MediaGalleryItem& item : m_items)
            m_ids.push_back(item.id());
        endResetModel();
        return true;
    }
    const std::vector<MediaGalleryItem>& items() const { return m_items; }
    // The items' ids, read once per page: painting and each arriving thumbnail look them up.
    const std::vector<QString>& ids() const { return m_ids; }

private:
    std::vector<MediaGalleryItem> m_items;
    std::vector<QString> m_ids;
};

namespace {

// Draws from the view's own state and not from the model's roles, so the view must outlive it;
// being the delegate's parent, it does.
class CardDelegate : public QStyledItemDelegate {
public:
    CardDelegate(MediaGalleryCardView& view, MediaGalleryModel& model)
        : QStyledItemDelegate(&view), m_view(view), m_model(model)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return m_view.gridSize();
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const auto& items = m_view.items();
        // An index that no longer matches the page is skipped, since the lookups below do not
        // check the row.
        if (index.row() < 0 || index.row() >= int(items.size()))
            return;
        const MediaGalleryItem& item = items[size_t(index.row())];
        const QString& id = m_view.itemID(index.row());
        MediaGalleryCard::paint(*painter, QRectF(m_view.cardIn(option.rect)), item,
                                m_view.cardThumbnail(item, id), m_model.isFavorite(id),
                                m_view.hoverOf(index.row()));
    }

private:
    MediaGalleryCardView& m_view;
    MediaGalleryModel& m_model;
};

// hoverOf() returns a reference, so the answer for rows without the pointer needs an object that
// outlasts the call.
const MediaGalleryCardHover kNoHover;

} // namespace

MediaGalleryCardView::MediaGalleryCardView(MediaGalleryModel& model, Actions actions,
                                           QWidget* parent)
    : QListView(parent), m_model(model), m_actions(std::move(actions))
{
    m_items = new MediaGalleryPageItems(this);
    setModel(m_items);
    setItemDelegate(new CardDelegate(*this, model));
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    // One size hint stands for all the cards, which is why relayoutCards() has to order a new
    // layout when their width changes.
    setUniformItemSizes(true);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, moves arrive only while a button is held and the hover would not follow
    // the pointer.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    // The base class's own dragging stays off; mouseMoveEvent() starts drags through
    // startCardDrag(), with its own data and picture.
    setDragEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    setViewportMargins(kOuterPadding, kOuterPadding, kOuterPadding, kOuterPadding);
    setStyleSheet(QStringLiteral(
        "QListView { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,60); border-radius: 2px;"
        " min-height: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
    viewport()->setAutoFillBackground(false);

    connect(&model.thumbnails(), &MediaGalleryThumbnails::thumbnailReady, this,
            [this](const QString& id) {
                // An id that is not on the current page matches no row, so a thumbnail that
                // arrives after a page change repaints nothing.
                const auto& ids = m_items->ids();
                for (size_t row = 0; row < ids.size(); ++row)
                    if (ids[row] == id)
                        updateRow(int(row));
            });
}

void MediaGalleryCardView::setItems(const std::vector<MediaGalleryItem>& items)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A copy, because the model refills its id list in place and the old ids are needed for the
    // comparison below.
    const std::vector<QString> before = m_items->ids();
    // Read before the reset, which may move the scroll bar. With the same ids but a page scrolled
    // by 100, the jump back to the top puts other cards under the pointer, so the hover has to go.
    const bool atTop = verticalScrollBar()->value() == 0;
    const bool changed = m_items->setItems(items);
    if (changed) {
        // When only what the cards show changed (a size or a date read again), every card
        // stays where it was, and so does the pointer on one: its buttons stay.
        if (!atTop || m_items->ids() != before) {
            m_hoveredRow = -1;
            m_hover = {};
            m_pressedRow = -1;
        }
        verticalScrollBar()->setValue(0);
    }
    viewport()->update();
    requestVisibleThumbnails();
}

const std::vector<MediaGalleryItem>& MediaGalleryCardView::items() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_items->items();
}

// The card is its cell less half a gap on each side; the floor of 60 takes over once a cell is
// narrower than 72.
QSize MediaGalleryCardView::cardSize() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The view puts `kSpacing` before the first card and twice that between cards, and wraps a
    // row whose last card would touch the edge.
    return {std::max(cellWidth() - 2 * kSpacing, 60), MediaGalleryCard::kHeight};
}

int MediaGalleryCardView::cellWidth() const
{
    // The view wraps a row that would reach under a vertical scroll bar, shown or not.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // For a viewport 880 wide and a scroll bar of 16 this gives 862 / 4 = 215, rounded down so
    // that four cells never exceed the width. At least 1 keeps the grid size non-empty, as
    // QListView lays out by grid only then.
    return std::max((viewport()->width() - scrollBar - 2) / kColumns, 1);
}

// Painting and hit testing both place the card through here, so they agree. The cell is 12 higher
// than the card: 6 above it, and 6 left below.
QRect MediaGalleryCardView::cardIn(const QRect& cell) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QSize size = cardSize();
    return QRect(cell.left() + (cell.width() - size.width()) / 2, cell.top() + kSpacing,
                 size.width(), size.height());
}

// In viewport coordinates, so the result moves with scrolling; a row outside the page gives an
// empty rectangle.
QRect MediaGalleryCardView::cardRect(int row) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (row < 0 || row >= m_items->rowCount())
        return {};
    return cardIn(visualRect(m_items->index(row)));
}

const MediaGalleryCardHover& MediaGalleryCardView::hoverOf(int row) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return row == m_hoveredRow ? m_hover : kNoHover;
}

// A card partly on screen counts as visible. The rectangles are those of the current layout, so
// this is meant to run once the layout has settled.
std::vector<MediaGalleryItem> MediaGalleryCardView::visibleItems() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    std::vector<MediaGalleryItem> visible;
    const QRect area = viewport()->rect();
    const auto& items = m_items->items();
    for (int row = 0; row < int(items.size()); ++row)
        if (visualRect(m_items->index(row)).intersects(area))
            visible.push_back(items[size_t(row)]);
    return visible;
}

// `row` must be a row of the current page; it is not checked here. The reference holds until the
// page changes.
const QString& MediaGalleryCardView::itemID(int row) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_items->ids()[size_t(row)];
}

const QImage* MediaGalleryCardView::cardThumbnail(const MediaGalleryItem& item)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return cardThumbnail(item, item.id());
}

const QImage* MediaGalleryCardView::cardThumbnail(const MediaGalleryItem&, const QString& id)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const MediaGalleryThumbnails& thumbnails = m_model.thumbnails();
    // The picture made for the cards comes first, the general thumbnail stands in for it. With
    // neither the result is null, and the card shows its kind's symbol.
    if (const QImage* picture = thumbnails.cardPicture(id))
        return picture;
    return thumbnails.thumbnail(id);
}

// The caller takes over the new object; startCardDrag() hands it to the QDrag, which then owns it.
QMimeData* MediaGalleryCardView::dragData(const MediaGalleryItem& item)
{
    auto* data = new QMimeData;
    data->setUrls({item.url});
    return data;
}

// Rows outside the page are ignored, so setHover() can pass -1 for "no card" without a test of its
// own.
void MediaGalleryCardView::updateRow(int row)
{
    if (row >= 0 && row < m_items->rowCount())
        viewport()->update(visualRect(m_items->index(row)));
}

void MediaGalleryCardView::setHover(int row, MediaGalleryCardPart part)
{
    MediaGalleryCardHover hover;
    hover.card = row >= 0;
    hover.part = row >= 0 ? part : MediaGalleryCardPart::none;
    // Moves within the same part end here, so they cost no repaint.
    if (row == m_hoveredRow && hover.part == m_hover.part && hover.card == m_hover.card)
        return;
    const int previous = m_hoveredRow;
    m_hoveredRow = row;
    m_hover = hover;
    // Both cards are repainted: the one left loses its highlight and buttons, the new one gains
    // them.
    updateRow(previous);
    updateRow(row);
    viewport()->setCursor(part == MediaGalleryCardPart::none || part == MediaGalleryCardPart::card
                              ? Qt::ArrowCursor
                              : Qt::PointingHandCursor);
}

bool MediaGalleryCardView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Leave:
        // Leaving the card hides its buttons at once, whatever a button last reported.
        setHover(-1, MediaGalleryCardPart::none);
        break;
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            const MediaGalleryItem& item = m_items->items()[size_t(index.row())];
            // Buttons count only while they are drawn, so a hidden one does not give its own
            // tooltip. In the gap around a card the part is `none`, its help is empty, and an
            // empty text hides the tooltip.
            const auto part = MediaGalleryCard::partAt(
                QRectF(cardRect(index.row())), item.kind, QPointF(help->pos()),
                MediaGalleryCard::showsButtons(hoverOf(index.row())));
            QToolTip::showText(help->globalPos(),
                               MediaGalleryCard::help(part, m_model.isFavorite(item.id())),
                               viewport());
        } else {
            QToolTip::hideText();
        }
        // Handled here, so the base class does not go on to look for a tooltip of its own.
        return true;
    }
    default: break;
    }
    return QListView::viewportEvent(event);
}

void MediaGalleryCardView::mousePressEvent(QMouseEvent* event)
{
    // Forgotten first, so a press with another button or beside the cells leaves no earlier press
    // for the release to complete.
    m_pressedRow = -1;
    m_pressedPart = MediaGalleryCardPart::none;
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    m_pressedRow = index.row();
    m_pressPosition = event->position().toPoint();
    const MediaGalleryItem& item = m_items->items()[size_t(index.row())];
    // Kept for mouseReleaseEvent(), which runs an action only when the pointer is let go on this
    // same part.
    m_pressedPart =
        MediaGalleryCard::partAt(QRectF(cardRect(index.row())), item.kind, event->position(),
                                 MediaGalleryCard::showsButtons(hoverOf(index.row())));
}

void MediaGalleryCardView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // The distance is the sum of both directions: with a start distance of 10, a move of 6 across
    // and 4 down begins the drag.
    if (m_pressedRow >= 0 && (event->buttons() & Qt::LeftButton) &&
        (pos - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        // The press is cleared before the drag starts, so a release that still reaches the view
        // runs no action.
        const int row = std::exchange(m_pressedRow, -1);
        startCardDrag(row);
        return;
    }
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) {
        setHover(-1, MediaGalleryCardPart::none);
        return;
    }
    const MediaGalleryItem& item = m_items->items()[size_t(index.row())];
    // The buttons count as shown while the pointer is anywhere on the preview.
    const auto probe =
        MediaGalleryCard::partAt(QRectF(cardRect(index.row())), item.kind, QPointF(pos), true);
    // In the gap within a cell the pointer is on no part, yet the row stays hovered as `card`: the
    // frame keeps its highlight and the buttons hide.
    const auto part = probe == MediaGalleryCardPart::none ? MediaGalleryCardPart::card : probe;
    setHover(index.row(), part);
}

void MediaGalleryCardView::mouseReleaseEvent(QMouseEvent* event)
{
    // Taken and cleared in one step, so each press is used up by the next release, whichever
    // button that is.
    const int row = std::exchange(m_pressedRow, -1);
    if (event->button() != Qt::LeftButton || row < 0 || row >= m_items->rowCount())
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || index.row() != row)
        return;
    // A copy, because an action may change the page and with it the item a reference would point
    // to.
    const MediaGalleryItem item = m_items->items()[size_t(row)];
    const auto part =
        MediaGalleryCard::partAt(QRectF(cardRect(index.row())), item.kind, event->position(),
                                 MediaGalleryCard::showsButtons(hoverOf(row)));
    // Pressing one button and sliding to another, or to the preview, before letting go cancels the
    // click.
    if (part != m_pressedPart)
        return;
    // An action the owner left empty is passed over; calling an empty std::function would throw.
    const auto run = [&item](const std::function<void(const MediaGalleryItem&)>& action) {
        if (action)
            action(item);
    };
    switch (part) {
    case MediaGalleryCardPart::preview: run(m_actions.preview); break;
    case MediaGalleryCardPart::favorite: run(m_actions.favorite); break;
    case MediaGalleryCardPart::add: run(m_actions.add); break;
    case MediaGalleryCardPart::optimize: run(m_actions.optimize); break;
    case MediaGalleryCardPart::remove: run(m_actions.remove); break;
    // A click on the card outside its preview and buttons does nothing.
    default: break;
    }
}

void MediaGalleryCardView::startCardDrag(int row)
{
    if (row < 0 || row >= m_items->rowCount())
        return;
    // Copied for the same reason as in the release: dragStarting and the event handling during the
    // drag may replace the page.
    const MediaGalleryItem item = m_items->items()[size_t(row)];
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData(item));
    if (const QImage* thumbnail = cardThumbnail(item)) {
        // A 400x300 picture becomes 96x72 and is held at its middle, 48,36. Without a picture the
        // drag goes on with the default look.
        const QImage small =
            thumbnail->scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        drag->setPixmap(QPixmap::fromImage(small));
        drag->setHotSpot(QPoint(small.width() / 2, small.height() / 2));
    }
    // Done before exec(), which returns only when the drag has ended; until then the card would
    // keep its highlight and buttons.
    setHover(-1, MediaGalleryCardPart::none);
    if (m_actions.dragStarting)
        m_actions.dragStarting();
    drag->exec(Qt::CopyAction);
}

void MediaGalleryCardView::resizeEvent(QResizeEvent* event)
{
    // The base class goes first, then the cells are measured from the viewport's new width.
    QListView::resizeEvent(event);
    relayoutCards();
}

void MediaGalleryCardView::relayoutCards()
{
    // Four cells across: each card sits in its cell with half the gap around it.
    setGridSize(QSize(cellWidth(), MediaGalleryCard::kHeight + 2 * kSpacing));
    // The pictures are asked for in device pixels, so they need no further scaling when drawn: a
    // card 203 wide has a preview of 187x120, which at a ratio of 2 makes 374x240.
    const QSizeF preview =
        MediaGalleryCard::previewRect(QRectF(QPointF(), QSizeF(cardSize()))).size();
    m_model.thumbnails().setCardPictureSize((preview * devicePixelRatioF()).toSize());
    // The card width follows the column width: the uniform size is measured again.
    scheduleDelayedItemsLayout();
    requestVisibleThumbnails();
}

void MediaGalleryCardView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // Scrolling brings other cards into view, and their thumbnails may not have been asked for
    // yet.
    requestVisibleThumbnails();
}

void MediaGalleryCardView::requestVisibleThumbnails()
{
    // Once the layout has settled: the cards on screen are known then.
    if (m_thumbnailRequestQueued)
        return;
    // Resizing, scrolling and new items often come together; the flag folds their calls into one
    // request on the next turn of the event loop.
    m_thumbnailRequestQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the visibility test: were it left set while the view is hidden, no later
        // call could queue a request.
        m_thumbnailRequestQueued = false;
        if (isVisible())
            m_model.thumbnails().requestVisible(visibleItems());
    });
}

} // namespace frambolt
