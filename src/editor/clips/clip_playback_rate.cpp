#include "editor/clips/clip_playback_rate.h"

#include "editor/clips/camera_track_commit.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/clips/clip_source_durations.h"
#include "project/timeline_queries.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace frambolt {

namespace {

constexpr double kSameRateTolerance = 0.0001;
constexpr double kMinimumReferenceDuration = 0.05;

// Gives the clip with that ID the new rate and the timeline length that keeps the stretch of
// source it shows, as far as the source reaches from its in-point; `adjust` runs first with
// the new source length. False for an unknown clip or a rate within 0.0001 of its own.
bool retimeClip(std::vector<TimelineClip>& clips, const QUuid& clipID, double playbackRate,
                double (*sourceDuration)(const TimelineClip&),
                const std::function<void(TimelineClip&, double sourceLength)>& adjust = {})
{
    const auto clip = std::ranges::find(clips, clipID, &TimelineClip::id);
    if (clip == clips.end())
        return false;
    const double oldRate = clampedPlaybackRate(clip->zoomPlaybackRate);
    const double rate = clampedPlaybackRate(playbackRate);
    if (std::abs(oldRate - rate) <= kSameRateTolerance)
        return false;
    const double shown = std::max(screenClipSourceDuration(*clip), minimumSourceDuration(oldRate));
    const double available =
        std::max(sourceDuration(*clip) - clip->sourceStartOffset, minimumSourceDuration(rate));
    const double length = std::min(shown, available);
    if (adjust)
        adjust(*clip, length);
    clip->zoomPlaybackRate = rate;
    clip->duration = screenClipTimelineDuration(length, rate);
    return true;
}

} // namespace

void applyZoomPlaybackRateToScreenClip(TimelineEditingContext& context, const QUuid& clipID,
                                       double playbackRate, bool shouldAutosave)
{
    std::vector<TimelineClip> clips = screenSegments(context.timeline());
    // The zoom reference is stored from now on, so keyframes stay on their source moments.
    const auto storeZoomReference = [](TimelineClip& clip, double length) {
        const double start = std::max(clip.zoomReferenceStartOffset.value_or(0), 0.0);
        const double duration =
            clip.zoomReferenceDuration.value_or(length < 0 ? start : start + length);
        clip.zoomReferenceStartOffset = start;
        clip.zoomReferenceDuration = std::max(duration, kMinimumReferenceDuration);
    };
    if (!retimeClip(clips, clipID, playbackRate, sourceDurationForTrim, storeZoomReference))
        return;
    ScreenTrackCommitOptions options;
    options.shouldAutosave = shouldAutosave;
    options.normalize = true;
    applyScreenTrackClips(context, std::move(clips), options);
    refreshStoredEditorStateForScreenClipIfNeeded(context, clipID);
}

void applyPlaybackRateToCameraClip(TimelineEditingContext& context, const QUuid& clipID,
                                   double playbackRate, bool shouldAutosave)
{
    std::vector<TimelineClip> clips = editorCameraClips(context.timeline());
    if (retimeClip(clips, clipID, playbackRate, sourceDurationForCameraClip))
        applyCameraTrackClips(context, std::move(clips), shouldAutosave);
}

} // namespace frambolt
