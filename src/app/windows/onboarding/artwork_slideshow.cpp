#include "app/windows/onboarding/artwork_slideshow.h"

#include "app/windows/onboarding/banded_image_draw.h"

#include "core/image_transparency.h"
#include "render/effects/picture_cross_fade.h"
#include "render/frame/compositor_image_operations.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace frambolt {

namespace {

// A soft blur at a quarter of the size: the cross-fade's radii are small (0 … 5 points), so
// blurring a reduced copy and scaling it back looks the same and costs a sixteenth. The
// reduced copy is the same for every radius: made once per picture (reduced()).
QImage reduced(const QImage& image)
{
    return image.scaled((image.size() / 4).expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

QImage softened(const QImage& reduced, QSize size, double radius)
{
    return blurred(reduced, radius / 4)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

ArtworkSlideshow::ArtworkSlideshow(std::vector<QImage> artworks,
                                   std::array<QColor, 3> fallbackGradient)
    : m_artworks(std::move(artworks)), m_fallback(fallbackGradient)
{
}

const QImage& ArtworkSlideshow::filled(std::size_t index, QSize size)
{
    if (size != m_cachedSize) {
        m_cachedSize = size;
        m_filled.assign(m_artworks.size(), QImage());
        m_reduced.assign(m_artworks.size(), QImage());
        m_softened.clear();
        m_opaque.clear();
    }
    QImage& slot = m_filled[index];
    if (slot.isNull()) {
        slot = aspectFill(m_artworks[index], QSizeF(size))
                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return slot;
}

const QImage& ArtworkSlideshow::softenedFilled(std::size_t index, QSize size, double radius)
{
    const QImage& sharp = filled(index, size);
    const int step = int(std::lround(radius * 4));
    if (step <= 0)
        return sharp;
    auto [it, inserted] = m_softened.try_emplace({index, step});
    if (inserted) {
        QImage& small = m_reduced[index];
        if (small.isNull())
            small = reduced(sharp);
        it->second = softened(small, size, step / 4.0);
        ++m_softenedMade;
    }
    return it->second;
}

void ArtworkSlideshow::keepSoftenedOf(std::size_t current, std::size_t next)
{
    // The artwork leaving a cross-fade is the one that came in with the last, at the same
    // steps: its copies are kept, and only those of artworks in neither go.
    std::erase_if(m_softened, [&](const auto& entry) {
        return entry.first.first != current && entry.first.first != next;
    });
}

bool ArtworkSlideshow::opaque(const QImage& image)
{
    if (m_opaque.size() > 64)
        m_opaque.clear();
    const auto [it, inserted] = m_opaque.try_emplace(image.cacheKey());
    if (inserted)
        it->second = !hasTransparentPixels(image);
    return it->second;
}

bool ArtworkSlideshow::paintsOpaque(QSize size, const ArtworkCycleState& state)
{
    if (size.isEmpty())
        return false;
    if (m_artworks.empty())
        return m_fallback[0].alpha() == 255 && m_fallback[1].alpha() == 255 &&
               m_fallback[2].alpha() == 255;
    if (state.drawsNext() || state.transitionProgress > 0)
        return false;
    return opaque(filled(std::size_t(state.currentIndex) % m_artworks.size(), size));
}

void ArtworkSlideshow::paint(QPainter& painter, QSize size, const ArtworkCycleState& state)
{
    if (size.isEmpty())
        return;
    const QRectF area(QPointF(0, 0), QSizeF(size));
    if (m_artworks.empty()) {
        // The gradient does not move: made once per size and copied, in bands.
        if (m_fallbackPicture.size() != size) {
            m_fallbackPicture = QImage(size, QImage::Format_ARGB32_Premultiplied);
            m_fallbackPicture.fill(Qt::transparent);
            QPainter g(&m_fallbackPicture);
            QLinearGradient gradient(area.topLeft(), area.bottomRight());
            gradient.setColorAt(0, m_fallback[0]);
            gradient.setColorAt(0.5, m_fallback[1]);
            gradient.setColorAt(1, m_fallback[2]);
            g.fillRect(area, gradient);
        }
        drawImageInBands(painter, m_fallbackPicture);
        return;
    }
    const std::size_t count = m_artworks.size();
    const double p = state.transitionProgress;
    const std::size_t current = std::size_t(state.currentIndex) % count;
    const std::size_t next = std::size_t(state.nextIndex) % count;
    keepSoftenedOf(current, state.drawsNext() ? next : current);
    const QImage from = softenedFilled(current, size, 5 * p);
    painter.save();
    if (state.drawsNext()) {
        const QImage to = softenedFilled(next, size, 5 * (1 - p));
        if (opaque(from) && opaque(to)) {
            // Made a band at a time and blended while the band is still in the cache.
            drawBandsAsMade(painter, size, [&](int top, int rows, QImage& band) {
                crossFadeRows(from, to, p, top, rows, band);
            });
        } else {
            painter.setOpacity(1 - p);
            drawImageInBands(painter, from);
            painter.setOpacity(p);
            drawImageInBands(painter, to);
        }
    } else {
        // An opaque picture drawn whole is copied: nothing beneath shows, and a copy skips
        // reading what lies there.
        if (p == 0 && opaque(from))
            painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setOpacity(1 - p);
        drawImageInBands(painter, from);
    }
    painter.restore();
}

} // namespace frambolt
