/*
 * Changes the playback rate of one screen or camera clip and derives its new timeline duration.
 * Both commands work on a copy of the track's clips and stop without committing when the clip is
 * unknown or the rate is effectively the same. Otherwise they settle how much source the clip goes
 * on showing, compute the duration from that length and the new rate, and hand the whole list to
 * the track's commit. Screen clips also get their zoom reference range filled in.
 */
#include "editor/clip_playback_rate.h"

#include "editor/camera_track_commit.h"
#include "editor/screen_track_commit.h"
#include "editor/timeline_trims.h"
#include "project/timeline_queries.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace frambolt {

namespace {

constexpr double kSameRateTolerance = 0.0001;
constexpr double kMinimumReferenceDuration = 0.05;

// The new rate when it differs from the clip's.
std::optional<double> changedRate(const TimelineClip& clip, double playbackRate)
{
    // Both rates are clamped before they are compared, so asking for more than the limit on a clip
    // already at the limit changes nothing.
    const double rate = clampedPlaybackRate(playbackRate);
    if (std::abs(clampedPlaybackRate(clip.zoomPlaybackRate) - rate) <= kSameRateTolerance)
        return std::nullopt;
    return rate;
}

// The source length the clip shows at the new rate: what it shows now, as far as the source
// reaches from its in-point.
double retimedSourceDuration(const TimelineClip& clip, double sourceDuration, double newRate)
{
    const double shown =
        std::max(screenClipSourceDuration(clip),
                 minimumSourceDuration(clampedPlaybackRate(clip.zoomPlaybackRate)));
    // With a 10 s source and an in-point at 7, a clip showing 5 s is cut to the 3 s that remain.
    // If the in-point leaves less than the minimum for the new rate, that minimum stands in.
    const double available =
        std::max(sourceDuration - clip.sourceStartOffset, minimumSourceDuration(newRate));
    return std::min(shown, available);
}

} // namespace

void applyZoomPlaybackRateToScreenClip(TimelineEditingContext& context, const QUuid& clipID,
                                       double playbackRate, bool shouldAutosave)
{
    std::vector<TimelineClip> clips = screenSegments(context.timeline());
    const auto clip = std::ranges::find(clips, clipID, &TimelineClip::id);
    if (clip == clips.end())
        return;
    const std::optional<double> rate = changedRate(*clip, playbackRate);
    if (!rate)
        return;
    // Measured before the rate is overwritten below, because the length shown now depends on the
    // old rate.
    const double length = retimedSourceDuration(*clip, sourceDurationForTrim(*clip), *rate);
    // A range the clip already has is kept, apart from the lower limits of 0 for its start and
    // 0.05 for its duration, so repeated rate changes do not shift it.
    const double referenceStart = std::max(clip->zoomReferenceStartOffset.value_or(0), 0.0);
    const double referenceDuration =
        clip->zoomReferenceDuration.value_or(length < 0 ? referenceStart : referenceStart + length);
    clip->zoomReferenceStartOffset = referenceStart;
    clip->zoomReferenceDuration = std::max(referenceDuration, kMinimumReferenceDuration);
    clip->zoomPlaybackRate = *rate;
    clip->duration = screenClipTimelineDuration(length, *rate);
    ScreenTrackCommitOptions options;
    options.shouldAutosave = shouldAutosave;
    options.normalize = true;
    applyScreenTrackClips(context, std::move(clips), options);
    // Goes by id, since the list and the iterator into it were given up by the move above.
    refreshStoredEditorStateForScreenClipIfNeeded(context, clipID);
}

void applyPlaybackRateToCameraClip(TimelineEditingContext& context, const QUuid& clipID,
                                   double playbackRate, bool shouldAutosave)
{
    std::vector<TimelineClip> clips = editorCameraClips(context.timeline());
    const auto clip = std::ranges::find(clips, clipID, &TimelineClip::id);
    if (clip == clips.end())
        return;
    const std::optional<double> rate = changedRate(*clip, playbackRate);
    if (!rate)
        return;
    const double length = retimedSourceDuration(*clip, sourceDurationForCameraClip(*clip), *rate);
    clip->zoomPlaybackRate = *rate;
    clip->duration = screenClipTimelineDuration(length, *rate);
    applyCameraTrackClips(context, std::move(clips), shouldAutosave);
}

} // namespace frambolt
