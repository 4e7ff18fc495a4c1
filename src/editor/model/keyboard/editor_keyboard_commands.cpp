/*
 * Computes one keyboard step of the timeline zoom, kept within 100 percent and the timeline's
 * maximum.
 */
#include "editor/model/keyboard/editor_keyboard_commands.h"

#include "editor/model/timeline/timeline_view_geometry.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

double timelineZoomStepPercent(double zoomPercent, double step, double timelineDuration)
{
    const double maximum = timelineMaximumZoomPercent(timelineDuration);
    // NaN is tested first because std::clamp would pass it through.
    const double current =
        std::isnan(zoomPercent) ? 100.0 : std::clamp(zoomPercent, 100.0, maximum);
    // From 110 a step of 50 gives 160, which is 6.4 units of 25 and becomes 150.
    const double stepped = std::round((current + step) / 25) * 25;
    return std::clamp(stepped, 100.0, maximum);
}

} // namespace frambolt
