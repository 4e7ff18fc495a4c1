/*
 * Fits a requested start and length into the screen segment that owns the clip, then commits in
 * two steps. The captions are rewritten first and stored in the context; the changed camera list
 * follows through applyCameraTrackClips, which begins from the timeline stored by then.
 */
#include "editor/clips/camera_clip_range.h"

#include "editor/clips/camera_track_commit.h"
#include "editor/editing_context/caption_retiming.h"
#include "project/timeline_queries.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {
constexpr double kRangeTolerance = 0.0001;
}

void applyTimelineRangeToCameraClip(TimelineEditingContext& context, const QUuid& clipID,
                                    double startTime, double duration, bool shouldAutosave)
{
    std::vector<TimelineClip> clips = editorCameraClips(context.timeline());
    const auto found = std::ranges::find(clips, clipID, &TimelineClip::id);
    if (found == clips.end())
        return;
    const std::vector<TimelineClip> segments = screenSegments(context.timeline());
    const TimelineClip* segment = screenSegment(*found, segments);
    if (!segment)
        return;
    const double s = segment->startTime;
    const double e = s + std::max(segment->duration, kMinimumClipExtent);
    const double length =
        std::min(std::max(e - s, kMinimumClipExtent), std::max(duration, kMinimumClipExtent));
    // For a segment from 10 to 14, a request for start 13 and length 2 gives the range 10 to 12,
    // so the clip starts at 12. The inner max keeps the upper bound from rounding below `s`, which
    // std::clamp does not allow.
    const double start = std::clamp(startTime, s, std::max(s, e - length));
    const TimelineClip before = *found;
    if (std::abs(start - before.startTime) <= kRangeTolerance &&
        std::abs(length - before.duration) <= kRangeTolerance)
        return;
    TimelineClip after = before;
    after.startTime = start;
    after.duration = length;

    TimelineProject project = context.timeline();
    SegmentAnnotationRewrite rewrite = shiftCaptionAnnotationsAfterSourceTrim(
        context, project, clipID, before, after, clampedPlaybackRate(before.zoomPlaybackRate));
    // Comes before applyCameraTrackClips, which copies the context's timeline as it then stands;
    // `project` was copied before the clip's range changed.
    storeSegmentAnnotationRewrite(context, std::move(project), std::move(rewrite));
    *found = std::move(after);
    applyCameraTrackClips(context, std::move(clips), shouldAutosave);
}

} // namespace frambolt
