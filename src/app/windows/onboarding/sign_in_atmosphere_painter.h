#pragma once

// The sign-in pane's atmosphere: two glows, the star field, the perspective grid and the scan
// lines, composited as one group to be drawn over the artwork. Each group is a pure function
// of the canvas size, the time (seconds on the onboarding clock) and the normalised pointer.
//
// A frame costs little more than the rows its strokes touch: prepare() draws the strokes of
// the frame (the stars into a picture of their own, of which only the rows a frame drew are
// cleared and masked; the grid's horizontal lines and the scan lines, each the same along its
// row, into one column each), and groupRows() then makes the group a band of rows at a time,
// so that a caller stacking it over other pictures keeps the band in the processor's cache
// instead of writing a whole group out to memory and reading it back (a scan line is blended
// as one colour). What depends on the pointer and the size alone is kept: the grid's radial
// lines, drawn and masked again only when the pointer moves. The glows, which drift under a
// point a second, are drawn again only when a centre moves by a whole pixel (their centres are
// rounded to whole pixels, well under a level apart on gradients 220 and 260 points wide).
//
// The masks and the grid's rows are scaled by render's coverage kernels
// (render/effects/coverage_rows.h).
//
// Thread contract: one painter thread at a time (the main thread in the window).

#include <QImage>
#include <QPointF>
#include <QSizeF>

#include <cstdint>
#include <vector>

class QPainter;

namespace frambolt {

class SignInAtmosphere {
public:
    // The group for a canvas of `pixels` at time t with the normalised pointer: ARGB32
    // premultiplied, transparent where no layer draws. Valid until the next call.
    const QImage& group(QSize pixels, double t, QPointF pointer);
    // Readies the group for a canvas of `pixels` at time t, to be taken by groupRows().
    void prepare(QSize pixels, double t, QPointF pointer);
    // Rows top … top + rows − 1 of the group last prepared into the first `rows` rows of
    // `out` (ARGB32 premultiplied, as wide as the canvas, at least `rows` rows high).
    void groupRows(int top, int rows, QImage& out);
    // The group where no stroke of the frame lies (the glows and the grid's radial lines) and
    // a count that changes whenever that picture does; valid after prepare().
    const QImage& still() const { return m_still; }
    std::uint64_t stillGeneration() const { return m_stillGeneration; }
    // Whether a star or a horizontal grid line crosses row y of the prepared group; a row
    // none crosses is still()'s row with its scan line's colour blended in.
    bool rowHasStroke(int y) const;
    // The colour of row y's scan line, masked (0: none).
    std::uint32_t scanLineColour(int y) const { return m_scanLineColours[std::size_t(y)]; }
    // Draws group() for `size` (rounded up to whole pixels) at the painter's origin.
    void paint(QPainter& painter, QSizeF size, double t, QPointF pointer);

private:
    // A layer's picture and the rows its last frame drew into (1: drawn).
    struct Layer {
        QImage image;
        std::vector<std::uint8_t> drawnRows;
    };

    void resize(QSize pixels);
    // Draws the glows again when a centre moved or the size changed.
    void updateGlows(QSize pixels, double t, QPointF pointer);
    // Draws the grid's radial lines again when the pointer moved (or the size changed).
    void updateRadialLines(QPointF pointer);
    // Draws still() again when the glows or the radial lines were drawn again.
    void updateStill();
    // Blends the grid into rows top … top + rows − 1, which lie in `out` from row top − outTop.
    void blendGrid(QImage& out, int outTop, int top, int rows);
    void blendScanLines(QImage& out, int top, int rows);
    static void clearDrawnRows(Layer& layer);

    QSize m_size;
    QImage m_group;
    QImage m_glowGroup; // the glows alone, blended into an empty group
    QPointF m_glowA{-1e9, -1e9};
    QPointF m_glowB{-1e9, -1e9};
    Layer m_stars;
    QImage m_radialLines;       // the grid's radial lines for m_radialPointer, unmasked
    QImage m_maskedRadialLines; // the same, masked
    QPointF m_radialPointer;
    QImage m_still; // the glows with the radial lines blended in, for m_radialPointer
    std::uint64_t m_stillGeneration = 0;
    bool m_stillStale = true;
    QImage m_gridColumn;     // the horizontal lines of one column, 1 pixel wide
    QImage m_gridRow;        // one grid row that a horizontal line crosses
    int m_gridTop = 0;       // the first row the grid reaches, for the prepared pointer
    QImage m_scanLineColumn; // the scan lines of one column, 1 pixel wide
    QImage m_scanLineRow;    // one row of one scan line's colour
    std::vector<std::uint32_t> m_scanLineColours; // each row's scan-line colour, masked
    // Each mask's coverage (0 … 255) by row, at m_size.
    std::vector<std::uint8_t> m_starCoverage;
    std::vector<std::uint8_t> m_gridCoverage;
    std::vector<std::uint8_t> m_scanLineCoverage;
};

} // namespace frambolt
