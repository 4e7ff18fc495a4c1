/*
 * Derives a slideshow's two indices and fade from the elapsed time alone.
 */
#include "app/flows/onboarding/artwork_cycle_state.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

ArtworkCycleState ArtworkCycleState::at(double now, double origin, std::int64_t artworkCount)
{
    if (artworkCount <= 1)
        return {};
    double e = now - origin;
    if (!(e > 0)) // negative or NaN
        e = 0;
    const auto slot = static_cast<std::int64_t>(std::floor(e / 5));
    ArtworkCycleState state;
    state.currentIndex = slot % artworkCount;
    state.nextIndex = (state.currentIndex + 1) % artworkCount;
    // At e = 9.55 the remainder is 4.55, giving 0.45 / 0.9 = 0.5; remainders below 4.1 clamp to 0.
    const double p = (std::fmod(e, 5.0) - 4.1) / 0.9;
    state.transitionProgress = std::max(std::min(p, 1.0), 0.0);
    return state;
}

} // namespace frambolt
