/*
 * Places pasted layers by clamping: starts below zero count as zero and very short lengths are
 * raised to a minimum before comparison, so damaged clip times still give a usable position. For
 * an item inside a clip, layerPasteStart picks the start, and layerPasteDuration and
 * layerPastePlaybackTime take that start. For a screen layer, screenLayerPasteInsertionIndex picks
 * the slot that screenLayerPasteStart turns into a time. A zoom keyframe passes through
 * zoomKeyframeLocalTiming when leaving its old clip and zoomKeyframeReferenceTime when entering
 * the new one. pastedClip then builds the copy from values worked out beforehand.
 */
#include "editor/model/clipboard/editor_layer_paste_placement.h"

#include "project/timeline_queries.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kPlayheadShareOfClip = 0.25;

double clipEnd(const TimelineClip& clip, double minimumDuration)
{
    return std::max(clip.startTime, 0.0) + std::max(clip.duration, minimumDuration);
}

// The clip's zoom time line: its length R and where the clip starts on it (S).
struct ZoomReference {
    double duration = kLayerPasteMinimumDuration;
    double start = 0;
    double rate = 1;
};

ZoomReference zoomReference(const TimelineClip& clip, double duration)
{
    ZoomReference reference;
    reference.duration = duration;
    // Leaves at least 0.05 s of the time line after the clip's start. A negative stored offset is
    // ignored and the start stays 0.
    const double latestStart = std::max(duration - kLayerPasteMinimumDuration, 0.0);
    if (clip.zoomReferenceStartOffset && *clip.zoomReferenceStartOffset >= 0)
        reference.start = std::min(*clip.zoomReferenceStartOffset, latestStart);
    reference.rate = clampedPlaybackRate(clip.zoomPlaybackRate);
    return reference;
}

} // namespace

double layerPasteStart(const TimelineClip& clip, std::optional<double> sourceLocalStart,
                       double minimumDuration, double playbackTime)
{
    const double start = std::max(clip.startTime, 0.0);
    const double end = start + std::max(clip.duration, minimumDuration);
    // The slack admits a playhead just before the clip and shuts out one at its end: for a clip
    // from 2 to 5 s, 1.99995 is on it and 4.99995 is not.
    const bool playheadOnClip =
        start - kLayerPasteSlack <= playbackTime && playbackTime < end - kLayerPasteSlack;
    const double candidate =
        playheadOnClip ? playbackTime : start + std::max(sourceLocalStart.value_or(0), 0.0);
    // With a clip from 2 to 5 s and a minimum of 0.05, a playhead at 4.98 gives 4.95. If the clip
    // is shorter than the minimum, its own start wins.
    return std::min(std::max(start, end - minimumDuration), std::max(start, candidate));
}

double layerPasteDuration(const TimelineClip& clip, double start, double copiedDuration)
{
    const double end = clipEnd(clip, kLayerPasteMinimumDuration);
    // The 0.05 s floor wins over the room left, so `start` should come from layerPasteStart with a
    // minimum of at least that much.
    return std::min(std::max(end - start, kLayerPasteMinimumDuration),
                    std::max(copiedDuration, kLayerPasteMinimumDuration));
}

double layerPastePlaybackTime(const TimelineClip& clip, double start)
{
    const double clipStart = std::max(clip.startTime, 0.0);
    const double latest = clipEnd(clip, kLayerPasteMinimumDuration) - kPlayheadEndMargin;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    return std::clamp(start + kPastePlayheadStep, clipStart, std::max(clipStart, latest));
}

std::size_t screenLayerPasteInsertionIndex(const std::vector<TimelineClip>& clips,
                                           double playbackTime)
{
    const TimelineClip* atPlayhead = timelineClipAt(playbackTime, clips, kPlayheadLookupTolerance);
    // With no clip at the playhead the layer goes to the front, even when the list has clips.
    if (!atPlayhead)
        return 0;
    const auto found = std::ranges::find(clips, atPlayhead->id, &TimelineClip::id);
    return std::size_t(found - clips.begin()) + 1;
}

double screenLayerPasteStart(const std::vector<TimelineClip>& clips, std::size_t insertionIndex)
{
    if (clips.empty())
        return 0;
    if (insertionIndex < clips.size())
        return clips[insertionIndex].startTime;
    // An index at or past the end means appending; the empty list was handled above, so back() is
    // valid.
    const TimelineClip& last = clips.back();
    return last.startTime + std::max(last.duration, kPastedScreenClipMinimumDuration);
}

