/*
 * Builds the atmosphere in a transparent off-screen group and draws that group once onto the
 * caller's painter. Glows, stars, grid and scan lines are each painted on a blank layer of their
 * own, masked from top to bottom where needed, and blended into the group in that order. The order
 * matters, since Screen and Overlay depend on what the group already holds. No state is kept
 * between frames: every position follows from the time, the size and the pointer.
 */
#include "app/onboarding/sign_in_atmosphere_painter.h"

#include "app/onboarding/canvas_geometry.h"
#include "app/onboarding/onboarding_colors.h"
#include "app/onboarding/onboarding_tables.h"
#include "render/effects/image_blend.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

using onboarding::rgba;
using onboarding::withOpacity;

// Fractional part in [0, 1), also for negative input: -0.25 gives 0.75, where truncation would
// give -0.25.
double starFract(double v)
{
    return v - std::floor(v);
}

using CoverageStops = std::initializer_list<std::pair<double, double>>; // location, coverage

// Keeps `layer` where a top-to-bottom coverage gradient allows it.
void maskVertically(QImage& layer, CoverageStops stops)
{
    QPainter p(&layer);
    // DestinationIn multiplies what the layer holds by the mask's alpha, so only the coverage
    // counts and the white does not show. Any earlier painter on the layer must have ended, as an
    // image takes one painter at a time.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient mask(QPointF(0, 0), QPointF(0, layer.height()));
    for (const auto& [at, coverage] : stops)
        mask.setColorAt(at, onboarding::white(coverage));
    p.fillRect(layer.rect(), mask);
}

QImage blankLayer(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be cleared before anything is blended onto
    // it.
    image.fill(Qt::transparent);
    return image;
}

void paintStars(QPainter& p, double w, double h, double t)
{
    for (const StarParticle& s : StarParticle::stars()) {
        // The power makes a star start slowly and speed up outwards: halfway through its cycle it
        // has covered only 0.5^2.65, about 16%, of its range. When the fraction wraps to 0 the
        // star starts again near the centre.
        const double travel = std::pow(starFract(s.phase + t * s.speed), 2.65);
        const double dx = std::cos(s.angle) * s.horizontalRange;
        const double dy = std::sin(s.angle) * s.verticalRange;
        const double x = 0.52 * w + travel * w * dx;
        const double y = 0.48 * h + travel * h * dy;
        // Stars may run 8 points past the top and sides, so that they do not vanish while partly
        // visible, but stop at 92% of the height, where the mask has already faded them.
        if (x < -8 || x > w + 8 || y < -8 || y > 0.92 * h)
            continue;
        // Maps the sine from -1 … 1 to a brightness of 0.86 … 1, a faint flicker that never puts a
        // star out.
        const double twinkle =
            0.86 + 0.14 * (std::sin(t * s.twinkleSpeed + s.twinklePhase) + 1) / 2;
        const double side = s.baseSize + travel * s.sizeGrowth;
        const double half = side / 2;
        const double trail = std::max(travel * s.trailLength, 0.0);
        const double tx = dx * trail, ty = dy * trail;
        // Very short trails are skipped. Longer ones brighten from 6% of the star's strength at
        // the tail to 18% at its position.
        if (trail > 0.6) {
            const QRectF streak = QRectF(x - half - 0.55 * tx, y - half - 0.55 * ty,
                                         side + std::abs(tx), side + std::abs(ty))
                                      .toAlignedRect();
            QLinearGradient g(QPointF(x - tx, y - ty), QPointF(x, y));
            g.setColorAt(0, withOpacity(s.color, twinkle * s.opacity * 0.06));
            g.setColorAt(1, withOpacity(s.color, twinkle * s.opacity * 0.18));
            p.fillRect(streak, g);
        }
        // toAlignedRect grows the square to whole pixels, so small stars stay crisp: one spanning
        // 10.5 to 11.7 covers two pixels.
        p.fillRect(QRectF(x - half, y - half, side, side).toAlignedRect(),
                   withOpacity(s.color, twinkle * s.opacity));
    }
}

