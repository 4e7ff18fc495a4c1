/*
 * Lets the user pick a library image for a cover ingredient. The publish cover controller holds
 * the query and the pending ingredient; typing, picking and cancelling are passed to it, and the
 * widget updates when it or the media gallery reports a change. Such a change goes through
 * refresh(), which sets the texts and then the grid. Tiles are rebuilt when the list of item IDs
 * differs from the one shown, so thumbnails survive unrelated changes. The body switches between
 * the grid and a message that tells an empty library from a search without hits.
 */
#include "editor/ui/publish/cover/cover_media_picker.h"

#include "editor/ui/publish/cover/cover_thumbnail_loader.h"
#include "editor/import/import_controller.h"
#include "editor/publish/cover/publish_cover_controller.h"
#include "core/main_thread_check.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace frambolt {

namespace {

// One library picture: thumbnail, name without extension and the full file name.
class CoverMediaPickerTile final : public QAbstractButton {
public:
    CoverMediaPickerTile(MediaGalleryItem item, QWidget* parent)
        : QAbstractButton(parent), m_item(std::move(item))
    {
        setObjectName(QStringLiteral("coverMediaPickerTile"));
        setToolTip(QStringLiteral("Use this image from Frambolt Media"));
        setCursor(Qt::PointingHandCursor);
        // Top margin, thumbnail, gap, name line, gap, file name line, bottom margin: 175 px.
        // paintEvent() uses the same figures as offsets, the name at 8 + 120 + 8 = 136 and the
        // file name at 136 + 14 + 4 = 154, so change them together.
        setMinimumHeight(8 + 120 + 8 + 14 + 4 + 13 + 8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const QFileInfo info(m_item.url.toLocalFile());
        // Strips the last suffix alone: "beach.final.png" gives "beach.final".
        m_name = info.completeBaseName();
        m_fileName = info.fileName();
        // The thumbnail comes back later, when a new search may have replaced this tile.
        QPointer<CoverMediaPickerTile> self(this);
        loadCoverThumbnail(this, m_item.url.toLocalFile(), QSize(200, 120), true,
                           [self](const QImage& image) {
                               if (!self)
                                   return;
                               self->m_image = image;
                               self->update();
                           });
    }
    const MediaGalleryItem& item() const { return m_item; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.fillPath(card, QColor::fromRgbF(1, 1, 1, underMouse() ? 0.09f : 0.05f));
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.08f), 1));
        p.drawPath(card);
        // The width follows the grid column while the height is fixed, so the image is scaled
        // again at paint time.
        const QRectF thumb(8, 8, width() - 16, 120);
        QPainterPath shape;
        shape.addRoundedRect(thumb, 10, 10);
        p.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.24f));
        p.save();
        p.setClipPath(shape);
        if (!m_image.isNull()) {
            // Fills the thumbnail and lets the clip cut the rest: with a 200 px wide tile the area
            // is 184 × 120, and a square image is drawn 184 × 184, losing 32 px at the top and
            // bottom.
            const QSizeF fill =
                QSizeF(m_image.size()).scaled(thumb.size(), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRectF(thumb.center().x() - fill.width() / 2,
                               thumb.center().y() - fill.height() / 2, fill.width(), fill.height()),
                        m_image);
        } else {
            p.setPen(QColor::fromRgbF(1, 1, 1, 0.35f));
            p.drawText(thumb, Qt::AlignCenter, QStringLiteral("\u25A3"));
        }
        // Drops the clip, so the outline drawn next keeps its full width.
        p.restore();
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.08f), 1));
        p.drawPath(shape);
        QFont font = p.font();
        font.setPixelSize(11);
        font.setWeight(QFont::Medium);
        p.setFont(font);
        p.setPen(QColor::fromRgbF(1, 1, 1, 0.82f));
        const QFontMetrics metrics(font);
        p.drawText(QRectF(8, 136, width() - 16, 14), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(m_name, Qt::ElideRight, width() - 16));
        // The file name needs its own QFontMetrics below, since the one above still measures the
        // 11 px font.
        font.setPixelSize(10);
        p.setFont(font);
        p.setPen(QColor::fromRgbF(1, 1, 1, 0.48f));
        p.drawText(QRectF(8, 154, width() - 16, 13), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(font).elidedText(m_fileName, Qt::ElideRight, width() - 16));
    }

