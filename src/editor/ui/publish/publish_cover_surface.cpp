/*
 * Shows the cover image in the publish form or, when there is no local one, a strip of tiles for
 * the main ingredients whose files exist. Each change reported by the cover controller leads to
 * refresh(), which picks one of the two and hides the whole surface when neither has anything to
 * show. Cover images load asynchronously, and a request counter shared by both display paths
 * discards results that arrive too late.
 */
#include "editor/ui/publish/publish_cover_surface.h"

#include "editor/model/publish/cover/cover_attachment_rules.h"
#include "editor/publish/cover/publish_cover_controller.h"
#include "editor/ui/publish/cover/cover_attachment_tile.h"
#include "editor/ui/publish/cover/cover_thumbnail_loader.h"
#include "core/main_thread_check.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace frambolt {

namespace {

// 360 * 9 / 16 is 202.5, rounded up to 203.
constexpr QSize kCoverSize(360, 203); // 16:9 in the form's 420-point column
constexpr int kStripMaxHeight = 200;

} // namespace

PublishCoverSurface::PublishCoverSurface(PublishCoverController& publishCover, QWidget* parent)
    : QWidget(parent), m_publishCover(publishCover)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("publishCoverPicture"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFixedHeight(kCoverSize.height());
    m_picture->setToolTip(QStringLiteral("Open Full View"));
    m_picture->setCursor(Qt::PointingHandCursor);
    m_picture->setStyleSheet(QStringLiteral("background: rgba(0,0,0,56); border-radius: 10px; "
                                            "border: 1px solid rgba(255,255,255,15);"));
    // A QLabel has no click signal, so eventFilter() watches it for mouse releases.
    m_picture->installEventFilter(this);
    layout->addWidget(m_picture);

    m_strip = new QScrollArea(this);
    m_strip->setObjectName(QStringLiteral("publishCoverIngredientStrip"));
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setWidgetResizable(true);
    m_strip->setMaximumHeight(kStripMaxHeight);
    m_strip->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_stripRow = new QWidget(m_strip);
    m_stripRow->setStyleSheet(QStringLiteral("background: transparent;"));
    m_stripLayout = new QHBoxLayout(m_stripRow);
    m_stripLayout->setContentsMargins(0, 2, 0, 2);
    m_stripLayout->setSpacing(10);
    m_strip->setWidget(m_stripRow);
    layout->addWidget(m_strip);

    // Both start hidden; the first refresh() decides which one appears.
    m_picture->hide();
    m_strip->hide();
    connect(&publishCover, &PublishCoverController::changed, this, &PublishCoverSurface::refresh);
}

void PublishCoverSurface::refresh()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A cover whose URL is not a local file is treated like no cover, because the loader takes a
    // file path.
    const std::optional<QUrl> cover = m_publishCover.visibleCoverImageURL();
    if (cover && cover->isLocalFile())
        showCover(cover->toLocalFile());
    else
        showStrip();
    // Asks whether a child would be visible if this widget were. Plain isVisible() is false for
    // children of a hidden widget, so once hidden the surface could never show itself again.
    setVisible(m_picture->isVisibleTo(this) || m_strip->isVisibleTo(this));
}

void PublishCoverSurface::showCover(const QString& path)
{
    m_strip->hide();
    m_picture->show();
    // The same path means the picture is already shown or still loading, so repeated refreshes do
    // not read it again.
    if (path == m_shownCoverPath)
        return;
    m_shownCoverPath = path;
    // Removes the previous cover, so it is not taken for the new one while that loads.
    m_picture->setPixmap({});
    // Numbers this load. If A starts as 1 and B follows as 2, a late result for A finds 1 against
    // 2 and is dropped.
    const int request = ++m_coverRequest;
    QPointer<QLabel> picture(m_picture);
    loadCoverThumbnail(
        this, path, kCoverSize, false, [this, picture, request](const QImage& image) {
            if (!picture || request != m_coverRequest)
                return;
            // The picture comes at up to twice the frame's size, for dense screens: shown at
            // the frame's size.
            QPixmap pixmap = QPixmap::fromImage(image);
            // A 720 x 406 image gets ratio 2 and is drawn at 360 x 203. One smaller than the frame
            // keeps ratio 1 and its own size, so it is not enlarged.
            pixmap.setDevicePixelRatio(std::max({1.0, image.width() / double(kCoverSize.width()),
                                                 image.height() / double(kCoverSize.height())}));
            picture->setPixmap(pixmap);
        });
}

void PublishCoverSurface::showStrip()
{
    m_picture->hide();
    // Forgetting the path and raising the counter belong together: the pending load is dropped,
    // and the same cover is loaded afresh if it returns. With the path kept, showCover() would
    // return early and the dropped picture would never come.
    m_shownCoverPath.clear();
    ++m_coverRequest;
    PublishCoverController& cover = m_publishCover;
    CoverAttachments tiles;
    QStringList shown;
    for (const CoverAttachment& slot : cover.visibleAttachmentSlots()) {
        if (!isMainCoverIngredient(slot.kind) || !coverFileExists(slot.url))
            continue;
        tiles.push_back(slot);
        shown << slot.id() + QLatin1Char('#') + cover.attachmentTitle(slot);
    }
    // Set before the early return below, because showCover() hides the strip without changing the
    // list of shown tiles.
    m_strip->setVisible(!tiles.empty());
    if (shown == m_shownStrip)
        return;
    m_shownStrip = shown;
    while (QLayoutItem* item = m_stripLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const CoverAttachment& slot : tiles) {
        m_stripLayout->addWidget(CoverAttachmentTile::forCover(cover, slot, m_stripRow), 0,
                                 Qt::AlignVCenter);
    }
    m_stripLayout->addStretch(1);
}

// Opens the preview when the left button is released on the picture and consumes that event;
// everything else goes to the base class. The event type is tested before the cast, which is valid
// only for mouse events.
bool PublishCoverSurface::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picture && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_publishCover.openCoverPreview();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace frambolt
