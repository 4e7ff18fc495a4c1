#pragma once

// Which artwork an onboarding slideshow shows at a moment: slots of 5 s counted from an
// origin, the last 0.9 s of each a linear cross-fade to the next artwork, wrapping around.

#include <cstdint>

namespace frambolt {

struct ArtworkCycleState {
    std::int64_t currentIndex = 0; // shown (fading out during a cross-fade)
    std::int64_t nextIndex = 0;    // fading in
    double transitionProgress = 0; // 0 only the current artwork … 1 only the next

    // `now` and `origin` in seconds on one clock; a time before the origin counts as the
    // origin. Fewer than two artworks give 0, 0, 0.
    static ArtworkCycleState at(double now, double origin, std::int64_t artworkCount);

    // Whether the next artwork is drawn on top (a cross-fade is under way).
    bool drawsNext() const { return nextIndex != currentIndex && transitionProgress > 0.001; }
    bool operator==(const ArtworkCycleState&) const = default;
};

// The welcome screen's and the sign-in pane's slideshows follow the same cycle.
using PermissionWelcomeArtworkCycleState = ArtworkCycleState;
using SignInArtworkCycleState = ArtworkCycleState;

} // namespace frambolt
