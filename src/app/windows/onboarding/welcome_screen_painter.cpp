#include "app/windows/onboarding/welcome_screen_painter.h"

#include "app/windows/onboarding/banded_image_draw.h"
#include "app/flows/onboarding/canvas_geometry.h"
#include "app/windows/onboarding/onboarding_colors.h"
#include "app/flows/onboarding/onboarding_tables.h"
#include "render/effects/image_blend.h"
#include "render/effects/image_enlarge.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <array>
#include <cmath>
#include <vector>
#include <functional>
#include <numbers>

namespace frambolt {

namespace {

using onboarding::rgba;

// The group layers are smooth gradients: drawing them at an eighth of the resolution and
// scaling up looks the same and costs a sixty-fourth.
constexpr double kGroupScale = 0.125;

// One aurora band at full intensity: a vertical gradient `width` wide. A band's intensity
// scales every stop's alpha alike, so a band of intensity k is this strip drawn at opacity k.
// Filling 28 gradients of changing stops each frame rebuilt 28 colour tables; the strip is
// made once per size.
QImage auroraBand(int width, int height)
{
    QImage band(QSize(std::max(width, 1), std::max(height, 1)),
                QImage::Format_ARGB32_Premultiplied);
    band.fill(Qt::transparent);
    QPainter p(&band);
    QLinearGradient g(QPointF(0, 0), QPointF(0, height));
    g.setColorAt(0, rgba(0.02, 0.06, 0.18, 0));
    g.setColorAt(0.36, rgba(0.05, 0.18, 0.42, 0.18));
    g.setColorAt(0.72, rgba(0, 0.66, 0.98, 0.42));
    g.setColorAt(1.0, rgba(0.82, 0.96, 1.0, 0.74));
    p.fillRect(band.rect(), g);
    return band;
}

void paintAurora(QPainter& p, double w, double h, double t)
{
    const double bandWidth = (w / 28) * 3.1;
    const int stripWidth = int(std::lround(bandWidth));
    // Sub-pixel placement: at the group's scale a whole pixel is a visible step on screen.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int stripHeight = int(std::ceil(h));
    thread_local QImage strip;
    if (strip.width() != std::max(stripWidth, 1) || strip.height() != std::max(stripHeight, 1))
        strip = auroraBand(stripWidth, stripHeight);
    for (int i = 0; i < 28; ++i) {
        const double f = i / 28.0;
        const double x = w * f + 0.05 * w * std::sin(2 * t + i);
        const double intensity = (0.5 + 0.5 * f) * (0.4 + 0.6 * std::sin(std::numbers::pi * f)) *
                                 0.5 * (1 + std::sin(3 * t + 0.4 * i));
        p.setOpacity(intensity);
        p.drawImage(QPointF(x - bandWidth / 2, 0), strip);
    }
    p.setOpacity(1);
}

} // namespace

namespace {

// The sheen and the two glows of the atmosphere group, at the group's pixel size. They do not
// move: made once per size, each a gradient on a clear picture, which blends over the group
// as the gradient's own fill would (the same pixels through the same blend), without working
// out a radial gradient's distances for every pixel of every frame.
struct AtmosphereGlows {
    QSize pixels;
    QImage sheen, glowA, glowB;
};

QImage gradientPicture(QSize pixels, const QGradient& gradient)
{
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.fillRect(QRectF(0, 0, pixels.width(), pixels.height()), gradient);
    return picture;
}

const AtmosphereGlows& atmosphereGlows(QSize pixels)
{
    thread_local AtmosphereGlows glows;
    if (glows.pixels == pixels && !glows.sheen.isNull())
        return glows;
    const double w = pixels.width(), h = pixels.height(), k = kGroupScale;
    QLinearGradient sheen(QPointF(0, 0), QPointF(w, h));
    sheen.setColorAt(0, onboarding::white(0.06));
    sheen.setColorAt(0.5, onboarding::white(0));
    sheen.setColorAt(1, rgba(0.4, 0.82, 1.0, 0.08));
    QRadialGradient glowA(QPointF(0.82 * w, 1.0 * h), 540 * k);
    glowA.setColorAt(0, rgba(0, 0.76, 1.0, 0.22));
    glowA.setColorAt(1, rgba(0, 0.76, 1.0, 0));
    QRadialGradient glowB(QPointF(0.25 * w, 0.16 * h), 360 * k);
    glowB.setColorAt(0, rgba(0.18, 0.42, 0.8, 0.18));
    glowB.setColorAt(1, rgba(0.18, 0.42, 0.8, 0));
    glows = {pixels, gradientPicture(pixels, sheen), gradientPicture(pixels, glowA),
             gradientPicture(pixels, glowB)};
    return glows;
}

// The atmosphere group at an eighth of the size, painted in the group's own pixels (lengths
// scaled, no painter transform and no antialiasing: plain spans, the cheap raster paths);
// `stills` paints more layers over it before it is scaled up.
QImage atmosphereGroup(QSizeF size, double t, QColor backgroundTint,
                       const std::function<void(QPainter&)>& stills)
{
    const QSize pixels(int(std::ceil(size.width() * kGroupScale)),
                       int(std::ceil(size.height() * kGroupScale)));
    const double w = pixels.width(), h = pixels.height();
    QImage group(pixels, QImage::Format_ARGB32_Premultiplied);
    QColor tint = backgroundTint;
    tint.setAlphaF(0.34f);
    group.fill(tint);
    thread_local QImage aurora;
    if (aurora.size() != pixels)
        aurora = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    aurora.fill(Qt::transparent);
    {
        QPainter a(&aurora);
        paintAurora(a, w, h, t);
    }
    // The raster engine blends Screen and Overlay a pixel at a time, which cost more than
    // the rest of the group; the same arithmetic over whole rows leaves the same pixels.
    blendImage(group, aurora, ImageBlendMode::Screen, 0.92);
    const AtmosphereGlows& glows = atmosphereGlows(pixels);
    blendImage(group, glows.sheen, ImageBlendMode::Overlay);
    blendImage(group, glows.glowA, ImageBlendMode::Screen);
    blendImage(group, glows.glowB, ImageBlendMode::Overlay);
    if (stills) {
        QPainter g(&group);
        stills(g);
    }
    return group;
}

QSize fullPixels(QSizeF size)
{
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void drawScaledUp(QPainter& painter, QSizeF size, const QImage& group)
{
    // Enlarged by our own bilinear pass: the raster engine's smooth scaling mixes every
    // target row's columns anew, which cost more than the rest of the frame together. Each
    // band is blended as soon as it is made, while it is still in the cache.
    BilinearEnlarger enlarger(group, fullPixels(size));
    drawBandsAsMade(painter, enlarger.size(), [&](int top, int rows, QImage& band) {
        enlarger.enlargeRows(top, rows, band);
    });
}

} // namespace

void paintWelcomeAtmosphere(QPainter& painter, QSizeF size, double t, QColor backgroundTint)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    drawScaledUp(painter, size, atmosphereGroup(size, t, backgroundTint, {}));
}

QImage renderWelcomeStillGroup(QSize size)
{
    const double w = std::max(size.width(), 1), h = std::max(size.height(), 1);
    QImage still(QSize(int(std::ceil(w * kGroupScale)), int(std::ceil(h * kGroupScale))),
                 QImage::Format_ARGB32_Premultiplied);
    still.fill(Qt::transparent);
    QPainter g(&still);
    g.scale(kGroupScale, kGroupScale);
    paintWelcomeHaze(g, QSizeF(w, h));
    paintWelcomeTopLight(g, QSizeF(w, h));
    paintWelcomeVignette(g, QSizeF(w, h));
    return still;
}

namespace {

// The still layers lie over the group with the normal blend, so they join it before it is
// scaled up: one full-size pass instead of three.
QImage lightFieldGroup(QSizeF size, double t, QColor backgroundTint, const QImage& stillGroup)
{
    return atmosphereGroup(size, t, backgroundTint,
                           [&](QPainter& g) { g.drawImage(0, 0, stillGroup); });
}

} // namespace

QImage renderWelcomeLightFieldGroup(QSize size, double t, QColor backgroundTint,
                                    const QImage& stillGroup)
{
    if (size.isEmpty())
        return {};
    return lightFieldGroup(QSizeF(size), t, backgroundTint, stillGroup);
}

void paintWelcomeLightFieldGroup(QPainter& painter, QSize size, const QImage& group)
{
    if (size.isEmpty() || group.isNull())
        return;
    drawScaledUp(painter, QSizeF(size), group);
}

void paintWelcomeLightField(QPainter& painter, QSizeF size, double t, QColor backgroundTint,
                            const QImage& stillGroup)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    drawScaledUp(painter, size, lightFieldGroup(size, t, backgroundTint, stillGroup));
}

