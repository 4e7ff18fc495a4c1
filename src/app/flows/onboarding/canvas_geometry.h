#pragma once

// The positions and strengths of the onboarding windows' animated strokes, as functions of
// time (seconds on the wall clock's reference scale) and canvas size (points). The painters
// draw exactly these; nothing here touches a painter.

#include <QPointF>

#include <optional>
#include <vector>

class QDateTime;

namespace frambolt {

// Seconds from 1 January 2001 00:00:00 UTC to `time`: the clock every animated layer reads.
double onboardingSeconds(const QDateTime& time);
double onboardingSecondsNow();

// Delay before a staggered entrance starts, seconds: index × step (0.09 for the welcome
// window, 0.08 for the sign-in window), in both directions.
double revealDelaySeconds(long long index, double step);

// One horizontal line: its y and its opacity (black for the welcome scanlines, white for the
// sign-in ones).
struct ScanLine {
    double y = 0;
    double opacity = 0;
};

// The welcome screen's scanlines: 4 apart from (e × 14 mod 4) − 4, down to h + 4. A height of
// 0 or less is measured against 1, so nothing divides by zero.
std::vector<ScanLine> welcomeScanLines(double e, double h);
// Top of the welcome screen's 36-point light band.
double welcomeLightBandTop(double e, double h);
// Opacity factor of a noise speck at time e: 0.18 … 0.60.
double noiseSpeckFlicker(double e, double flickerSpeed, double phase);
// Vertical fraction of a noise speck at time e, wrapping at the bottom.
double noiseSpeckFraction(double e, double y, double speed);

// The sign-in pane's pointer normalised to −1 … +1 from the pane's centre (not limited);
// no pointer, or an empty pane, gives (0, −0.08).
QPointF normalisedPointer(const std::optional<QPointF>& pointer, double w, double h);

// The sign-in scan lines: 3 apart from 3 × fract(11.5 t) − 3, down to h + 3.
std::vector<ScanLine> signInScanLines(double t, double h);
// Top of the sign-in pane's 58-point sweeping band.
double signInBandTop(double t, double h);

// The sign-in perspective grid.
struct GridLine {
    QPointF from;
    QPointF to;
    double opacity = 0;
    double width = 1;
};
double gridHorizon(double h, QPointF pointer);
std::vector<GridLine> perspectiveGridLines(double t, double w, double h, QPointF pointer);

} // namespace frambolt
