/*
 * Converts a clip's zoom keyframes into markers at clip-local times, places them on the drawn
 * item, and turns a dragged pointer back into a keyframe time. timelineZoomCue does the time
 * mapping, and timelineZoomCueHitRegions joins its result with the marker geometry for a whole
 * row. A drag starts from one of those regions: timelineZoomCueDragState takes a snapshot, and
 * zoomCueDragKeyframeTime reads only that. Both directions use the same duration floor and
 * reference timing, so markers and drags share one scale.
 */
#include "editor/timeline/timeline_zoom_cues.h"

#include "editor/timeline/timeline_view_virtualization.h"
#include "render/zoom_keyframes.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Seconds. Clip durations are raised to this before they are divided by, so a zero-length clip
// still gives finite positions.
constexpr double kShortestCueClip = 0.05;
constexpr double kCueEdgeTolerance = 1.0 / 240.0;

ScreenClipZoomReferenceTiming referenceOf(const TimelineClip& clip)
{
    return zoomReferenceTiming(std::max(clip.duration, kShortestCueClip),
                               clip.zoomReferenceStartOffset, clip.zoomReferenceDuration,
                               clip.zoomPlaybackRate);
}

} // namespace

std::optional<TimelineZoomCue> timelineZoomCue(const TimelineClip& clip,
                                               const std::vector<ZelZoomKeyframe>& keyframes,
                                               const std::optional<QUuid>& selectedKeyframeID)
{
    if (keyframes.empty())
        return std::nullopt;
    const ScreenClipZoomReferenceTiming reference = referenceOf(clip);
    const double s = reference.startOffset;
    const double r = reference.duration;
    const double p = reference.playbackRate;
    const double c = std::max(clip.duration, kShortestCueClip);
    // The shown part of the reference, kept inside 0 … r. With s = 2, p = 2, c = 3 and r = 10 it
    // runs from 2 to 8.
    const double lower = std::clamp(s, 0.0, r);
    const double upper = std::min(std::max(s + p * c, lower), r);

    TimelineZoomCue cue;
    for (const ZelZoomKeyframe& keyframe : keyframes) {
        const double t = std::clamp(keyframe.time, 0.0, r);
        if (t < lower - kCueEdgeTolerance || t > upper + kCueEdgeTolerance)
            continue;
        // Inverse of reference = s + p × local: with s = 2 and p = 2, a keyframe at 5 lands 1.5 s
        // into the clip. One that passed the test slightly before s goes to 0, and the rate floor
        // prevents a division by zero.
        double local = t >= s ? std::max((t - s) / std::max(p, 0.0001), 0.0) : 0.0;
        // A keyframe accepted by the tolerance just past the end is drawn at the end, not outside
        // the clip.
        local = std::min(local, c);
        // An empty selectedKeyframeID compares unequal to a real ID, so no marker is then
        // selected.
        cue.markers.push_back({keyframe.id, local, clip.startTime + local,
                               std::clamp(local / c, 0.0, 1.0), selectedKeyframeID == keyframe.id});
    }
    if (cue.markers.empty())
        return std::nullopt;
    cue.clipID = clip.id;
    cue.clipDuration = c;
    cue.referenceStartOffset = s;
    cue.referenceDuration = r;
    return cue;
}

TimelineZoomCueMarkerGeometry timelineZoomCueMarkerGeometry(double itemWidth, double itemHeight,
                                                            double positionNormalized,
                                                            bool selected)
{
    const double d = selected ? 10 : 8;
    const double gap = selected ? 3 : 4;
    // Keeps a 10-point slot inside the item: at width 200, position 0.5 gives x = 95, and position
    // 1 gives 190 instead of 195.
    const double x =
        std::min(std::max(itemWidth - 10, 0.0), std::max(itemWidth * positionNormalized - 5, 0.0));
    // Diameter and gap are paired so that selecting a marker keeps its height: at item height 40,
    // both sizes have their centre at y = 32.
    const double y = std::max(std::round(itemHeight - d - gap), 1.0); // halves away from zero
    return {d, QPointF(x + d / 2, y + d / 2)};
}

