/*
 * Builds two constant tables of pseudo-random particles from a sine-based hash. Each property of
 * an entry hashes the entry's number with a multiplier of its own, then scales the result into
 * that property's range. No random generator or seed is involved, so changing a multiplier or the
 * numbering changes the picture.
 */
#include "app/flows/onboarding/onboarding_tables.h"

#include <cmath>
#include <numbers>

namespace frambolt {

double onboardingHash(double n, double k)
{
    const double z = std::sin((n * k) * 12.9898) * 43758.5453;
    return z - std::floor(z);
}

const std::vector<PermissionNoiseSample>& PermissionNoiseSample::samples()
{
    // A function-local static is initialised exactly once even when first uses race.
    static const std::vector<PermissionNoiseSample> table = [] {
        std::vector<PermissionNoiseSample> out;
        out.reserve(260);
        for (int j = 0; j < 260; ++j) {
            // Numbering starts at 1 because 0 would make the product, and so the hash, 0 for every
            // multiplier.
            const double n = j + 1;
            const auto h = [n](double k) { return onboardingHash(n, k); };
            PermissionNoiseSample s;
            s.x = h(0.91);
            s.y = h(1.73);
            // Only hashes above 0.72 give the larger size, so most of the hash range maps to 1.
            s.size = h(2.37) > 0.72 ? 2 : 1;
            s.opacity = 0.05 + 0.14 * h(3.11);
            s.speed = 0.008 + 0.018 * h(4.43);
            s.flickerSpeed = 0.9 + 2.1 * h(5.19);
            s.phase = 2 * std::numbers::pi * h(6.07);
            out.push_back(s);
        }
        return out;
    }();
    return table;
}

const std::vector<StarParticle>& StarParticle::stars()
{
    static const std::vector<StarParticle> table = [] {
        std::vector<StarParticle> out;
        out.reserve(180);
        for (int i = 0; i < 180; ++i) {
            const double s = i + 1;
            const auto h = [s](double k) { return onboardingHash(s, k); };
            StarParticle p;
            p.angle = h(0.83) * 2 * std::numbers::pi;
            p.phase = h(1.37);
            p.speed = 0.035 + 0.045 * h(2.11);
            p.horizontalRange = 0.22 + 0.72 * h(2.73);
            p.verticalRange = 0.18 + 0.56 * h(3.19);
            p.baseSize = 0.36 + 0.34 * h(4.07);
            p.sizeGrowth = 0.38 + 0.46 * h(5.03);
            p.trailLength = 1.9 * h(6.61);
            p.opacity = 0.26 + 0.44 * h(7.17);
            p.twinkleSpeed = 0.7 + 1.2 * h(8.03);
            p.twinklePhase = h(8.79) * 2 * std::numbers::pi;
            const double c = h(9.47);
            // One hash drives all three channels, so colours run from (0.88, 0.92, 0.98) to nearly
            // (0.98, 0.98, 1.0) and stay within the 0 … 1 range that fromRgbF expects.
            p.color = QColor::fromRgbF(0.88 + 0.1 * c, 0.92 + 0.06 * c, 0.98 + 0.02 * c);
            out.push_back(p);
        }
        return out;
    }();
    return table;
}

} // namespace frambolt