private:
    MediaGalleryItem m_item;
    QString m_name;
    QString m_fileName;
    QImage m_image;
};

QLabel* coverPickerLabel(const QString& text, const QString& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(style);
    return label;
}

} // namespace

// Both controllers are held by reference and must outlive the picker. The widgets are built before
// the connections and the first refresh(), which uses them without null checks.
CoverMediaPicker::CoverMediaPicker(PublishCoverController& publishCover, ImportController& imports,
                                   QWidget* parent)
    : QWidget(parent), m_publishCover(publishCover), m_imports(imports)
{
    setObjectName(QStringLiteral("coverMediaPicker"));
    setMinimumHeight(480);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(
        coverPickerLabel(QStringLiteral("Select Media"),
                         QStringLiteral("color: rgba(255,255,255,230); font-size: 13px; "
                                        "font-weight: 600;"),
                         this));
    m_subtitle = coverPickerLabel(
        {}, QStringLiteral("color: rgba(255,255,255,128); font-size: 11px;"), this);
    m_subtitle->setWordWrap(true);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    header->addSpacing(8);
    m_count = coverPickerLabel({}, QStringLiteral("color: rgba(255,255,255,117); font-size: 11px;"),
                               this);
    m_count->setObjectName(QStringLiteral("coverMediaPickerCount"));
    header->addWidget(m_count);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("coverMediaPickerCancel"));
    // The picker does not close itself; it asks the controller to end the selection.
    connect(cancel, &QPushButton::clicked, this, [this] { m_publishCover.dismissMediaPicker(); });
    header->addWidget(cancel);
    column->addLayout(header);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("coverMediaPickerSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search Frambolt Media"));
    m_search->setFixedHeight(34);
    m_search->setStyleSheet(QStringLiteral(
        "QLineEdit { background: rgba(0,0,0,51); border: 1px solid rgba(255,255,255,15); "
        "border-radius: 10px; padding: 0 10px; color: rgba(255,255,255,230); font-size: 12px; }"));
    // textEdited fires for typing but not for setText(), so the text refresh() writes is not sent
    // back as a new query.
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_publishCover.setMediaPickerQuery(text); });
    column->addWidget(m_search);

    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("coverMediaPickerArea"));
    area->setMinimumHeight(360);
    // The ID selector keeps the background off the child widgets.
    area->setStyleSheet(QStringLiteral(
        "#coverMediaPickerArea { background: rgba(0,0,0,56); border-radius: 12px; }"));
    // Order matters: the grid becomes page 0 and the message page 1, the indexes rebuildGrid()
    // switches between.
    m_body = new QStackedLayout(area);
    auto* scroll = new QScrollArea(area);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    m_gridHost = new QWidget(scroll);
    m_grid = new QGridLayout(m_gridHost);
    m_grid->setContentsMargins(12, 12, 12, 12);
    m_grid->setSpacing(12);
    // Keeps a few rows at the top instead of spreading them over the height.
    m_grid->setAlignment(Qt::AlignTop);
    scroll->setWidget(m_gridHost);
    m_body->addWidget(scroll);
    auto* empty = new QWidget(area);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setAlignment(Qt::AlignCenter);
    emptyColumn->setSpacing(8);
    m_emptyTitle = coverPickerLabel({},
                                    QStringLiteral("color: rgba(255,255,255,199); font-size: 12px; "
                                                   "font-weight: 600;"),
                                    empty);
    m_emptyTitle->setObjectName(QStringLiteral("coverMediaPickerEmptyTitle"));
    m_emptyLine = coverPickerLabel(
        {}, QStringLiteral("color: rgba(255,255,255,128); font-size: 11px;"), empty);
    for (QLabel* label : {m_emptyTitle, m_emptyLine}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setMaximumWidth(260);
        emptyColumn->addWidget(label, 0, Qt::AlignHCenter);
    }
    m_body->addWidget(empty);
    column->addWidget(area, 1);

    connect(&m_publishCover, &PublishCoverController::changed, this, [this] { refresh(); });
    connect(&m_imports.mediaGalleryModel(), &MediaGalleryModel::changed, this,
            [this] { refresh(); });
    refresh();
}

