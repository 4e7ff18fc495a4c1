#pragma once

// One frame of the sign-in window's artwork pane: black at 0.24, the slideshow, the
// atmosphere, then the shading (a fall to black at the bottom, a white sheen from the top-left
// corner and a diagonal dimming). A pure function of the size, the time, the slideshow's origin
// and the normalised pointer.
//
// What does not move is kept, keyed by what it depends on: the black and the artwork while no
// cross-fade runs (by size and artwork), the shading (by size), and the frame where no stroke
// of the atmosphere lies (until the base or the atmosphere's still group changes). A frame is
// then the atmosphere's strokes and one pass that, a band at a time, copies the rows no star
// or grid line crosses (the still frame's, or the one kept for the row's scan-line colour) and
// stacks the others from the atmosphere's group rows and the other two pictures' rows into the
// painter; during a cross-fade the slideshow is drawn as before, and the frame is stacked
// over the underlay (when one is given) a band at a time.
//
// Thread contract: one painter thread at a time (the main thread in the window).

#include "app/windows/onboarding/artwork_slideshow.h"
#include "app/windows/onboarding/sign_in_atmosphere_painter.h"

#include <QColor>
#include <QImage>

#include <optional>
#include <vector>

class QPainter;

namespace frambolt {

class SignInBackdropFrame {
public:
    SignInBackdropFrame(std::vector<QImage> artworks, std::array<QColor, 3> fallbackGradient);

    std::int64_t artworkCount() const { return m_slideshow.artworkCount(); }
    // An opaque colour the frame is drawn over where its picture lets what lies beneath show
    // (mid cross-fade, a see-through artwork), which makes every frame opaque; none (the
    // default, or a colour that is not opaque): such a frame is drawn over what the painter
    // holds.
    void setUnderlay(std::optional<QColor> colour);
    // Draws the frame at time t (onboarding seconds) into (0, 0, size) over what the painter
    // holds; `pointer` is normalised (see normalisedPointer()).
    void paint(QPainter& painter, QSize size, double t, double cycleOrigin, QPointF pointer);

    // Whether paint() covers (0, 0, size) with opaque pixels at time t.
    bool paintsOpaque(QSize size, double t, double cycleOrigin);

private:
    // A frame whose base lets what lies beneath show, drawn over the underlay a band at a
    // time: the underlay, the base, the group and the shading stacked as the painter stacks
    // them one after the other.
    void paintOverUnderlay(QPainter& painter, QSize size, const QImage& base, const QImage& shade);
    // m_groupBand, m_underlayBand and m_clearBand for bands `width` wide and `rows` high.
    void readyStackBands(int width, int rows);
    // Black and the slideshow for `state`: kept while no cross-fade runs.
    const QImage& base(QSize size, const ArtworkCycleState& state);
    const QImage& shading(QSize size);
    // The frame where no stroke of the atmosphere lies, for the base and the atmosphere's still
    // group: kept until either changes.
    const QImage& still(const QImage& base, const QImage& shade);
    // Row y of a frame that no stroke crosses, into row `bandRow` of `band`: the still
    // frame's, or the one kept for its scan line's colour, else made and kept.
    void stillRow(int y, const QImage& base, const QImage& shade, QImage& band, int bandRow);

    ArtworkSlideshow m_slideshow;
    SignInAtmosphere m_atmosphere;
    QImage m_base;                 // black and the artwork: at rest, kept for m_baseSize
    QSize m_baseSize;              // empty while m_base holds a cross-fade's frame
    std::int64_t m_baseIndex = -1; // the artwork in m_base (0 without artworks)
    bool m_baseOpaque = false;
    std::uint64_t m_baseGeneration = 0; // counts the pictures m_base has held
    QImage m_shading;                   // the three shading gradients, at the last size drawn
    QImage m_groupBand;                 // one band of the atmosphere's group
    std::optional<QColor> m_underlay;   // opaque when set
    QImage m_underlayBand;              // a band of the underlay's colour
    QImage m_clearBand;                 // a transparent band
    QImage m_stillFrame;
    // Rows of the still frame under a scan line, by row, for the colours last met there.
    struct LitRow {
        std::uint32_t colour = 0;
        std::vector<std::uint32_t> pixels;
    };
    static constexpr std::size_t kLitRowColours = 4;
    std::vector<std::vector<LitRow>> m_litRows;
    std::uint64_t m_stillFrameBase = 0;  // the base generation m_stillFrame was made over
    std::uint64_t m_stillFrameGroup = 0; // the atmosphere's still generation it holds
};

} // namespace frambolt
