/*
 * Paints a fixed-size badge from back to front: a radial glow, a ring disc, then the logo that
 * OnboardingArtwork keeps cached, or a mark built from seven hexagon paths when there is none. All
 * of it is placed around the widget's centre.
 */
#include "app/windows/onboarding/logo_badge.h"

#include "app/windows/onboarding/onboarding_artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace frambolt {

namespace {

// The fallback mark: a hexagon of seven small hexagons, 34 points across.
void paintFallbackMark(QPainter& p, QPointF centre)
{
    const auto hexagon = [](QPointF c, double r) {
        QPainterPath path;
        for (int k = 0; k < 6; ++k) {
            // The extra 30° puts corners at the top and bottom and flat sides at 0°, 60° and so
            // on, which are the directions the outer hexagons lie in.
            const double a = std::numbers::pi / 3 * k + std::numbers::pi / 6;
            const QPointF v(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
            k == 0 ? path.moveTo(v) : path.lineTo(v);
        }
        path.closeSubpath();
        return path;
    };
    QPainterPath mark;
    // Hexagons of radius r touch when their centres are r·√3 ≈ 9.35 apart; adding 1.2 leaves a
    // thin gap, so step ≈ 10.55.
    const double r = 5.4, step = r * std::sqrt(3.0) + 1.2;
    mark.addPath(hexagon(centre, r));
    for (int k = 0; k < 6; ++k) {
        const double a = std::numbers::pi / 3 * k;
        mark.addPath(hexagon(centre + QPointF(step * std::cos(a), step * std::sin(a)), r));
    }
    p.fillPath(mark, QColor::fromRgbF(1, 1, 1, 0.94f));
}

} // namespace

FramboltLogoBadge::FramboltLogoBadge(QWidget* parent) : QWidget(parent)
{
    setFixedSize(88, 88);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool FramboltLogoBadge::hasLogoImage()
{
    return OnboardingArtwork::logoImage().has_value();
}

void FramboltLogoBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF c = QRectF(rect()).center();
    // The glow: a 72-point circle blurred by 14, drawn as its falloff.
    QRadialGradient glow(c, 36 + 14);
    glow.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.2f));
    // This stop falls at 0.504: the glow stays nearly even to about 25 points out, then fades to
    // nothing at 50.
    glow.setColorAt(36.0 / 50 * 0.7, QColor::fromRgbF(1, 1, 1, 0.18f));
    glow.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, 50, 50);
    p.setBrush(QColor::fromRgbF(1, 1, 1, 0.1f));
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.18f), 1));
    // Half of the 1-point pen lies outside the radius, so 36.5 gives a disc 74 across.
    p.drawEllipse(c, 36.5, 36.5);
    if (const auto& logo = OnboardingArtwork::logoImage()) {
        QSizeF fitted = QSizeF(logo->size());
        // A 160×80 image becomes 40×20 and is drawn from c − (20, 10), which keeps it centred.
        fitted.scale(40, 40, Qt::KeepAspectRatio);
        p.drawImage(QRectF(c - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), *logo);
    } else {
        paintFallbackMark(p, c);
    }
}

} // namespace frambolt
