/*
 * Draws one cover style as a clickable picture with a caption. The index and selected state are
 * fixed at construction, so showing another selection takes a new tile. The thumbnail loads in the
 * background and triggers a repaint when it arrives; until then, or if decoding fails, a mark
 * stands in for it.
 */
#include "editor/ui/publish/cover/cover_style_tile.h"

#include "editor/ui/publish/cover/cover_thumbnail_loader.h"
#include "core/main_thread_check.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace frambolt {

namespace {

constexpr QSize kStyleArea(112, 72);
constexpr int kCaptionHeight = 16;

} // namespace

CoverStyleTile::CoverStyleTile(QUrl url, int index, bool selected, QWidget* parent)
    : QAbstractButton(parent), m_url(std::move(url)), m_index(index), m_selected(selected)
{
    setObjectName(QStringLiteral("coverStyleTile"));
    setToolTip(QStringLiteral("Use this cover style"));
    setCursor(Qt::PointingHandCursor);
    // Counts from 1 for the reader: index 0 is "Style 1".
    setText(QStringLiteral("Style %1").arg(index + 1));
    setFixedSize(sizeHint());
    QPointer<CoverStyleTile> self(this);
    loadCoverThumbnail(this, m_url.toLocalFile(), kStyleArea, true, [self](const QImage& image) {
        if (!self)
            return;
        self->m_image = image;
        self->update();
    });
}

QSize CoverStyleTile::sizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // 112 × (72 + 6 + 16) = 112 × 94; paintEvent() puts the caption at the same 72 + 6.
    return {kStyleArea.width(), kStyleArea.height() + 6 + kCaptionHeight};
}

void CoverStyleTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area(0.5, 0.5, kStyleArea.width() - 1, kStyleArea.height() - 1);
    QPainterPath shape;
    shape.addRoundedRect(area, 10, 10);
    p.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.24f));
    p.save();
    p.setClipPath(shape);
    if (!m_image.isNull()) {
        // Covers the area and crops the overflow: a square image is scaled to 111 × 111 over the
        // 111 × 71 area, losing 20 px at the top and bottom.
        const QSizeF cover =
            QSizeF(m_image.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(area.center().x() - cover.width() / 2,
                           area.center().y() - cover.height() / 2, cover.width(), cover.height()),
                    m_image);
    } else {
        p.setPen(QColor::fromRgbF(1, 1, 1, 0.35f));
        p.drawText(area, Qt::AlignCenter, QStringLiteral("\u25A3"));
    }
    // Ends the clip before the outline, which would otherwise lose its outer half.
    p.restore();
    p.setPen(m_selected ? QPen(QColor::fromRgbF(0.345f, 0.337f, 0.839f, 0.95f), 2)
                        : QPen(QColor::fromRgbF(1, 1, 1, 0.08f), 1));
    p.drawPath(shape);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    p.setFont(font);
    p.setPen(QColor::fromRgbF(1, 1, 1, m_selected ? 0.9f : 0.58f));
    p.drawText(QRectF(0, kStyleArea.height() + 6, kStyleArea.width(), kCaptionHeight),
               Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace frambolt