std::vector<TimelineZoomCueHitRegion> timelineZoomCueHitRegions(
    const std::vector<EditorTimelineClipItem>& items, const std::vector<TimelineClip>& screenClips,
    const std::function<std::optional<TimelineZoomCue>(const TimelineClip&)>& cue,
    double trackWidth, double timelineDuration, double clipHeight)
{
    std::vector<TimelineZoomCueHitRegion> regions;
    // All or nothing for the row: one narrow layer turns off the markers of the wide ones too, and
    // this is settled before a cue is computed.
    if (smallestTimelineScreenLayerWidth(items, trackWidth, clipHeight, timelineDuration) <
        zoom_cue::kMinimumLayerWidth)
        return regions;
    const double d = std::max(timelineDuration, 0.0001);
    std::vector<std::pair<const TimelineClip*, std::optional<TimelineZoomCue>>> layers;
    bool anyCue = false;
    for (const EditorTimelineClipItem& item : items) {
        if (!item.sourceClipID)
            continue;
        const auto clip = std::ranges::find(screenClips, *item.sourceClipID, &TimelineClip::id);
        if (clip == screenClips.end())
            continue;
        std::optional<TimelineZoomCue> clipCue = cue(*clip);
        anyCue = anyCue || clipCue.has_value();
        // Holds pointers into screenClips, so that vector must not change until the regions are
        // built.
        layers.emplace_back(&*clip, std::move(clipCue));
    }
    if (!anyCue)
        return regions;
    for (const auto& [clip, clipCue] : layers) {
        if (!clipCue)
            continue;
        const double clipX = trackWidth * std::clamp(clip->startTime / d, 0.0, 1.0);
        // Short clips keep a usable width: 0.1 s of a 100 s timeline on a 1000-point track counts
        // as 0.005 and gets 5 points, not 1.
        const double width = std::max(trackWidth * std::clamp(clip->duration / d, 0.005, 1.0), 3.0);
        for (const TimelineZoomCueMarker& marker : clipCue->markers) {
            const QPointF centre =
                timelineZoomCueMarkerGeometry(width, clipHeight, marker.positionNormalized,
                                              marker.isSelected)
                    .centre +
                QPointF(clipX, 0);
            const double half = zoom_cue::kHitSize / 2;
            regions.push_back({clipCue->clipID, marker.id,
                               QRectF(centre - QPointF(half, half),
                                      QSizeF(zoom_cue::kHitSize, zoom_cue::kHitSize)),
                               QRectF(clipX, 0, width, clipHeight), marker.timelineTime});
        }
    }
    return regions;
}

TimelineZoomCueDragState timelineZoomCueDragState(const TimelineClip& clip,
                                                  const TimelineZoomCueHitRegion& region)
{
    return {region.clipID, region.keyframeID, region.clipRect,
            std::max(clip.duration, kShortestCueClip), referenceOf(clip)};
}

double zoomCueDragKeyframeTime(const TimelineZoomCueDragState& drag, double locationX)
{
    const QRectF& item = drag.clipRect;
    // The inner max keeps the upper bound at or above the lower one, which std::clamp requires.
    const double x = std::clamp(locationX, item.left(), std::max(item.right(), item.left()));
    const double f = std::clamp((x - item.left()) / std::max(item.width(), 1.0), 0.0, 1.0);
    const double local = drag.clipDuration * f;
    const ScreenClipZoomReferenceTiming& reference = drag.reference;
    // On an item from x = 100 to 300 showing 4 s, a pointer at 250 gives local = 3; with offset 1
    // and rate 2 the keyframe time is 7, or the reference's end if that comes sooner.
    return std::min(reference.duration,
                    std::max(reference.startOffset + reference.playbackRate * local, 0.0));
}

} // namespace frambolt