double screenLayerPastePlaybackTime(const TimelineClip& clip, const ZelEditorState& state,
                                    bool hasIncomingSceneTransition)
{
    const double start = std::max(clip.startTime, 0.0);
    const double duration = std::max(clip.duration, kLayerPasteMinimumDuration);
    const double end = start + duration;
    const double animation = std::clamp(state.layerAnimationDuration.value_or(0), 0.0, duration);
    const double introPosition =
        std::clamp(state.layerTransitionInStartNormalized.value_or(0), 0.0, 1.0);
    const double transitionStart =
        hasIncomingSceneTransition ? start - animation : start + duration * introPosition;
    // For a clip at 10 s lasting 8 s, a 1 s animation and an intro at 0.5, the intro begins at 14
    // and the step is min(2, 1), giving 15. After an incoming scene transition the step cannot
    // reach beyond the clip's start, so the result is 1 ms into the clip unless the end margin
    // caps it.
    const double step =
        std::min(std::max(duration * kPlayheadShareOfClip, kPastePlayheadStep), animation);
    return std::min(std::max(start + kPastePlayheadStep, transitionStart + step),
                    std::max(start, end - kPlayheadEndMargin));
}

const TimelineClip* targetScreenClipForPastedCaption(double start, double end,
                                                     const std::vector<TimelineClip>& clips)
{
    const TimelineClip* best = nullptr;
    double bestOverlap = 0;
    for (const TimelineClip& clip : clips) {
        // Negative when the clip and the caption do not touch.
        const double overlap =
            std::min(clip.startTime + std::max(clip.duration, kLayerPasteMinimumDuration), end) -
            std::max(start, clip.startTime);
        if (!(overlap > kLayerPasteSlack))
            continue;
        // A caption from 4 to 8 s overlaps clips 0 to 6 and 6 to 10 by 2 s each, so the later clip
        // takes it.
        const bool replaces = !best || overlap > bestOverlap + kLayerPasteSlack ||
                              (std::abs(overlap - bestOverlap) <= kLayerPasteSlack &&
                               clip.startTime > best->startTime);
        if (replaces) {
            best = &clip;
            bestOverlap = overlap;
        }
    }
    // May be null. `best` points into `clips`, so it lasts only as long as that vector is left
    // unchanged.
    return best ? best : timelineClipAt(start, clips, kPlayheadLookupTolerance);
}

ZoomKeyframeLocalTiming zoomKeyframeLocalTiming(const ZelZoomKeyframe& keyframe,
                                                const TimelineClip* owner)
{
    if (!owner)
        return {std::max(keyframe.time, 0.0), std::max(keyframe.animationDuration, 0.0)};
    const ZoomReference reference =
        zoomReference(*owner, owner->zoomReferenceDuration.value_or(owner->duration));
    // Undoes the offset and the rate: with an offset of 2 and a rate of 2, a keyframe at 6 lands 2
    // s into the clip, and a 1 s animation lasts 0.5 s.
    const double localStart =
        std::min(std::max(owner->duration, kLayerPasteMinimumDuration),
                 std::max((keyframe.time - reference.start) / reference.rate, 0.0));
    return {localStart, std::max(keyframe.animationDuration, 0.0) / reference.rate};
}

double zoomKeyframeReferenceTime(const TimelineClip& clip, double localTime)
{
    const double duration = std::max(
        clip.zoomReferenceDuration.value_or(std::max(clip.duration, kLayerPasteMinimumDuration)),
        kLayerPasteMinimumDuration);
    const ZoomReference reference = zoomReference(clip, duration);
    // The inverse of the conversion above: 2 s into a clip with offset 2 and rate 2 is 6 again,
    // held within the reference length.
    return std::min(duration, std::max(reference.start + localTime * reference.rate, 0.0));
}

// `start` and `duration` are stored as given, so the caller must have placed and limited them
// already.
TimelineClip pastedClip(const TimelineClip& source, const QUuid& id, double start, double duration)
{
    TimelineClip clip = source;
    clip.id = id;
    clip.startTime = start;
    clip.duration = duration;
    clip.sourceStartOffset = std::max(source.sourceStartOffset, 0.0);
    clip.zoomPlaybackRate = clampedPlaybackRate(source.zoomPlaybackRate);
    const auto notNegative = [](double value) { return std::max(value, 0.0); };
    clip.appliedAudioSourceStartOffset =
        source.appliedAudioSourceStartOffset.transform(notNegative);
    clip.zoomReferenceStartOffset = source.zoomReferenceStartOffset.transform(notNegative);
    clip.zoomReferenceDuration = source.zoomReferenceDuration.transform(
        [](double value) { return std::max(value, kLayerPasteMinimumDuration); });
    // NaN passes through std::clamp unchanged, so it is turned into silence first.
    clip.audioVolume =
        std::clamp(std::isnan(source.audioVolume) ? 0.0 : source.audioVolume, 0.0, 1.0);
    clip.linkedClipID.reset();
    return clip;
}

} // namespace frambolt
