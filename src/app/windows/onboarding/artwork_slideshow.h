#pragma once

// Draws an onboarding slideshow: the current artwork filling the area, cross-fading with a
// soft blur into the next one, or a fixed three-colour diagonal gradient when there is no
// artwork. Keeps the artworks scaled to the last size drawn so a frame scales nothing.
//
// Thread contract: one painter thread at a time (main thread in the windows).

#include "app/flows/onboarding/artwork_cycle_state.h"

#include <QColor>
#include <QImage>
#include <QSize>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

class QPainter;

namespace frambolt {

class ArtworkSlideshow {
public:
    ArtworkSlideshow(std::vector<QImage> artworks, std::array<QColor, 3> fallbackGradient);

    std::int64_t artworkCount() const { return std::int64_t(m_artworks.size()); }
    // Draws the state's artworks (or the gradient) into (0, 0, size).
    void paint(QPainter& painter, QSize size, const ArtworkCycleState& state);
    // Whether paint() covers (0, 0, size) with opaque pixels in `state`: the gradient, or one
    // artwork without see-through pixels and no cross-fade under way.
    bool paintsOpaque(QSize size, const ArtworkCycleState& state);
    // How many blurred copies for cross-fades have been made so far, and how many are kept.
    std::int64_t softenedCopiesMade() const { return m_softenedMade; }
    std::size_t softenedCopiesKept() const { return m_softened.size(); }

private:
    const QImage& filled(std::size_t index, QSize size);

    std::vector<QImage> m_artworks;
    std::array<QColor, 3> m_fallback;
    QSize m_cachedSize;
    const QImage& softenedFilled(std::size_t index, QSize size, double radius);

    std::vector<QImage> m_filled; // aspect-filled to m_cachedSize, made on first need
    // m_filled's pictures at a quarter of the size, the blurred copies' common first step.
    std::vector<QImage> m_reduced;
    // Drops the blurred copies of every artwork but these two.
    void keepSoftenedOf(std::size_t current, std::size_t next);
    // Blurred copies for the cross-fade, by artwork and radius step (0.25 points), of the
    // artworks of the cross-fade under way or last drawn; emptied when the size changes. A
    // cross-fade needs at most 20 steps of each of its two artworks.
    std::map<std::pair<std::size_t, int>, QImage> m_softened;
    std::int64_t m_softenedMade = 0;
    // Whether a picture drawn here has no see-through pixel, by its cache key.
    bool opaque(const QImage& image);
    std::map<qint64, bool> m_opaque;
    QImage m_fallbackPicture; // the gradient at the last size drawn
};

} // namespace frambolt
