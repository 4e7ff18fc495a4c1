#include "app/windows/onboarding/sign_in_atmosphere_painter.h"

#include "app/windows/onboarding/banded_image_draw.h"
#include "app/flows/onboarding/canvas_geometry.h"
#include "app/windows/onboarding/onboarding_colors.h"
#include "app/flows/onboarding/onboarding_tables.h"
#include "render/effects/coverage_rows.h"
#include "render/effects/image_blend.h"
#include "render/effects/premultiplied_pixel.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace frambolt {

namespace {

using onboarding::rgba;
using onboarding::withOpacity;

double starFract(double v)
{
    return v - std::floor(v);
}

using CoverageStops = std::initializer_list<std::pair<double, double>>; // location, coverage

using RowFlags = std::vector<std::uint8_t>;

QImage blankLayer(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

constexpr int kMaskBand = 64;
// The grid's horizontal lines come first in perspectiveGridLines(), then its radial ones.
constexpr int kGridRows = 18;

// Calls visit(top, rows) for each run of flagged rows, top to bottom.
template <typename Visit>
void forEachRun(const RowFlags& flags, Visit visit)
{
    const int height = int(flags.size());
    for (int y = 0; y < height;) {
        if (!flags[std::size_t(y)]) {
            ++y;
            continue;
        }
        const int top = y;
        while (y < height && flags[std::size_t(y)])
            ++y;
        visit(top, y - top);
    }
}

void flagRows(RowFlags& flags, int top, int bottom) // bottom included
{
    const int last = int(flags.size()) - 1;
    for (int y = std::max(top, 0); y <= std::min(bottom, last); ++y)
        flags[std::size_t(y)] = 1;
}

// The coverage of a top-to-bottom mask gradient at each row of a picture `height` rows high:
// the gradient drawn with DestinationIn over a column of opaque white, as it is drawn over a
// whole layer (a vertical gradient is the same along a row).
std::vector<std::uint8_t> maskCoverage(int height, CoverageStops stops)
{
    QImage column(1, height, QImage::Format_ARGB32_Premultiplied);
    column.fill(Qt::white);
    {
        QPainter p(&column);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient mask(QPointF(0, 0), QPointF(0, height));
        for (const auto& [at, coverage] : stops)
            mask.setColorAt(at, onboarding::white(coverage));
        p.fillRect(column.rect(), mask);
    }
    std::vector<std::uint8_t> byRow(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        byRow[std::size_t(y)] = std::uint8_t(qAlpha(column.pixel(0, y)));
    return byRow;
}

// Keeps the flagged rows of `layer` where the mask's coverage allows them. Rows not flagged
// are transparent in the layer already.
void maskDrawnRows(QImage& layer, const RowFlags& drawn, const std::vector<std::uint8_t>& coverage)
{
    forEachRun(drawn, [&](int top, int rows) {
        for (int y = top; y < top + rows; ++y) {
            const std::uint8_t a = coverage[std::size_t(y)];
            if (a != 255)
                scaleRowByCoverage(reinterpret_cast<std::uint32_t*>(layer.scanLine(y)),
                                   layer.width(), a);
        }
    });
}

void paintStars(QPainter& p, double w, double h, double t, RowFlags& drawn)
{
    for (const StarParticle& s : StarParticle::stars()) {
        const double travel = std::pow(starFract(s.phase + t * s.speed), 2.65);
        const double dx = std::cos(s.angle) * s.horizontalRange;
        const double dy = std::sin(s.angle) * s.verticalRange;
        const double x = 0.52 * w + travel * w * dx;
        const double y = 0.48 * h + travel * h * dy;
        if (x < -8 || x > w + 8 || y < -8 || y > 0.92 * h)
            continue;
        const double twinkle =
            0.86 + 0.14 * (std::sin(t * s.twinkleSpeed + s.twinklePhase) + 1) / 2;
        const double side = s.baseSize + travel * s.sizeGrowth;
        const double half = side / 2;
        const double trail = std::max(travel * s.trailLength, 0.0);
        const double tx = dx * trail, ty = dy * trail;
        if (trail > 0.6) {
            const QRect streak = QRectF(x - half - 0.55 * tx, y - half - 0.55 * ty,
                                        side + std::abs(tx), side + std::abs(ty))
                                     .toAlignedRect();
            flagRows(drawn, streak.top(), streak.bottom());
            QLinearGradient g(QPointF(x - tx, y - ty), QPointF(x, y));
            g.setColorAt(0, withOpacity(s.color, twinkle * s.opacity * 0.06));
            g.setColorAt(1, withOpacity(s.color, twinkle * s.opacity * 0.18));
            p.fillRect(streak, g);
        }
        const QRect square = QRectF(x - half, y - half, side, side).toAlignedRect();
        flagRows(drawn, square.top(), square.bottom());
        p.fillRect(square, withOpacity(s.color, twinkle * s.opacity));
    }
}

// The grid's radial lines, which depend on the size and the pointer only.
void paintRadialLines(QPainter& p, double w, double h, QPointF pointer)
{
    p.setRenderHint(QPainter::Antialiasing);
    std::vector<GridLine> lines = perspectiveGridLines(0, w, h, pointer);
    lines.erase(lines.begin(), lines.begin() + kGridRows);
    // Clipped to bands of rows: a line's spans over many rows at once are handed out to the
    // raster engine's thread pool, whose hand-offs cost more than the line.
    const int first = std::max(0, int(std::floor(gridHorizon(h, pointer))) - 2);
    for (int top = first; top < int(std::ceil(h)); top += kMaskBand) {
        p.setClipRect(QRect(0, top, int(std::ceil(w)), kMaskBand));
        for (const GridLine& line : lines) {
            const double reach = line.width + 1;
            if (std::max(line.from.y(), line.to.y()) + reach < top ||
                std::min(line.from.y(), line.to.y()) - reach > top + kMaskBand)
                continue;
            p.setPen(QPen(onboarding::white(line.opacity), line.width));
            p.drawLine(line.from, line.to);
        }
    }
}

// The grid's horizontal lines in a canvas one pixel wide: each spans the width and is the
// same along its row, so a column holds every row's colour.
void paintHorizontalLines(QPainter& p, double h, double t, QPointF pointer)
{
    p.setRenderHint(QPainter::Antialiasing);
    const std::vector<GridLine> lines = perspectiveGridLines(t, 1, h, pointer);
    for (int i = 0; i < kGridRows; ++i) {
        p.setPen(
            QPen(onboarding::white(lines[std::size_t(i)].opacity), lines[std::size_t(i)].width));
        p.drawLine(lines[std::size_t(i)].from, lines[std::size_t(i)].to);
    }
}

void paintScanLines(QPainter& p, double w, double h, double t)
{
    for (const ScanLine& line : signInScanLines(t, h))
        p.fillRect(QRectF(0, line.y, w, 1), onboarding::white(line.opacity));
    const double bandY = signInBandTop(t, h);
    QLinearGradient band(QPointF(0, bandY), QPointF(0, bandY + 58));
    band.setColorAt(0, onboarding::white(0));
    band.setColorAt(0.24, onboarding::white(0.02));
    band.setColorAt(0.5, rgba(0.6, 0.86, 1.0, 0.08));
    band.setColorAt(0.76, onboarding::white(0.02));
    band.setColorAt(1, onboarding::white(0));
    p.fillRect(QRectF(0, bandY, w, 58), band);
}

} // namespace

void SignInAtmosphere::resize(QSize pixels)
{
    m_size = pixels;
    m_group = blankLayer(pixels);
    m_glowGroup = QImage();
    m_stars.image = blankLayer(pixels);
    m_stars.drawnRows.assign(std::size_t(pixels.height()), 0);
    m_radialLines = QImage();
    m_gridColumn = QImage(1, pixels.height(), QImage::Format_ARGB32_Premultiplied);
    m_gridRow = QImage(pixels.width(), 1, QImage::Format_ARGB32_Premultiplied);
    m_scanLineColumn = QImage(1, pixels.height(), QImage::Format_ARGB32_Premultiplied);
    m_scanLineRow = QImage(pixels.width(), 1, QImage::Format_ARGB32_Premultiplied);
    m_starCoverage = maskCoverage(pixels.height(), {{0, 0.26}, {0.12, 1}, {0.82, 1}, {1, 0}});
    m_gridCoverage =
        maskCoverage(pixels.height(), {{0, 0}, {0.46, 0}, {0.6, 0.18}, {0.76, 1}, {1, 1}});
    m_scanLineCoverage = maskCoverage(pixels.height(), {{0, 0.2}, {0.08, 1}, {0.92, 1}, {1, 0.2}});
}

void SignInAtmosphere::clearDrawnRows(Layer& layer)
{
    forEachRun(layer.drawnRows, [&](int top, int rows) {
        std::memset(layer.image.scanLine(top), 0, std::size_t(layer.image.bytesPerLine()) * rows);
    });
    std::fill(layer.drawnRows.begin(), layer.drawnRows.end(), 0);
}

void SignInAtmosphere::updateGlows(QSize pixels, double t, QPointF pointer)
{
    const double w = pixels.width(), h = pixels.height();
    const double px = pointer.x(), py = pointer.y();
    const auto wholePixels = [](QPointF c) {
        return QPointF(std::round(c.x()), std::round(c.y()));
    };
    const QPointF a =
        wholePixels({std::clamp(0.52 + 0.08 * px + 0.015 * std::sin(0.12 * t), 0.18, 0.82) * w,
                     std::clamp(0.76 + 0.04 * py + 0.01 * std::cos(0.09 * t), 0.55, 0.92) * h});
    const QPointF b = wholePixels(
        {std::clamp(0.35 - 0.05 * px, 0.1, 0.6) * w, std::clamp(0.22 - 0.04 * py, 0.08, 0.42) * h});
    if (!m_glowGroup.isNull() && a == m_glowA && b == m_glowB)
        return;
    m_glowA = a;
    m_glowB = b;
    QImage glows = blankLayer(pixels);
    QPainter p(&glows);
    QRadialGradient glowA(a, 260, a, 10);
    glowA.setColorAt(0, onboarding::white(0.18));
    glowA.setColorAt(0.5, rgba(0.48, 0.79, 1.0, 0.16));
    glowA.setColorAt(1, rgba(0.48, 0.79, 1.0, 0));
    p.fillRect(glows.rect(), glowA);
    QRadialGradient glowB(b, 220);
    glowB.setColorAt(0, rgba(0.91, 0.44, 0.72, 0.18));
    glowB.setColorAt(1, rgba(0.91, 0.44, 0.72, 0));
    p.fillRect(glows.rect(), glowB);
    p.end();
    m_glowGroup = blankLayer(pixels);
    blendImage(m_glowGroup, glows, ImageBlendMode::Overlay, 0.62);
    m_stillStale = true;
}

const QImage& SignInAtmosphere::group(QSize pixels, double t, QPointF pointer)
{
    prepare(pixels, t, pointer);
    if (m_size.isEmpty()) {
        m_group = QImage();
        return m_group;
    }
    groupRows(0, m_size.height(), m_group);
    return m_group;
}

void SignInAtmosphere::prepare(QSize pixels, double t, QPointF pointer)
{
    if (pixels.isEmpty()) {
        m_size = QSize();
        return;
    }
    if (pixels != m_size)
        resize(pixels);
    const double w = pixels.width(), h = pixels.height();
    updateGlows(pixels, t, pointer);
    clearDrawnRows(m_stars);
    {
        QPainter p(&m_stars.image);
        paintStars(p, w, h, t, m_stars.drawnRows);
    }
    maskDrawnRows(m_stars.image, m_stars.drawnRows, m_starCoverage);
    updateRadialLines(pointer);
    m_gridColumn.fill(Qt::transparent);
    {
        QPainter p(&m_gridColumn);
        paintHorizontalLines(p, h, t, pointer);
    }
    m_gridTop = std::max(0, int(std::floor(gridHorizon(h, pointer))) - 2);
    updateStill();
    // Every stroke of the scan lines spans the width and is the same along its row, so one
    // column of them, masked, gives each row's colour.
    m_scanLineColumn.fill(Qt::transparent);
    {
        QPainter p(&m_scanLineColumn);
        paintScanLines(p, 1, h, t);
    }
    m_scanLineColours.resize(std::size_t(pixels.height()));
    for (int y = 0; y < pixels.height(); ++y)
        m_scanLineColours[std::size_t(y)] =
            byteMul(reinterpret_cast<const std::uint32_t*>(m_scanLineColumn.constScanLine(y))[0],
                    m_scanLineCoverage[std::size_t(y)]);
}

void SignInAtmosphere::updateStill()
{
    if (!m_stillStale)
        return;
    m_stillStale = false;
    ++m_stillGeneration;
    m_still = m_glowGroup.copy();
    const int height = m_size.height();
    if (m_gridTop < height) {
        QImage into = rowsOf(m_still, m_gridTop, height - m_gridTop);
        blendImage(into, rowsOf(std::as_const(m_maskedRadialLines), m_gridTop, height - m_gridTop),
                   ImageBlendMode::Overlay, 0.94);
    }
}

bool SignInAtmosphere::rowHasStroke(int y) const
{
    return m_stars.drawnRows[std::size_t(y)] ||
           (y >= m_gridTop &&
            reinterpret_cast<const std::uint32_t*>(m_gridColumn.constScanLine(y))[0] != 0);
}

void SignInAtmosphere::groupRows(int top, int rows, QImage& out)
{
    // Each layer is blended into the group over whole rows with the raster engine's arithmetic:
    // the engine blends Screen and Overlay a pixel at a time. A row no star or horizontal grid
    // line crosses starts as still(); the others start as the glows, and the stars and the grid
    // are blended into them. Rows no star drew are transparent in the stars' picture, and a
    // transparent pixel blended with either mode leaves the group's pixel as it is.
    const std::size_t rowBytes = std::size_t(m_size.width()) * 4;
    for (int y = top; y < top + rows;) {
        const bool stroked = rowHasStroke(y);
        const int first = y;
        while (y < top + rows && rowHasStroke(y) == stroked)
            ++y;
        const QImage& start = stroked ? m_glowGroup : m_still;
        for (int row = first; row < y; ++row)
            std::memcpy(out.scanLine(row - top), start.constScanLine(row), rowBytes);
        if (!stroked)
            continue;
        QImage into = rowsOf(out, first - top, y - first);
        blendImage(into, rowsOf(std::as_const(m_stars.image), first, y - first),
                   ImageBlendMode::Screen, 0.9);
        blendGrid(out, top, first, y - first);
    }
    blendScanLines(out, top, rows);
}

void SignInAtmosphere::updateRadialLines(QPointF pointer)
{
    if (!m_radialLines.isNull() && pointer == m_radialPointer)
        return;
    m_radialPointer = pointer;
    m_stillStale = true;
    m_radialLines = blankLayer(m_size);
    {
        QPainter p(&m_radialLines);
        paintRadialLines(p, m_size.width(), m_size.height(), pointer);
    }
    m_maskedRadialLines = m_radialLines.copy();
    for (int y = 0; y < m_size.height(); ++y)
        scaleRowByCoverage(reinterpret_cast<std::uint32_t*>(m_maskedRadialLines.scanLine(y)),
                           m_size.width(), m_gridCoverage[std::size_t(y)]);
}

void SignInAtmosphere::blendGrid(QImage& out, int outTop, int top, int rows)
{
    // The grid is its radial lines (kept for the pointer) under the horizontal lines' rows:
    // rows no horizontal line crosses blend the kept masked picture as it is; a row one
    // crosses is the radial row over the line's colour, masked, as the layer is drawn whole.
    const int width = m_size.width();
    const auto lineAt = [&](int y) {
        return reinterpret_cast<const std::uint32_t*>(m_gridColumn.constScanLine(y))[0];
    };
    const int end = top + rows;
    for (int y = std::max(top, m_gridTop); y < end;) {
        const int first = y;
        if (lineAt(y) == 0) {
            while (y < end && lineAt(y) == 0)
                ++y;
            QImage into = rowsOf(out, first - outTop, y - first);
            blendImage(into, rowsOf(std::as_const(m_maskedRadialLines), first, y - first),
                       ImageBlendMode::Overlay, 0.94);
        } else {
            overColourByCoverage(
                reinterpret_cast<std::uint32_t*>(m_gridRow.scanLine(0)),
                reinterpret_cast<const std::uint32_t*>(m_radialLines.constScanLine(y)), width,
                lineAt(y), m_gridCoverage[std::size_t(y)]);
            QImage into = rowsOf(out, y - outTop, 1);
            blendImage(into, m_gridRow, ImageBlendMode::Overlay, 0.94);
            ++y;
        }
    }
}

void SignInAtmosphere::blendScanLines(QImage& out, int top, int rows)
{
    // A row is blended as its scan line's one colour.
    for (int y = top; y < top + rows; ++y) {
        const std::uint32_t colour = m_scanLineColours[std::size_t(y)];
        if (colour == 0)
            continue;
        m_scanLineRow.fill(colour);
        QImage into = rowsOf(out, y - top, 1);
        blendImage(into, m_scanLineRow, ImageBlendMode::Overlay, 0.58);
    }
}

void SignInAtmosphere::paint(QPainter& painter, QSizeF size, double t, QPointF pointer)
{
    if (!(size.width() > 0) || !(size.height() > 0))
        return;
    const QImage& picture =
        group(QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))), t, pointer);
    drawImageInBands(painter, picture);
}

} // namespace frambolt
