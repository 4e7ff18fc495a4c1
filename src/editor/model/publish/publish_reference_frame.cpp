/*
 * Keeps a preview time inside the timeline and turns the outcome of reading a picture into an
 * image or an error.
 */
#include "editor/model/publish/publish_reference_frame.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kEndMargin = 0.0001;

} // namespace

double projectPublishPreviewTimelineTime(double playbackTime, double timelineDuration,
                                         bool hasScreenSegments)
{
    if (!hasScreenSegments)
        return 0;
    // A timeline shorter than the margin gives 0 here, so clamp's upper bound cannot fall below
    // its lower one.
    const double latest = std::max(0.0, timelineDuration - kEndMargin);
    const double time = std::isnan(playbackTime) ? 0.0 : playbackTime;
    return std::clamp(time, 0.0, latest);
}

std::expected<QImage, FeatureError>
projectPublishVideoReferenceImage(const std::expected<std::optional<QImage>, FeatureError>& main)
{
    if (!main)
        return std::unexpected(main.error());
    // The read itself succeeded; an absent picture and a null image end in the same error.
    if (!*main || (*main)->isNull())
        return std::unexpected(FeatureError{
            QStringLiteral("FramboltPublish"), 25,
            QStringLiteral("Frambolt could not render the source frame for publish metadata.")});
    return **main;
}

} // namespace frambolt