void paintWelcomeHaze(QPainter& painter, QSizeF size)
{
    const double w = size.width(), h = size.height();
    const QRectF area(0, 0, w, h);
    painter.save();
    // The translucent dark material stands in for a live blur, which X11 does not offer.
    painter.fillRect(area, rgba(0.06, 0.06, 0.08, 0.54 * 0.6));
    QLinearGradient diagonal(QPointF(0, 0), QPointF(w, h));
    diagonal.setColorAt(0, onboarding::white(0.18));
    diagonal.setColorAt(0.5, onboarding::white(0.06));
    diagonal.setColorAt(1, rgba(0.98, 0.73, 0.6, 0.18));
    painter.fillRect(area, diagonal);
    QRadialGradient glow(QPointF(0.74 * w, 0.33 * h), 520, QPointF(0.74 * w, 0.33 * h), 40);
    glow.setColorAt(0, rgba(1.0, 0.84, 0.67, 0.3));
    glow.setColorAt(1, rgba(1.0, 0.84, 0.67, 0));
    painter.fillRect(area, glow);
    painter.restore();
}

namespace {

// Solid rectangles grouped by their colour's 8-bit alpha (what the raster engine blends with
// anyway), each group filled in one call: a frame's few hundred 1-point rectangles cost one
// call per distinct alpha instead of one each. Rectangles snap to pixels as a non-antialiased
// fill of the same QRectF would.
class AlphaBatches {
public:
    void add(const QRectF& r, double opacity)
    {
        const int alpha = std::clamp(int(std::lround(opacity * 255)), 0, 255);
        if (alpha == 0)
            return;
        const int x1 = int(std::lround(r.left())), y1 = int(std::lround(r.top()));
        const int x2 = int(std::lround(r.right())), y2 = int(std::lround(r.bottom()));
        if (x2 > x1 && y2 > y1)
            m_rects[std::size_t(alpha)].push_back(QRect(x1, y1, x2 - x1, y2 - y1));
    }
    // Fills every group in `rgb` with its alpha.
    void fill(QPainter& painter, QColor rgb)
    {
        painter.setPen(Qt::NoPen);
        for (std::size_t alpha = 1; alpha < m_rects.size(); ++alpha) {
            auto& rects = m_rects[alpha];
            if (rects.empty())
                continue;
            rgb.setAlpha(int(alpha));
            painter.setBrush(rgb);
            painter.drawRects(rects.data(), int(rects.size()));
            rects.clear();
        }
    }

private:
    std::array<std::vector<QRect>, 256> m_rects;
};

} // namespace

