#pragma once

// One frame of the sign-in window's artwork pane: black at 0.24, the slideshow, the
// atmosphere, then the shading (a fall to black at the bottom, a white sheen from the top-left
// corner and a diagonal dimming). A pure function of the size, the time, the slideshow's origin
// and the normalised pointer.
//
// What does not move is kept, keyed by what it depends on: the black and the artwork while no
// cross-fade runs (by size and artwork), and the shading (by size). A frame is then the
// atmosphere's strokes and one pass that makes the atmosphere's group a band at a time and
// stacks it with the other two pictures' rows into the painter; during a cross-fade the
// slideshow is drawn as before.
//
// Thread contract: one painter thread at a time (the main thread in the window).

#include "app/windows/onboarding/artwork_slideshow.h"
#include "app/windows/onboarding/sign_in_atmosphere_painter.h"

#include <QImage>

#include <vector>

class QPainter;

namespace frambolt {

class SignInBackdropFrame {
public:
    SignInBackdropFrame(std::vector<QImage> artworks, std::array<QColor, 3> fallbackGradient);

    std::int64_t artworkCount() const { return m_slideshow.artworkCount(); }
    // Draws the frame at time t (onboarding seconds) into (0, 0, size) over what the painter
    // holds; `pointer` is normalised (see normalisedPointer()).
    void paint(QPainter& painter, QSize size, double t, double cycleOrigin, QPointF pointer);

    // Whether paint() covers (0, 0, size) with opaque pixels at time t.
    bool paintsOpaque(QSize size, double t, double cycleOrigin);

private:
    // Black and the slideshow for `state`: kept while no cross-fade runs.
    const QImage& base(QSize size, const ArtworkCycleState& state);
    const QImage& shading(QSize size);

    ArtworkSlideshow m_slideshow;
    SignInAtmosphere m_atmosphere;
    QImage m_base;                 // black and the artwork: at rest, kept for m_baseSize
    QSize m_baseSize;              // empty while m_base holds a cross-fade's frame
    std::int64_t m_baseIndex = -1; // the artwork in m_base (0 without artworks)
    bool m_baseOpaque = false;
    QImage m_shading;   // the three shading gradients, at the last size drawn
    QImage m_groupBand; // one band of the atmosphere's group
};

} // namespace frambolt