void CoverMediaPicker::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    PublishCoverController& cover = m_publishCover;
    const auto& pending = cover.state().pendingMediaSelection;
    m_subtitle->setText(
        QStringLiteral("Choose an image from Frambolt Media for %1.")
            .arg(pending ? cover.attachmentTitle(*pending) : QStringLiteral("Cover Reference")));
    // setText() moves the cursor to the end, so writing an equal text back would disturb someone
    // typing in the middle of the field.
    if (m_search->text() != cover.state().mediaPickerQuery)
        m_search->setText(cover.state().mediaPickerQuery);
    rebuildGrid();
}

void CoverMediaPicker::rebuildGrid()
{
    PublishCoverController& cover = m_publishCover;
    const std::vector<MediaGalleryItem> items = cover.selectableMediaItems();
    m_count->setText(QStringLiteral("%1 images").arg(items.size()));
    QStringList ids;
    for (const MediaGalleryItem& item : items)
        ids << item.id();
    // Order counts too: a, b turning into b, a rebuilds. An item that changes but keeps its ID
    // keeps its tile. Both lists start empty, so a first call without items has nothing to build.
    if (ids != m_shownIDs) {
        m_shownIDs = ids;
        while (QLayoutItem* child = m_grid->takeAt(0)) {
            // Later: the tile whose click closed the picker is still emitting.
            if (QWidget* widget = child->widget()) {
                // deleteLater() leaves the tile in the grid host until control returns to the
                // event loop; hidden, it does not show among the new ones.
                widget->hide();
                widget->deleteLater();
            }
            // takeAt() hands over the layout item, and deleting it leaves the widget alone.
            delete child;
        }
        int index = 0;
        for (const MediaGalleryItem& item : items) {
            auto* tile = new CoverMediaPickerTile(item, m_gridHost);
            connect(tile, &QAbstractButton::clicked, this, [this, tile] {
                // A copy, so the pick does not rest on the tile, which a refresh() during the call
                // may replace.
                const MediaGalleryItem picked = tile->item();
                m_publishCover.pickMediaItem(picked);
            });
            // Fills row by row in three columns: index 4 lands in row 1, column 1.
            m_grid->addWidget(tile, index / 3, index % 3);
            ++index;
        }
        // Equal stretch keeps a lone result at a third of the width.
        for (int c = 0; c < 3; ++c)
            m_grid->setColumnStretch(c, 1);
    }
    // Looks at the whole gallery, not the filtered items, to tell a search without hits from a
    // library without images.
    const bool anyImage =
        std::ranges::any_of(m_imports.mediaGallery().items, [](const MediaGalleryItem& item) {
            return item.kind == MediaGalleryAssetKind::image;
        });
    m_emptyTitle->setText(anyImage ? QStringLiteral("No images match your search")
                                   : QStringLiteral("No images in Frambolt Media"));
    m_emptyLine->setText(anyImage
                             ? QStringLiteral("Try a different filename or clear the search.")
                             : QStringLiteral("Add images to Frambolt Media first, then select "
                                              "one here."));
    m_body->setCurrentIndex(items.empty() ? 1 : 0);
}

} // namespace frambolt
