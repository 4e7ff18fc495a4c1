#include "app/windows/onboarding/sign_in_backdrop_frame.h"

#include "app/windows/onboarding/banded_image_draw.h"

#include <QLinearGradient>
#include <QPainter>

namespace frambolt {

namespace {

const QColor kUnderArtwork = QColor::fromRgbF(0, 0, 0, 0.24f);

void paintShading(QPainter& p, QSizeF size)
{
    const QRectF area(QPointF(0, 0), size);
    QLinearGradient fall(QPointF(0, 0), QPointF(0, size.height()));
    fall.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.02f));
    fall.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.28f));
    p.fillRect(area, fall);
    QLinearGradient sheen(QPointF(0, 0), QPointF(size.width() / 2, size.height() / 2));
    sheen.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.12f));
    sheen.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    p.fillRect(area, sheen);
    // The pane's own diagonal dimming.
    QLinearGradient dim(QPointF(0, 0), QPointF(size.width(), size.height()));
    dim.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.08f));
    dim.setColorAt(0.5, QColor::fromRgbF(0, 0, 0, 0));
    dim.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.12f));
    p.fillRect(area, dim);
}

} // namespace

SignInBackdropFrame::SignInBackdropFrame(std::vector<QImage> artworks,
                                         std::array<QColor, 3> fallbackGradient)
    : m_slideshow(std::move(artworks), fallbackGradient)
{
}

void SignInBackdropFrame::paint(QPainter& painter, QSize size, double t, double cycleOrigin,
                                QPointF pointer)
{
    if (size.isEmpty())
        return;
    painter.save();
    paintBase(painter, size, ArtworkCycleState::at(t, cycleOrigin, m_slideshow.artworkCount()));
    m_atmosphere.paint(painter, QSizeF(size), t, pointer);
    drawImageInBands(painter, shading(size));
    painter.restore();
}

bool SignInBackdropFrame::paintsOpaque(QSize size, double t, double cycleOrigin)
{
    return m_slideshow.paintsOpaque(
        size, ArtworkCycleState::at(t, cycleOrigin, m_slideshow.artworkCount()));
}

void SignInBackdropFrame::paintBase(QPainter& painter, QSize size, const ArtworkCycleState& state)
{
    const bool atRest = !state.drawsNext() && state.transitionProgress == 0;
    if (!atRest) {
        painter.fillRect(QRect(QPoint(0, 0), size), kUnderArtwork);
        m_slideshow.paint(painter, size, state);
        return;
    }
    const std::int64_t index =
        m_slideshow.artworkCount() > 0 ? state.currentIndex % m_slideshow.artworkCount() : 0;
    if (size != m_baseSize || index != m_baseIndex) {
        m_baseSize = size;
        m_baseIndex = index;
        m_base = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_base.fill(Qt::transparent);
        QPainter p(&m_base);
        p.fillRect(m_base.rect(), kUnderArtwork);
        m_slideshow.paint(p, size, state);
        p.end();
        m_baseOpaque = m_slideshow.paintsOpaque(size, state);
    }
    // An opaque picture is copied: nothing beneath shows through it.
    painter.setCompositionMode(m_baseOpaque ? QPainter::CompositionMode_Source
                                            : QPainter::CompositionMode_SourceOver);
    drawImageInBands(painter, m_base);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

const QImage& SignInBackdropFrame::shading(QSize size)
{
    if (m_shading.size() != size) {
        m_shading = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_shading.fill(Qt::transparent);
        QPainter p(&m_shading);
        paintShading(p, QSizeF(size));
    }
    return m_shading;
}

} // namespace frambolt
