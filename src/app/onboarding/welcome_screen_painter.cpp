/*
 * Draws the welcome screen's layers with gradients and small rectangles, keeping no state between
 * calls. The moving atmosphere is composited in a quarter-size image and scaled up in one draw,
 * while the haze, artifacts, top light and vignette go straight onto the given painter. The still
 * ones can also be rendered into two images, so that a caller can draw the moving artifacts
 * between them without repainting the gradients.
 */
#include "app/onboarding/welcome_screen_painter.h"

#include "app/onboarding/canvas_geometry.h"
#include "app/onboarding/onboarding_colors.h"
#include "app/onboarding/onboarding_tables.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace frambolt {

namespace {

using onboarding::rgba;
using onboarding::white;

// The group layers are smooth gradients: drawing them at a quarter of the resolution and
// scaling up looks the same and costs a sixteenth.
constexpr double kGroupScale = 0.25;

void paintAurora(QPainter& p, double w, double h, double t)
{
    // Each band is 3.1 slots wide, so neighbours overlap and no gaps open as they sway: at a width
    // of 1120 a slot is 40 points and a band 124.
    const double band = (w / 28) * 3.1;
    for (int i = 0; i < 28; ++i) {
        const double f = i / 28.0;
        const double x = w * f + 0.05 * w * std::sin(2 * t + i);
        // The first factor brightens towards the right, the second favours the middle, and the
        // last pulses between 0 and 1. Band 14 (f = 0.5) peaks at 0.75 * 1.0 = 0.75, band 0 at 0.5
        // * 0.4 = 0.2. The product stays between 0 and 0.8, which keeps the alphas below in range.
        const double intensity = (0.5 + 0.5 * f) * (0.4 + 0.6 * std::sin(std::numbers::pi * f)) *
                                 0.5 * (1 + std::sin(3 * t + 0.4 * i));
        QLinearGradient g(QPointF(x, 0), QPointF(x, h));
        g.setColorAt(0, rgba(0.02, 0.06, 0.18, 0));
        g.setColorAt(0.36, rgba(0.05, 0.18, 0.42, 0.18 * intensity));
        g.setColorAt(0.72, rgba(0, 0.66, 0.98, 0.42 * intensity));
        g.setColorAt(1.0, rgba(0.82, 0.96, 1.0, 0.74 * intensity));
        p.fillRect(QRectF(x - band / 2, 0, band, h), g);
    }
}

} // namespace

void paintWelcomeAtmosphere(QPainter& painter, QSizeF size, double t, QColor backgroundTint)
{
    const double w = size.width(), h = size.height();
    if (w <= 0 || h <= 0)
        return;
    // Rounding up leaves at least one pixel for any positive size; a width of 1001 gives 251.
    QImage group(QSize(int(std::ceil(w * kGroupScale)), int(std::ceil(h * kGroupScale))),
                 QImage::Format_ARGB32_Premultiplied);
    group.fill(Qt::transparent);
    {
        QPainter g(&group);
        // With this scale the code below works in full canvas coordinates, although the image is a
        // quarter of the size.
        g.scale(kGroupScale, kGroupScale);
        g.setRenderHint(QPainter::Antialiasing);
        QColor tint = backgroundTint;
        // Replaces whatever alpha the caller's tint carried.
        tint.setAlphaF(0.34f);
        g.fillRect(QRectF(0, 0, w, h), tint);

        // The bands first mix with each other by plain source-over on an image of their own; the
        // finished aurora is then screened onto the tint once, at a single opacity.
        QImage aurora(group.size(), QImage::Format_ARGB32_Premultiplied);
        aurora.fill(Qt::transparent);
        {
            QPainter a(&aurora);
            a.scale(kGroupScale, kGroupScale);
            paintAurora(a, w, h, t);
        }
        g.save();
        // The aurora is already at the group's resolution. Under the quarter scale it would shrink
        // a second time and fill only a corner. The restore below brings back the scale, the full
        // opacity and the normal mode.
        g.resetTransform();
        g.setCompositionMode(QPainter::CompositionMode_Screen);
        g.setOpacity(0.92);
        g.drawImage(0, 0, aurora);
        g.restore();

        QLinearGradient sheen(QPointF(0, 0), QPointF(w, h));
        sheen.setColorAt(0, white(0.06));
        sheen.setColorAt(0.5, white(0));
        sheen.setColorAt(1, rgba(0.4, 0.82, 1.0, 0.08));
        // The fills from here on blend with the tint and aurora already in the group, so changing
        // their order or mode changes the colours.
        g.setCompositionMode(QPainter::CompositionMode_Overlay);
        g.fillRect(QRectF(0, 0, w, h), sheen);

        // Both glow radii are fixed in points, while the centres move with the canvas, so a larger
        // window shows relatively smaller glows.
        QRadialGradient glowA(QPointF(0.82 * w, 1.0 * h), 540);
        glowA.setColorAt(0, rgba(0, 0.76, 1.0, 0.22));
        glowA.setColorAt(1, rgba(0, 0.76, 1.0, 0));
        g.setCompositionMode(QPainter::CompositionMode_Screen);
        g.fillRect(QRectF(0, 0, w, h), glowA);

        QRadialGradient glowB(QPointF(0.25 * w, 0.16 * h), 360);
        glowB.setColorAt(0, rgba(0.18, 0.42, 0.8, 0.18));
        glowB.setColorAt(1, rgba(0.18, 0.42, 0.8, 0));
        g.setCompositionMode(QPainter::CompositionMode_Overlay);
        g.fillRect(QRectF(0, 0, w, h), glowB);
    }
    painter.save();
    // The group is enlarged fourfold; without smoothing, its pixels would show as blocks.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, w, h), group);
    painter.restore();
}