void paintWelcomeArtifacts(QPainter& painter, QSizeF size, double e)
{
    const double w = size.width(), h = size.height();
    if (w <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    thread_local AlphaBatches batches;

    // Scanlines: 1-point black rows, filled as spans (a stroked line of the same look goes
    // through the path stroker and costs a hundredfold).
    for (const ScanLine& line : welcomeScanLines(e, h))
        batches.add(QRectF(0, line.y, w, 1), line.opacity);
    batches.fill(painter, Qt::black);
    const double bandTop = welcomeLightBandTop(e, h);
    QLinearGradient band(QPointF(0, bandTop), QPointF(0, bandTop + 36));
    band.setColorAt(0, onboarding::white(0));
    band.setColorAt(0.5, onboarding::white(0.045));
    band.setColorAt(1, onboarding::white(0));
    painter.fillRect(QRectF(0, bandTop, w, 36), band);

    // Noise specks blended with overlay at 0.58.
    painter.setCompositionMode(QPainter::CompositionMode_Overlay);
    painter.setOpacity(0.58);
    for (const PermissionNoiseSample& s : PermissionNoiseSample::samples()) {
        const double v = noiseSpeckFraction(e, s.y, s.speed);
        const double opacity = s.opacity * noiseSpeckFlicker(e, s.flickerSpeed, s.phase);
        batches.add(QRectF(w * s.x, h * v, s.size, s.size), opacity);
    }
    batches.fill(painter, Qt::white);
    painter.setOpacity(1);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    painter.restore();
}

void paintWelcomeScreenBase(QPainter& painter, QSize size)
{
    if (size.isEmpty())
        return;
    // A solid fill reads no source picture; in bands, so that the raster engine keeps the
    // spans on the painting thread.
    const QColor base = rgba(0, 0, 0, 0.14);
    constexpr int kBand = 88;
    for (int top = 0; top < size.height(); top += kBand)
        painter.fillRect(QRect(0, top, size.width(), std::min(kBand, size.height() - top)), base);
}

void paintWelcomeOutline(QPainter& painter, QSizeF size)
{
    // A stroked rounded rectangle of this size goes through the path stroker and costs as
    // much as the rest of the frame; the edges are plain pictures and only the corners'
    // short arcs are stroked. The side edges are 1-pixel columns drawn as images: a filled
    // column is one span per row, which the raster engine hands out to its thread pool.
    constexpr double r = 10;
    const double w = size.width(), h = size.height();
    if (w < 2 * r + 1 || h < 2 * r + 1)
        return;
    const QColor line = onboarding::white(0.1);
    thread_local QImage column;
    const int columnHeight = int(std::lround(h - 2 * r));
    if (column.height() != columnHeight) {
        column = QImage(1, columnHeight, QImage::Format_ARGB32_Premultiplied);
        column.fill(line);
    }
    painter.save();
    painter.fillRect(QRectF(r, 0, w - 2 * r, 1), line);
    painter.fillRect(QRectF(r, h - 1, w - 2 * r, 1), line);
    painter.drawImage(QPointF(0, r), column);
    painter.drawImage(QPointF(std::round(w - 1), r), column);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(line, 1));
    const double d = 2 * r;
    painter.drawArc(QRectF(0.5, 0.5, d, d), 90 * 16, 90 * 16);
    painter.drawArc(QRectF(w - 0.5 - d, 0.5, d, d), 0, 90 * 16);
    painter.drawArc(QRectF(0.5, h - 0.5 - d, d, d), 180 * 16, 90 * 16);
    painter.drawArc(QRectF(w - 0.5 - d, h - 0.5 - d, d, d), 270 * 16, 90 * 16);
    painter.restore();
}

void paintWelcomeTopLight(QPainter& painter, QSizeF size)
{
    QLinearGradient top(QPointF(0, 0), QPointF(0, size.height() / 2));
    top.setColorAt(0, onboarding::white(0.12));
    top.setColorAt(1, onboarding::white(0));
    painter.fillRect(QRectF(QPointF(0, 0), size), top);
}

void paintWelcomeVignette(QPainter& painter, QSizeF size)
{
    const QPointF centre(size.width() / 2, size.height() / 2);
    QRadialGradient vignette(centre, 620, centre, 120);
    vignette.setColorAt(0, rgba(0, 0, 0, 0));
    vignette.setColorAt(1, rgba(0, 0, 0, 0.18));
    painter.fillRect(QRectF(QPointF(0, 0), size), vignette);
}

} // namespace frambolt
