#include "app/windows/onboarding/sign_in_backdrop_frame.h"

#include "app/windows/onboarding/banded_image_draw.h"
#include "render/effects/image_blend.h"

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
    const ArtworkCycleState state = ArtworkCycleState::at(t, cycleOrigin, artworkCount());
    const QImage& base = this->base(size, state);
    const QImage& shade = shading(size);
    if (!m_baseOpaque) {
        // What lies beneath shows through: each picture is drawn over it in turn, rounded as
        // the painter rounds each step.
        const QImage& group = m_atmosphere.group(size, t, pointer);
        for (const QImage* picture : {&base, &group, &shade})
            drawImageInBands(painter, *picture);
        return;
    }
    m_atmosphere.prepare(size, t, pointer);
    painter.save();
    // The group is made a band at a time and stacked with the other two pictures' rows while
    // it is in the cache; an opaque base makes an opaque frame, copied: nothing beneath shows
    // through it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    drawBandsAsMade(painter, size, [&](int top, int rows, QImage& band) {
        if (m_groupBand.width() != size.width() || m_groupBand.height() < rows)
            m_groupBand = QImage(size.width(), rows, QImage::Format_ARGB32_Premultiplied);
        m_atmosphere.groupRows(top, rows, m_groupBand);
        QImage into(band.scanLine(0), band.width(), rows, band.bytesPerLine(), band.format());
        stackOver(into, rowsOf(base, top, rows), rowsOf(std::as_const(m_groupBand), 0, rows),
                  rowsOf(shade, top, rows));
    });
    painter.restore();
}

bool SignInBackdropFrame::paintsOpaque(QSize size, double t, double cycleOrigin)
{
    return m_slideshow.paintsOpaque(size, ArtworkCycleState::at(t, cycleOrigin, artworkCount()));
}

const QImage& SignInBackdropFrame::base(QSize size, const ArtworkCycleState& state)
{
    const bool atRest = !state.drawsNext() && state.transitionProgress == 0;
    const std::int64_t index =
        m_slideshow.artworkCount() > 0 ? state.currentIndex % m_slideshow.artworkCount() : 0;
    // A cross-fade is drawn on every tick; the picture at rest is kept until the artwork or
    // the size changes.
    if (atRest && size == m_baseSize && index == m_baseIndex)
        return m_base;
    if (m_base.size() != size)
        m_base = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_base.fill(Qt::transparent);
    QPainter p(&m_base);
    p.fillRect(m_base.rect(), kUnderArtwork);
    m_slideshow.paint(p, size, state);
    p.end();
    m_baseOpaque = atRest && m_slideshow.paintsOpaque(size, state);
    m_baseSize = atRest ? size : QSize();
    m_baseIndex = index;
    return m_base;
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
