/*
 * Picks the clips of a timeline that matter to a frame and settles which screen segment a time or
 * a clip belongs to. The lookups try their rules from strictest to loosest, so with at least one
 * segment they end in an answer. Backward scans let the later element win where clips overlap,
 * which makes the order of the vector passed in part of the result. Returned pointers refer into
 * that vector and last only as long as its elements stay in place.
 */
#include "render/compositor/frame_timeline_lookup.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kMinimumSegmentDuration = 0.01;
constexpr double kMinimumClipExtent = 0.05;
constexpr double kMinimumSegmentClampExtent = 0.1;
constexpr double kBoundaryTolerance = 0.0001;
constexpr double kPlayheadTolerance = 1.0 / 240.0;

std::vector<TimelineClip> clipsLongerThan(const TimelineProject& timeline, TimelineTrackKind kind,
                                          double minimum)
{
    std::vector<TimelineClip> clips;
    const auto track = std::ranges::find(timeline.tracks, kind, &TimelineTrack::kind);
    if (track == timeline.tracks.end())
        return clips;
    for (const TimelineClip& clip : track->clips) {
        if (clip.duration > minimum)
            clips.push_back(clip);
    }
    return clips;
}

double extentEnd(const TimelineClip& clip)
{
    // Very short clips are stretched for lookups: one of 0.02 s starting at 1.0 ends at 1.05.
    return clip.startTime + std::max(clip.duration, kMinimumClipExtent);
}

} // namespace

std::vector<TimelineClip> sortedScreenClips(const TimelineProject& timeline)
{
    auto clips = clipsLongerThan(timeline, TimelineTrackKind::screen, kMinimumSegmentDuration);
    std::ranges::stable_sort(clips, {}, &TimelineClip::startTime);
    return clips;
}

std::vector<TimelineClip> fittedCameraClips(const TimelineProject& timeline)
{
    // Ownership is decided against the segments in track order, as the timeline edits do.
    const auto segments =
        clipsLongerThan(timeline, TimelineTrackKind::screen, kMinimumSegmentDuration);
    std::vector<TimelineClip> result;
    if (segments.empty())
        return result;
    for (TimelineClip clip : clipsLongerThan(timeline, TimelineTrackKind::camera,
                                             kMinimumClipExtent)) {
        const TimelineClip* segment = owningScreenSegment(clip, segments);
        // Counting the segment as at least 0.1 s long keeps segmentEnd − 0.05 behind its start, so
        // the clamp below cannot move a clip ahead of its segment.
        const double segmentEnd =
            segment->startTime + std::max(segment->duration, kMinimumSegmentClampExtent);
        const double start = std::min(segmentEnd - kMinimumClipExtent,
                                      std::max(segment->startTime, clip.startTime));
        // For a segment from 2 to 5, a clip at 1 lasting 10 becomes 2 to 5, and a clip at 4.99
        // lasting 1 starts at 4.95 and lasts 0.05. A clip pushed to a later start keeps its length
        // if it fits.
        clip.duration = std::min(std::max(segmentEnd - start, kMinimumClipExtent),
                                 std::max(clip.duration, kMinimumClipExtent));
        clip.startTime = start;
        result.push_back(std::move(clip));
    }
    std::ranges::stable_sort(result, {}, &TimelineClip::startTime);
    return result;
}

const TimelineClip* screenClipAtPlayhead(double t, const std::vector<TimelineClip>& segments)
{
    if (segments.empty())
        return nullptr;
    t = std::max(t, 0.0);
    // Ends are exclusive, so at a cut the segment that begins there is shown.
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        if (it->startTime <= t && t < extentEnd(*it))
            return &*it;
    }
    // Catches a time rounded to just short of a cut: in a gap at 4.998, a segment starting at 5.0
    // is already shown.
    for (const TimelineClip& clip : segments) {
        if (clip.startTime > t && clip.startTime - t <= kPlayheadTolerance)
            return &clip;
    }
    // Differs from the next pass when a short segment lies inside a long one: with 0 to 10 and 2
    // to 3, time 10.001 still gives the long one.
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        const double end = extentEnd(*it);
        if (end <= t && t - end <= kPlayheadTolerance)
            return &*it;
    }
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        if (it->startTime <= t)
            return &*it;
    }
    return &segments.front();
}

const TimelineClip* owningScreenSegment(const TimelineClip& clip,
                                        const std::vector<TimelineClip>& segments)
{
    if (segments.empty())
        return nullptr;
    const double start = clip.startTime;
    const double end = extentEnd(clip);
    // The window is shifted early at both ends, so a clip at 4.99995 belongs to the segment
    // starting at 5, not the one ending there.
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        if (it->startTime - kBoundaryTolerance <= start
            && start < extentEnd(*it) - kBoundaryTolerance)
            return &*it;
    }
    const TimelineClip* best = nullptr;
    double bestOverlap = 0;
    for (const TimelineClip& segment : segments) {
        const double overlap =
            std::min(extentEnd(segment), end) - std::max(start, segment.startTime);
        if (overlap <= kBoundaryTolerance)
            continue;
        // Overlaps within 0.0001 s of each other are a tie. A clip from 1 to 7 overlaps segments 2
        // to 4 and 4 to 9 by 2 and 3, so the second owns it.
        if (!best || overlap > bestOverlap + kBoundaryTolerance
            || (std::abs(overlap - bestOverlap) <= kBoundaryTolerance
                && segment.startTime > best->startTime)) {
            best = &segment;
            bestOverlap = overlap;
        }
    }
    if (best)
        return best;
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        if (it->startTime <= start + kBoundaryTolerance)
            return &*it;
    }
    return &segments.front();
}

} // namespace frambolt
