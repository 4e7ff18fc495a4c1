#pragma once

// The fixed tables of the onboarding windows' animated layers: the welcome screen's noise
// specks and the sign-in pane's stars. Each table is built once per process on first use
// (thread-safe) and is the same on every run: every value is a closed hash of its index.

#include <QColor>

#include <vector>

namespace frambolt {

// fract(sin(n × k × 12.9898) × 43758.5453), with floor so a negative product also lands in
// [0, 1). The product is formed in that order so the tables match on every machine.
double onboardingHash(double n, double k);

// One speck of the welcome screen's noise layer.
struct PermissionNoiseSample {
    double x = 0;            // fraction of the surface width, [0, 1)
    double y = 0;            // start fraction of the surface height, [0, 1)
    double size = 1;         // square side, points: 1 or 2
    double opacity = 0;      // base opacity, 0.05 … 0.19
    double speed = 0;        // downward drift, surface heights per second
    double flickerSpeed = 0; // radians per second
    double phase = 0;        // radians

    // The 260 specks, in drawing order.
    static const std::vector<PermissionNoiseSample>& samples();
    bool operator==(const PermissionNoiseSample&) const = default;
};

// One star of the sign-in pane's star field.
struct StarParticle {
    double angle = 0;           // direction of travel from the field's centre, radians
    double phase = 0;           // start offset of the travel cycle, 0 … 1
    double speed = 0;           // travel cycles per second
    double horizontalRange = 0; // reach, fraction of the width
    double verticalRange = 0;   // reach, fraction of the height
    double baseSize = 0;        // side at the cycle's start, points
    double sizeGrowth = 0;      // side added by the cycle's end, points
    double trailLength = 0;     // streak length factor
    double opacity = 0;
    double twinkleSpeed = 0; // radians per second
    double twinklePhase = 0; // radians
    QColor color;

    // The 180 stars, in drawing order.
    static const std::vector<StarParticle>& stars();
    bool operator==(const StarParticle&) const = default;
};

} // namespace frambolt
