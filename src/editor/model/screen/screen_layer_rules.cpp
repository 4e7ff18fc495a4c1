/*
 * Answers what the screen layer pane offers and turns range moments in seconds into stored
 * fractions of the clip. A moment that matches its default is left empty, so a range at its
 * defaults stores nothing.
 */
#include "editor/model/screen/screen_layer_rules.h"

#include "project/timeline_queries.h"
#include "render/transitions/transition_models.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {
// Compared with fractions, not seconds: on a 10 s clip it forgives 0.001 s.
constexpr double kAbsentTolerance = 0.0001;
} // namespace

std::vector<ScreenLayerInspectorTab> availableScreenInspectorTabs(bool selectedClipHasAudio)
{
    std::vector<ScreenLayerInspectorTab> tabs = {ScreenLayerInspectorTab::layout,
                                                 ScreenLayerInspectorTab::zoom,
                                                 ScreenLayerInspectorTab::cursor};
    if (selectedClipHasAudio)
        tabs.push_back(ScreenLayerInspectorTab::audio);
    return tabs;
}

bool canApplyStyleToAllScreenLayers(const TimelineProject& timeline)
{
    return screenSegments(timeline).size() >= 2;
}

ScreenLayerTransitionRange screenLayerTransitionRange(double clipDuration,
                                                      std::optional<double> animationDuration,
                                                      double inStart, double outStart)
{
    // The minimum also keeps the divisions by d below away from zero.
    const double d =
        std::isnan(clipDuration) ? kMinimumClipExtent : std::max(clipDuration, kMinimumClipExtent);
    const double in = std::isnan(inStart) ? 0.0 : std::clamp(inStart, 0.0, d);
    const double out = std::isnan(outStart) ? in : std::max(outStart, in);

    ScreenLayerTransitionRange range;
    const double inNormalized = in / d;
    if (std::abs(inNormalized) > kAbsentTolerance)
        range.inStartNormalized = inNormalized;
    double a = animationDuration.value_or(TransitionDefaults::layerAnimationDuration);
    a = std::isnan(a) ? 0.0 : std::clamp(a, 0.0, d);
    // For a 10 s clip with a 1 s animation the default outro is 0.9: an outro at 9 s stays absent,
    // one at 8 s is stored as 0.8.
    const double defaultOut = std::max(0.0, 1 - a / d);
    const double outNormalized = std::min(out, d) / d;
    if (std::abs(outNormalized - defaultOut) > kAbsentTolerance)
        range.outStartNormalized = outNormalized;
    return range;
}

} // namespace frambolt
