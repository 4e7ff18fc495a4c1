/*
 * Selects, orders and fits the clips of a timeline for its readers. The list functions copy clips
 * from the first track of a kind through a strict duration limit, so callers can change the result
 * without touching the timeline. Camera clips then take a second step: screenSegment picks the
 * owning segment and constrainedCameraClip cuts the clip to it. Functions that return a pointer
 * point into the container they were given, so the result is valid only while that container is
 * neither changed nor destroyed. Several searches run from the back, so list order decides which
 * of two overlapping clips wins.
 */
#include "project/timeline_queries.h"

#include "core/finite_number.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Must stay at or above kMinimumClipExtent: constrainedCameraClip allows a start up to 0.05 s
// before the segment's end, and a shorter counted length would put that point before the segment
// itself.
constexpr double kMinimumSegmentClampExtent = 0.1;

// The comparison is strict, so a clip of exactly the minimum is dropped, as is one whose duration
// is not a number.
std::vector<TimelineClip> clipsLongerThan(const TimelineProject& timeline, TimelineTrackKind kind,
                                          double minimum)
{
    std::vector<TimelineClip> clips;
    if (const TimelineTrack* track = firstTrack(timeline, kind)) {
        for (const TimelineClip& clip : track->clips) {
            if (clip.duration > minimum)
                clips.push_back(clip);
        }
    }
    return clips;
}

// Gives even an empty clip a width that lookups can hit: a clip at 2 s with duration 0 ends at
// 2.05 s.
double extentEnd(const TimelineClip& clip)
{
    return clip.startTime + std::max(clip.duration, kMinimumClipExtent);
}

} // namespace

const TimelineTrack* firstTrack(const TimelineProject& timeline, TimelineTrackKind kind)
{
    auto track = std::ranges::find(timeline.tracks, kind, &TimelineTrack::kind);
    return track == timeline.tracks.end() ? nullptr : &*track;
}

TimelineTrack* firstTrack(TimelineProject& timeline, TimelineTrackKind kind)
{
    auto track = std::ranges::find(timeline.tracks, kind, &TimelineTrack::kind);
    return track == timeline.tracks.end() ? nullptr : &*track;
}

void sortClipsByStart(std::vector<TimelineClip>& clips)
{
    // Clips with equal starts keep their track order, which matters because the backward searches
    // let the later one win.
    std::ranges::stable_sort(clips, {}, &TimelineClip::startTime);
}

const TimelineClip* findClip(const std::vector<TimelineClip>& clips, const QUuid& id)
{
    auto found = std::ranges::find(clips, id, &TimelineClip::id);
    return found == clips.end() ? nullptr : &*found;
}

std::vector<TimelineClip> screenSegments(const TimelineProject& timeline)
{
    return clipsLongerThan(timeline, TimelineTrackKind::screen, kMinimumScreenSegmentDuration);
}

std::vector<TimelineClip> editorScreenClips(const TimelineProject& timeline)
{
    auto clips = screenSegments(timeline);
    sortClipsByStart(clips);
    return clips;
}

std::vector<TimelineClip> editorCameraClips(const TimelineProject& timeline)
{
    auto cameraClips = clipsLongerThan(timeline, TimelineTrackKind::camera, kMinimumClipExtent);
    if (cameraClips.empty())
        return cameraClips;
    // Fitting camera clips into segments reads only where the segments lie, so their looks
    // (with every annotation) are not copied.
    std::vector<TimelineClip> places;
    // The places stay in track order, unsorted. Where segments overlap, the one later in the track
    // therefore owns a camera clip, even if it starts earlier.
    if (const TimelineTrack* track = firstTrack(timeline, TimelineTrackKind::screen)) {
        for (const TimelineClip& clip : track->clips) {
            // The same limit as in screenSegments; change both together, or camera clips get
            // fitted into segments the other lists leave out.
            if (clip.duration <= kMinimumScreenSegmentDuration)
                continue;
            TimelineClip place;
            // Only these three fields are filled. If screenSegment or constrainedCameraClip ever
            // reads another field of a segment, it must be copied here too, or it will see the
            // default.
            place.id = clip.id;
            place.startTime = clip.startTime;
            place.duration = clip.duration;
            places.push_back(std::move(place));
        }
    }
    return constrainedCameraClips(cameraClips, places);
}

std::vector<TimelineClip> editorAudioClips(const TimelineProject& timeline,
                                           const FileExistence& exists)
{
    auto clips = clipsLongerThan(timeline, TimelineTrackKind::audio, kMinimumClipExtent);
    // Linked clips stay in this list, unlike in standaloneEditorAudioClips.
    std::erase_if(clips, [&](const TimelineClip& clip) { return !exists(clip.sourceURL); });
    sortClipsByStart(clips);
    return clips;
}

std::vector<TimelineClip> standaloneEditorAudioClips(const TimelineProject& timeline)
{
    auto clips = clipsLongerThan(timeline, TimelineTrackKind::audio, kMinimumClipExtent);
    std::erase_if(clips, [](const TimelineClip& clip) { return clip.linkedClipID.has_value(); });
    sortClipsByStart(clips);
    return clips;
}

