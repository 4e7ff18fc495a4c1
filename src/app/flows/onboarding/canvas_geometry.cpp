/*
 * Computes where animated lines, bands and specks lie, and how strong they are, for a given time
 * and canvas size. No animation state is kept, so equal inputs give equal geometry and a skipped
 * frame causes no drift. The two clock functions supply seconds on one shared scale, and the
 * perspective grid takes its top edge from gridHorizon().
 */
#include "app/flows/onboarding/canvas_geometry.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

double cycleFract(double v)
{
    // Subtracting the floor wraps negative values upwards: −0.25 gives 0.75, where fmod would keep
    // the sign.
    return v - std::floor(v);
}

// 2001-01-01T00:00:00Z in milliseconds since the Unix epoch.
constexpr qint64 kReferenceDateMs = 978307200000LL;

} // namespace

double onboardingSeconds(const QDateTime& time)
{
    return double(time.toMSecsSinceEpoch() - kReferenceDateMs) / 1000.0;
}

double onboardingSecondsNow()
{
    return double(QDateTime::currentMSecsSinceEpoch() - kReferenceDateMs) / 1000.0;
}

double revealDelaySeconds(long long index, double step)
{
    return double(index) * step;
}

std::vector<ScanLine> welcomeScanLines(double e, double h)
{
    std::vector<ScanLine> lines;
    // At e = 1 this is 14 mod 4 − 4 = −2. Starting above the top edge lets lines slide in without
    // a gap.
    const double start = std::fmod(e * 14, 4.0) - 4; // fmod keeps the sign of e
    const double span = std::max(h, 1.0);
    for (double y = start; y <= h + 4; y += 4) {
        const double p = std::clamp(y / span, 0.0, 1.0);
        const double wave = std::sin(e * 0.8 + p * 9.5);
        lines.push_back({y, (wave + 1) * 0.5 * 0.014 + 0.018});
    }
    return lines;
}

double welcomeLightBandTop(double e, double h)
{
    const double period = h + 160;
    // Written as a negation so that NaN is caught too. The −98 equals the formula's result at e =
    // 0.
    if (!(period > 0))
        return -98;
    return std::fmod(e * 34, period) - 80 - 18;
}

double noiseSpeckFlicker(double e, double flickerSpeed, double phase)
{
    const double flicker = std::sin(e * flickerSpeed + phase);
    return (flicker + 1) * 0.5 * 0.42 + 0.18;
}

double noiseSpeckFraction(double e, double y, double speed)
{
    // The fractional part keeping the sign: times are positive on the wall clock.
    double whole = 0;
    // A start of 0.7 plus a drift of 0.5 gives 1.2, which wraps to 0.2.
    return std::modf(y + e * speed, &whole);
}

QPointF normalisedPointer(const std::optional<QPointF>& pointer, double w, double h)
{
    if (!pointer || !(w > 0) || !(h > 0))
        return {0, -0.08};
    return {(pointer->x() / w - 0.5) * 2, (pointer->y() / h - 0.5) * 2};
}

std::vector<ScanLine> signInScanLines(double t, double h)
{
    std::vector<ScanLine> lines;
    const double offset = 3 * cycleFract(11.5 * t) - 3;
    for (double y = offset; y <= h + 3; y += 3)
        lines.push_back({y, 0.01 + 0.01 * (std::sin(3.1 * t + 0.09 * y) + 1) / 2});
    return lines;
}

double signInBandTop(double t, double h)
{
    // Travels from −58 to h + 58, so a band 58 high starts and ends each cycle just outside the
    // pane.
    return (h + 116) * cycleFract(0.055 * t) - 58;
}

double gridHorizon(double h, QPointF pointer)
{
    return 0.6 * h + 10 * pointer.y();
}

std::vector<GridLine> perspectiveGridLines(double t, double w, double h, QPointF pointer)
{
    std::vector<GridLine> lines;
    const double horizon = gridHorizon(h, pointer);
    const double bottom = h + 40;
    for (int i = 0; i < 18; ++i) {
        const double u = cycleFract(0.095 * t + i / 18.0);
        // The power bunches lines near the horizon: u = 0.5 gives about 0.22, so a line covers
        // little distance in the first half of its cycle.
        const double q = std::pow(u, 2.18);
        const double y = horizon + (bottom - horizon) * q;
        lines.push_back({{-28, y}, {w + 28, y}, 0.024 + 0.17 * q, 0.85 + 0.55 * q});
    }
    const double px = pointer.x();
    const double cx = 0.5 * w + 18 * px;
    for (int i = -9; i <= 9; ++i) {
        const double n = i / 9.0;
        // Each ray spreads from 0.14 w at the horizon to 0.96 w × 1.1 at the bottom for n = 1, and
        // its opacity falls from 0.08 in the centre to 0.03 at the sides.
        lines.push_back({{cx + 0.14 * w * n + 9 * px * n, horizon},
                         {cx + 0.96 * w * n * (0.86 + 0.24 * std::abs(n)), bottom},
                         0.03 + 0.05 * (1 - std::min(std::abs(n), 1.0)),
                         0.9});
    }
    return lines;
}

} // namespace frambolt