void paintGrid(QPainter& p, double w, double h, double t, QPointF pointer)
{
    p.setRenderHint(QPainter::Antialiasing);
    for (const GridLine& line : perspectiveGridLines(t, w, h, pointer)) {
        p.setPen(QPen(onboarding::white(line.opacity), line.width));
        p.drawLine(line.from, line.to);
    }
}

void paintScanLines(QPainter& p, double w, double h, double t)
{
    for (const ScanLine& line : signInScanLines(t, h))
        p.fillRect(QRectF(0, line.y, w, 1), onboarding::white(line.opacity));
    // The band is 58 points high and symmetric, with its bluish peak 29 points below its top and
    // both edges at zero, so it has no hard border.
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

void paintSignInAtmosphere(QPainter& painter, QSizeF size, double t, QPointF pointer)
{
    const double w = size.width(), h = size.height();
    if (w <= 0 || h <= 0)
        return;
    // Fractional sizes round up so the layers cover the whole pane: a width of 300.5 takes 301
    // pixels.
    const QSize pixels(int(std::ceil(w)), int(std::ceil(h)));
    // Each layer is blended into the group over whole rows with the raster engine's arithmetic:
    // the engine blends Screen and Overlay a pixel at a time, over the whole pane every frame.
    QImage group = blankLayer(pixels);

    // Glows, overlay at 0.62.
    {
        QImage glows = blankLayer(pixels);
        QPainter p(&glows);
        const double px = pointer.x(), py = pointer.y();
        // The glow drifts with the pointer and slowly with time, and the clamps keep its centre
        // inside the pane. With pointer x at 1 the centre lies at 0.60 of the width, give or take
        // 0.015.
        const QPointF a(std::clamp(0.52 + 0.08 * px + 0.015 * std::sin(0.12 * t), 0.18, 0.82) * w,
                        std::clamp(0.76 + 0.04 * py + 0.01 * std::cos(0.09 * t), 0.55, 0.92) * h);
        // The inner radius of 10 shifts the stops: the middle one falls at 10 + 0.5 * 250 = 135
        // points from the centre.
        QRadialGradient glowA(a, 260, a, 10);
        glowA.setColorAt(0, onboarding::white(0.18));
        glowA.setColorAt(0.5, rgba(0.48, 0.79, 1.0, 0.16));
        glowA.setColorAt(1, rgba(0.48, 0.79, 1.0, 0));
        p.fillRect(glows.rect(), glowA);
        const QPointF b(std::clamp(0.35 - 0.05 * px, 0.1, 0.6) * w,
                        std::clamp(0.22 - 0.04 * py, 0.08, 0.42) * h);
        QRadialGradient glowB(b, 220);
        glowB.setColorAt(0, rgba(0.91, 0.44, 0.72, 0.18));
        glowB.setColorAt(1, rgba(0.91, 0.44, 0.72, 0));
        p.fillRect(glows.rect(), glowB);
        p.end();
        blendImage(group, glows, ImageBlendMode::Overlay, 0.62);
    }
    {
        QImage stars = blankLayer(pixels);
        QPainter p(&stars);
        paintStars(p, w, h, t);
        // Ended here because maskVertically opens its own painter on the same image.
        p.end();
        maskVertically(stars, {{0, 0.26}, {0.12, 1}, {0.82, 1}, {1, 0}});
        blendImage(group, stars, ImageBlendMode::Screen, 0.9);
    }
    {
        QImage grid = blankLayer(pixels);
        QPainter p(&grid);
        paintGrid(p, w, h, t, pointer);
        p.end();
        // Hides the grid above 46% of the height and shows it fully from 76%: on a pane 1000
        // points high it appears below 460, reaches 18% at 600 and full strength at 760.
        maskVertically(grid, {{0, 0}, {0.46, 0}, {0.6, 0.18}, {0.76, 1}, {1, 1}});
        blendImage(group, grid, ImageBlendMode::Overlay, 0.94);
    }
    {
        QImage lines = blankLayer(pixels);
        QPainter p(&lines);
        paintScanLines(p, w, h, t);
        p.end();
        maskVertically(lines, {{0, 0.2}, {0.08, 1}, {0.92, 1}, {1, 0.2}});
        blendImage(group, lines, ImageBlendMode::Overlay, 0.58);
    }
    painter.drawImage(QRectF(0, 0, w, h), group);
}

} // namespace frambolt
