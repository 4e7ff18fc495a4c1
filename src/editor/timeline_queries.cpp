#include "editor/timeline_queries.h"

#include <algorithm>

namespace frambolt {

namespace {

constexpr double kMinimumSegmentClampExtent = 0.1;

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
    return constrainedCameraClips(
        clipsLongerThan(timeline, TimelineTrackKind::camera, kMinimumClipExtent),
        screenSegments(timeline));
}

std::vector<TimelineClip> editorAudioClips(const TimelineProject& timeline,
                                           const FileExistence& exists)
{
    auto clips = clipsLongerThan(timeline, TimelineTrackKind::audio, kMinimumClipExtent);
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

std::vector<TimelineClip> constrainedCameraClips(const std::vector<TimelineClip>& cameraClips,
                                                 const std::vector<TimelineClip>& segments)
{
    std::vector<TimelineClip> result;
    if (segments.empty())
        return result;
    result.reserve(cameraClips.size());
    for (TimelineClip clip : cameraClips) {
        const TimelineClip* segment = screenSegment(clip, segments);
        const double segmentEnd =
            segment->startTime + std::max(segment->duration, kMinimumSegmentClampExtent);
        const double start = std::min(segmentEnd - kMinimumClipExtent,
                                      std::max(segment->startTime, clip.startTime));
        const double duration = std::min(std::max(segmentEnd - start, kMinimumClipExtent),
                                         std::max(clip.duration, kMinimumClipExtent));
        clip.startTime = start;
        clip.duration = duration;
        result.push_back(std::move(clip));
    }
    sortClipsByStart(result);
    return result;
}

const TimelineClip* timelineClipAt(double t, const std::vector<TimelineClip>& clips,
                                   double tolerance)
{
    if (clips.empty())
        return nullptr;
    t = std::max(t, 0.0);
    for (auto it = clips.rbegin(); it != clips.rend(); ++it) {
        if (it->startTime <= t && t < extentEnd(*it))
            return &*it;
    }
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

std::optional<QUuid> editorStateTargetScreenClipID(const TimelineProject& timeline,
                                                   std::optional<QUuid> selectedScreenClipID,
                                                   std::optional<QUuid> currentScreenClipID,
                                                   double playbackTime)
{
    const auto segments = screenSegments(timeline);
    if (selectedScreenClipID && findClip(segments, *selectedScreenClipID))
        return selectedScreenClipID;
    if (currentScreenClipID && findClip(segments, *currentScreenClipID))
        return currentScreenClipID;
    const auto sorted = editorScreenClips(timeline);
    if (const TimelineClip* clip = timelineClipAt(playbackTime, sorted, kPlayheadLookupTolerance))
        return clip->id;
    return std::nullopt;
}

ZelEditorState editorStateWithGlobalCanvasRatio(ZelEditorState state,
                                                const QString& canvasRatioRawValue)
{
    state.canvasRatioRawValue = canvasRatioRawValue;
    return state;
}

} // namespace frambolt
