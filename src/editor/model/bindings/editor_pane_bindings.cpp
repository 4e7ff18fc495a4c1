/*
 * Turns preview positions and stored tab names into values that controls can show, replacing
 * unusable input with a valid default.
 */
#include "editor/model/bindings/editor_pane_bindings.h"

#include "core/enum_cases.h"
#include "core/finite_number.h"

#include <cmath>

namespace frambolt {

namespace {

// Both arguments are cleaned before the comparison: 12 in a duration of 10 gives 10, and a NaN
// duration gives 0.
double clampedToDuration(double value, double duration)
{
    const double limit = nonNegativeOrZero(duration);
    const double time = nonNegativeOrZero(value);
    return limit < time ? limit : time;
}

} // namespace

double mediaGalleryPreviewScrubberValue(const MediaGalleryPreviewTransportState& transport,
                                        double resolvedDuration)
{
    const double time = transport.isMediaGalleryPreviewScrubbing
                            ? transport.mediaGalleryPreviewScrubTime
                            : transport.mediaGalleryPreviewCurrentTime;
    return clampedToDuration(time, resolvedDuration);
}

void setMediaGalleryPreviewScrubberValue(MediaGalleryPreviewTransportState& transport,
                                         double resolvedDuration, double value)
{
    const double clamped = clampedToDuration(value, resolvedDuration);
    // Writing both positions makes the getter return this value whether or not a drag is running,
    // so the slider does not jump when the drag ends.
    transport.mediaGalleryPreviewScrubTime = clamped;
    transport.mediaGalleryPreviewCurrentTime = clamped;
}

ScreenLayerInspectorTab screenInspectorTabFromRawValue(const QString& rawValue)
{
    return enumFromRawValue<ScreenLayerInspectorTab>(QStringView(rawValue))
        .value_or(ScreenLayerInspectorTab::layout);
}

} // namespace frambolt
