/*
 * Shows one cover ingredient and turns clicks into signals carrying that ingredient. Whether its
 * file exists is settled once, during construction, and decides if a thumbnail is loaded, if there
 * can be a remove button and how dark the hover overlay is. The thumbnail arrives later and goes
 * to the picture widget, whose pointer events the tile filters to show or hide the overlay and the
 * select button. A tile built for a cover forwards both signals to the cover controller.
 */
#include "editor/ui/publish/cover/cover_attachment_tile.h"

#include "editor/publish/cover/publish_cover_controller.h"

#include "editor/ui/publish/cover/cover_thumbnail_loader.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace frambolt {

namespace {

// Shared by the picture's size, the placing of the buttons on it and the thumbnail request, so
// these stay in step.
constexpr QSize kTileArea(154, 88);

} // namespace

// The picture area: the ingredient scaled to fit, or the empty slot's mark.
class CoverAttachmentPicture final : public QWidget {
public:
    CoverAttachmentPicture(bool exists, QWidget* parent) : QWidget(parent), m_exists(exists)
    {
        setFixedSize(kTileArea);
        setAttribute(Qt::WA_Hover);
    }
    void setImage(QImage image)
    {
        m_image = std::move(image);
        update();
    }
    void setOverlay(bool shown)
    {
        m_overlay = shown;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.24f));
        p.setClipPath(shape);
        // An image still loading or one that failed to decode is null too, so an existing file can
        // show the empty mark.
        if (!m_image.isNull()) {
            // Fits the whole picture: a 1000 × 1000 image becomes 88 × 88 with 33 px of the dark
            // backing on either side.
            const QSizeF fitted =
                QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
            const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2,
                                fitted.width(), fitted.height());
            p.drawImage(target, m_image);
        } else {
            QFont font = p.font();
            font.setPixelSize(18);
            p.setFont(font);
            p.setPen(QColor::fromRgbF(1, 1, 1, 0.35f));
            p.drawText(QRectF(0, 14, width(), 30), Qt::AlignCenter, QStringLiteral("\u25A3"));
            font.setPixelSize(11);
            font.setWeight(QFont::Medium);
            p.setFont(font);
            p.setPen(QColor::fromRgbF(1, 1, 1, 0.34f));
            p.drawText(QRectF(0, 46, width(), 20), Qt::AlignCenter, QStringLiteral("Empty"));
        }
        if (m_overlay)
            p.fillPath(shape, QColor::fromRgbF(0, 0, 0, m_exists ? 0.48f : 0.3f));
        // Otherwise the clip would cut the outer half of the border along the rounded corners.
        p.setClipping(false);
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.06f), 1));
        p.drawPath(shape);
    }

private:
    bool m_exists;
    bool m_overlay = false;
    QImage m_image;
};

// m_exists is read from m_attachment, not from the moved-from parameter; this relies on
// m_attachment being declared first.
CoverAttachmentTile::CoverAttachmentTile(CoverAttachment attachment, QString title, QWidget* parent)
    : QWidget(parent), m_attachment(std::move(attachment)),
      m_exists(coverFileExists(m_attachment.url))
{
    setObjectName(QStringLiteral("coverAttachmentTile"));
    setFixedWidth(kTileArea.width());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_picture = new CoverAttachmentPicture(m_exists, this);
    // Watched on the picture alone, so the title does not trigger the overlay. The buttons are the
    // picture's children, so moving onto them sends it no Leave and they stay shown.
    m_picture->installEventFilter(this);
    column->addWidget(m_picture);
    auto* label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("coverAttachmentTitle"));
    label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,153); font-size: 11px; "
                                        "font-weight: 500;"));
    column->addWidget(label);

    m_select = new QPushButton(QStringLiteral("Select Media"), m_picture);
    m_select->setObjectName(QStringLiteral("coverSelectMedia"));
    m_select->setCursor(Qt::PointingHandCursor);
    m_select->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgb(88,86,214); color: white; border-radius: 5px; "
        "padding: 3px 9px; font-size: 9pt; font-weight: 600; }"));
    // Sized before the move, since centring needs its final width and height.
    m_select->adjustSize();
    m_select->move((kTileArea.width() - m_select->width()) / 2,
                   (kTileArea.height() - m_select->height()) / 2);
    m_select->hide();
    connect(m_select, &QPushButton::clicked, this,
            [this] { emit selectMediaRequested(m_attachment); });

    // Otherwise m_remove stays null, which eventFilter() and callers of removeButton() must check
    // for.
    if (m_exists && m_attachment.kind != CoverAttachmentKind::coverStyle) {
        m_remove = new QToolButton(m_picture);
        m_remove->setObjectName(QStringLiteral("coverRemoveAttachment"));
        m_remove->setText(QStringLiteral("\u2715"));
        m_remove->setToolTip(QStringLiteral("Remove"));
        m_remove->setCursor(Qt::PointingHandCursor);
        m_remove->setFixedSize(18, 18);
        m_remove->setStyleSheet(QStringLiteral(
            "QToolButton { background: rgba(0,0,0,199); color: rgba(255,255,255,230); "
            "border-radius: 9px; font-size: 8pt; font-weight: bold; border: none; }"));
        // 154 - 18 - 6 = 130: the 18 px button ends 6 px from the right edge.
        m_remove->move(kTileArea.width() - 18 - 6, 6);
        connect(m_remove, &QToolButton::clicked, this,
                [this] { emit removeRequested(m_attachment); });
    }
    if (m_exists) {
        // The guarded pointer covers a picture that is gone by the time the image arrives. Passing
        // false asks for a fit inside the area, matching how the picture paints.
        QPointer<CoverAttachmentPicture> picture(m_picture);
        loadCoverThumbnail(this, m_attachment.url.toLocalFile(), kTileArea, false,
                           [picture](const QImage& image) {
                               if (picture)
                                   picture->setImage(image);
                           });
    }
}

bool CoverAttachmentTile::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picture) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            const bool inside = event->type() == QEvent::Enter;
            m_picture->setOverlay(inside);
            m_select->setVisible(inside);
            if (inside && m_remove)
                m_remove->raise();
        }
    }
    // The base class returns false, so the picture still gets its events.
    return QWidget::eventFilter(watched, event);
}

CoverAttachmentTile* CoverAttachmentTile::forCover(PublishCoverController& cover,
                                                   const CoverAttachment& attachment,
                                                   QWidget* parent)
{
    auto* tile = new CoverAttachmentTile(attachment, cover.attachmentTitle(attachment), parent);
    // The tile is the context object, so the connections end with it; the cover is captured by
    // reference and must outlive the tile.
    connect(tile, &CoverAttachmentTile::selectMediaRequested, tile,
            [&cover](const CoverAttachment& a) { cover.presentMediaPicker(a); });
    connect(tile, &CoverAttachmentTile::removeRequested, tile,
            [&cover](const CoverAttachment& a) { cover.removeCoverAttachment(a); });
    return tile;
}

} // namespace frambolt