void paintWelcomeHaze(QPainter& painter, QSizeF size)
{
    const double w = size.width(), h = size.height();
    const QRectF area(0, 0, w, h);
    painter.save();
    // The translucent dark material stands in for a live blur, which X11 does not offer.
    painter.fillRect(area, rgba(0.06, 0.06, 0.08, 0.54 * 0.6));
    QLinearGradient diagonal(QPointF(0, 0), QPointF(w, h));
    diagonal.setColorAt(0, white(0.18));
    diagonal.setColorAt(0.5, white(0.06));
    diagonal.setColorAt(1, rgba(0.98, 0.73, 0.6, 0.18));
    painter.fillRect(area, diagonal);
    // Full strength within 40 points of the centre, fading to nothing at 520; halfway, at 280
    // points, the alpha is 0.15.
    QRadialGradient glow(QPointF(0.74 * w, 0.33 * h), 520, QPointF(0.74 * w, 0.33 * h), 40);
    glow.setColorAt(0, rgba(1.0, 0.84, 0.67, 0.3));
    glow.setColorAt(1, rgba(1.0, 0.84, 0.67, 0));
    painter.fillRect(area, glow);
    painter.restore();
}

void paintWelcomeArtifacts(QPainter& painter, QSizeF size, double e)
{
    const double w = size.width(), h = size.height();
    if (w <= 0)
        return;
    const QRectF area(0, 0, w, std::max(h, 0.0));
    painter.save();

    // Scanlines: 1-point black rows. A filled rectangle takes the raster engine's span fill;
    // a stroked line of the same look goes through the path stroker and costs a hundredfold.
    for (const ScanLine& line : welcomeScanLines(e, h))
        painter.fillRect(QRectF(0, line.y, w, 1), rgba(0, 0, 0, line.opacity));
    // The band is 36 points high and peaks at its middle, 18 points down, with both edges at zero.
    const double bandTop = welcomeLightBandTop(e, h);
    QLinearGradient band(QPointF(0, bandTop), QPointF(0, bandTop + 36));
    band.setColorAt(0, white(0));
    band.setColorAt(0.5, white(0.045));
    band.setColorAt(1, white(0));
    painter.fillRect(QRectF(0, bandTop, w, 36), band);

    // Noise specks blended with overlay at 0.58.
    painter.setCompositionMode(QPainter::CompositionMode_Overlay);
    // This multiplies with each speck's own alpha: a speck of 0.5 is laid on at 0.29. Overlay
    // works on what is beneath, so the specks come after the scanlines and their band.
    painter.setOpacity(0.58);
    for (const PermissionNoiseSample& s : PermissionNoiseSample::samples()) {
        // Only the vertical place changes with time; x stays a fixed share of the width, and the
        // speck size is in points, not scaled with the canvas.
        const double v = noiseSpeckFraction(e, s.y, s.speed);
        const double opacity = s.opacity * noiseSpeckFlicker(e, s.flickerSpeed, s.phase);
        painter.fillRect(QRectF(w * s.x, h * v, s.size, s.size), white(opacity));
    }
    painter.setOpacity(1);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    painter.restore();
}

void paintWelcomeTopLight(QPainter& painter, QSizeF size)
{
    // The gradient ends at half the height; below that the padding continues the transparent stop,
    // so filling the whole area adds nothing there.
    QLinearGradient top(QPointF(0, 0), QPointF(0, size.height() / 2));
    top.setColorAt(0, white(0.12));
    top.setColorAt(1, white(0));
    painter.fillRect(QRectF(QPointF(0, 0), size), top);
}

void paintWelcomeVignette(QPainter& painter, QSizeF size)
{
    const QPointF centre(size.width() / 2, size.height() / 2);
    // Clear within 120 points of the centre and darkest from 620. On a 1000 by 800 canvas the
    // corners, 640 points away, get the full 0.18, and the middle of the right edge, at 500, gets
    // about 0.14.
    QRadialGradient vignette(centre, 620, centre, 120);
    vignette.setColorAt(0, rgba(0, 0, 0, 0));
    vignette.setColorAt(1, rgba(0, 0, 0, 0.18));
    painter.fillRect(QRectF(QPointF(0, 0), size), vignette);
}

WelcomeStillLayers WelcomeStillLayers::render(QSize size)
{
    WelcomeStillLayers layers;
    // An empty size still yields a valid 1 by 1 image, on which a painter can open.
    layers.under = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    layers.under.fill(Qt::transparent);
    // QImage shares its data until one side is written; opening a painter detaches it, so both
    // start out transparent yet are drawn separately.
    layers.over = layers.under;
    QPainter under(&layers.under);
    paintWelcomeHaze(under, QSizeF(size));
    paintWelcomeTopLight(under, QSizeF(size));
    QPainter over(&layers.over);
    paintWelcomeVignette(over, QSizeF(size));
    return layers;
}

} // namespace frambolt