const TimelineClip* screenSegment(const TimelineClip& clip,
                                  const std::vector<TimelineClip>& segments)
{
    if (segments.empty())
        return nullptr;
    const double start = clip.startTime;
    const double end = extentEnd(clip);
    // The tolerance moves both edges of a segment earlier. With segments 0–5 and 5–10, a clip
    // starting at 4.99995 belongs to the second, so a start that rounding left just before a cut
    // does not fall to the segment before it.
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        if (it->startTime - kBoundaryTolerance <= start &&
            start < extentEnd(*it) - kBoundaryTolerance)
            return &*it;
    }
    const TimelineClip* best = nullptr;
    double bestOverlap = 0;
    // Reached when no segment contains the start, as in a gap. With segments 0–2 and 5–10, a clip
    // from 3 to 7 overlaps only the second, by 2 s, and goes there.
    for (const TimelineClip& segment : segments) {
        const double overlap =
            std::min(extentEnd(segment), end) - std::max(start, segment.startTime);
        if (overlap <= kBoundaryTolerance)
            continue;
        if (!best || overlap > bestOverlap + kBoundaryTolerance ||
            (std::abs(overlap - bestOverlap) <= kBoundaryTolerance &&
             segment.startTime > best->startTime)) {
            best = &segment;
            bestOverlap = overlap;
        }
    }
    if (best)
        return best;
    // No overlap at all: the clip lies in a gap or beyond the segments. "Last" means list order
    // here, not the latest start.
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        if (it->startTime <= start + kBoundaryTolerance)
            return &*it;
    }
    return &segments.front();
}

std::optional<TimelineClip> constrainedCameraClip(const TimelineClip& clip,
                                                  const std::vector<TimelineClip>& segments)
{
    const TimelineClip* segment = screenSegment(clip, segments);
    if (!segment)
        return std::nullopt;
    const double segmentEnd =
        segment->startTime + std::max(segment->duration, kMinimumSegmentClampExtent);
    // With a segment 0–5, a clip at 4 lasting 3 s keeps its start and is cut to 1 s; a clip at 7
    // is pulled back to 4.95 and lasts 0.05 s. The source offset is copied unchanged.
    const double start =
        std::min(segmentEnd - kMinimumClipExtent, std::max(segment->startTime, clip.startTime));
    const double duration = std::min(std::max(segmentEnd - start, kMinimumClipExtent),
                                     std::max(clip.duration, kMinimumClipExtent));
    TimelineClip constrained = clip;
    constrained.startTime = start;
    constrained.duration = duration;
    return constrained;
}

std::vector<TimelineClip> constrainedCameraClips(const std::vector<TimelineClip>& cameraClips,
                                                 const std::vector<TimelineClip>& segments)
{
    std::vector<TimelineClip> result;
    result.reserve(cameraClips.size());
    for (const TimelineClip& clip : cameraClips) {
        if (auto constrained = constrainedCameraClip(clip, segments))
            result.push_back(std::move(*constrained));
    }
    sortClipsByStart(result);
    return result;
}

TimelineDisplayRange timelineDisplayRange(double timelineDuration, const TimelineClip* clip,
                                          double fallbackStart, double fallbackDuration)
{
    const double total = timelineDuration;
    const double start = std::max(finiteOrZero(fallbackStart), 0.0);
    const double wanted = finiteOrZero(fallbackDuration);
    if (!clip) {
        // On a 10 s timeline, an item at 9 that wants 3 s gets 1 s.
        const double room = std::max(total - start, kMinimumClipExtent);
        const double duration = std::max(std::min(wanted, room), kMinimumClipExtent);
        return {start, duration};
    }
    const double clipStart = std::max(clip->startTime, 0.0);
    const double clipEnd = clipStart + std::max(clip->duration, kMinimumClipExtent);
    // a and e bound the overlap of the item with the clip. For a clip 2–6 and an item at 5 wanting
    // 3 s, they are 5 and 6, so 1 s is shown.
    const double a = std::max(start, clipStart);
    const double e = std::min(start + std::max(wanted, kMinimumClipExtent), clipEnd);
    const double shownStart = std::min(a, std::max(total - kMinimumClipExtent, 0.0));
    // Without a real overlap e - a is zero, tiny or negative, so the length comes from the shorter
    // of the wanted time and the clip instead.
    const double length = e - a > kBoundaryTolerance ? e - a : std::min(wanted, clip->duration);
    const double room = std::max(total - shownStart, kMinimumClipExtent);
    const double duration = std::max(std::min(length, room), kMinimumClipExtent);
    return {shownStart, duration};
}

const TimelineClip* timelineClipAt(double t, const std::vector<TimelineClip>& clips,
                                   double tolerance)
{
    if (clips.empty())
        return nullptr;
    t = std::max(t, 0.0);
    // The end is exclusive, so with clips 0–2 and 2–4 the time 2 belongs to the second. Where
    // clips overlap, the later one in the list wins.
    for (auto it = clips.rbegin(); it != clips.rend(); ++it) {
        if (it->startTime <= t && t < extentEnd(*it))
            return &*it;
    }
    // Runs before the search for a clip that just ended, so in a tiny gap between two clips the
    // coming one is chosen.
    for (const TimelineClip& clip : clips) {
        if (clip.startTime > t && clip.startTime - t <= tolerance)
            return &clip;
    }
    for (auto it = clips.rbegin(); it != clips.rend(); ++it) {
        const double end = extentEnd(*it);
        if (end <= t && t - end <= tolerance)
            return &*it;
    }
    for (auto it = clips.rbegin(); it != clips.rend(); ++it) {
        if (it->startTime <= t)
            return &*it;
    }
    return &clips.front();
}

} // namespace frambolt
