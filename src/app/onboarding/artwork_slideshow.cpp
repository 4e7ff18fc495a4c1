/*
 * Paints one frame of an artwork cycle: the current picture fades and blurs out while the next
 * fades and sharpens in, or a three-colour diagonal gradient stands in when there is no artwork.
 * Fitted and softened copies are made on first use and kept for one canvas size, so a repaint at
 * the same size mostly just draws.
 */
#include "app/onboarding/artwork_slideshow.h"

#include "render/compositor/compositor_image_operations.h"

#include <QLinearGradient>
#include <QPainter>

namespace frambolt {

namespace {

// A soft blur at a quarter of the size: the cross-fade's radii are small (0 … 5 points), so
// blurring a reduced copy and scaling it back looks the same and costs a sixteenth.
QImage softened(const QImage& image, double radius)
{
    if (radius < 0.25)
        return image;
    // A side of 1 pixel would round to 0 and give a null copy, so each side keeps at least one
    // pixel.
    const QSize reduced = (image.size() / 4).expandedTo(QSize(1, 1));
    const QImage small = image.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return blurred(small, radius / 4)
        .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

ArtworkSlideshow::ArtworkSlideshow(std::vector<QImage> artworks,
                                   std::array<QColor, 3> fallbackGradient)
    : m_artworks(std::move(artworks)), m_fallback(fallbackGradient)
{
}

const QImage& ArtworkSlideshow::filled(std::size_t index, QSize size)
{
    // A new size drops both caches together, because the softened copies derive from the filled
    // ones. A null slot means not made yet; `index` must be below the artwork count.
    if (size != m_cachedSize) {
        m_cachedSize = size;
        m_filled.assign(m_artworks.size(), QImage());
        m_softened.clear();
    }
    QImage& slot = m_filled[index];
    if (slot.isNull())
        slot = aspectFill(m_artworks[index], QSizeF(size))
                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return slot;
}

const QImage& ArtworkSlideshow::softenedFilled(std::size_t index, QSize size, double radius)
{
    const QImage& sharp = filled(index, size);
    // Radii are rounded to quarter points so that neighbouring frames share a copy: 2.6 gives step
    // 10, blurred at 2.5. The returned reference holds only until a later call clears the cache.
    const int step = int(std::lround(radius * 4));
    if (step <= 0)
        return sharp;
    // Two artworks' worth of steps; older cross-fades' copies go.
    if (m_softened.size() > 48)
        m_softened.clear();
    auto [it, inserted] = m_softened.try_emplace({index, step});
    if (inserted)
        it->second = softened(sharp, step / 4.0);
    return it->second;
}

void ArtworkSlideshow::paint(QPainter& painter, QSize size, const ArtworkCycleState& state)
{
    if (size.isEmpty())
        return;
    const QRectF area(QPointF(0, 0), QSizeF(size));
    if (m_artworks.empty()) {
        QLinearGradient g(area.topLeft(), area.bottomRight());
        g.setColorAt(0, m_fallback[0]);
        g.setColorAt(0.5, m_fallback[1]);
        g.setColorAt(1, m_fallback[2]);
        painter.fillRect(area, g);
        return;
    }
    const std::size_t count = m_artworks.size();
    const double p = state.transitionProgress;
    painter.save();
    // Both pictures go over what the painter already holds, so with opaque artwork a quarter of
    // that still shows at p = 0.5.
    painter.setOpacity(1 - p);
    painter.drawImage(area, softenedFilled(std::size_t(state.currentIndex) % count, size, 5 * p));
    if (state.drawsNext()) {
        painter.setOpacity(p);
        painter.drawImage(area,
                          softenedFilled(std::size_t(state.nextIndex) % count, size, 5 * (1 - p)));
    }
    painter.restore();
}

} // namespace frambolt
