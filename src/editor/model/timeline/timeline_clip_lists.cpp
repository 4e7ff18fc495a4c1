/*
 * Builds filtered copies of timeline clips, most of them stripped of the look so that copying
 * stays cheap. The list versions all go through the single-clip copy, and the segment versions
 * drop short clips first. Camera clips have a minimum length of their own and are then fitted to
 * segments the caller supplies.
 */
#include "editor/model/timeline/timeline_clip_lists.h"

#include "project/timeline_queries.h"

namespace frambolt {

std::vector<TimelineClip> previousTrackClips(const TimelineTrack& track)
{
    std::vector<TimelineClip> clips;
    for (const TimelineClip& clip : track.clips) {
        if (clip.duration > kMinimumScreenSegmentDuration)
            clips.push_back(clip);
    }
    // Sorting works on the copies, so the track keeps its own order.
    sortClipsByStart(clips);
    return clips;
}

TimelineClip clipWithoutLook(const TimelineClip& clip)
{
    // Fields are copied one by one into a default clip, so whatever is not listed here falls back
    // to its default. A field added to TimelineClip must be added here too if comparisons of these
    // lists are to notice it.
    TimelineClip light;
    light.id = clip.id;
    light.name = clip.name;
    light.sourceURL = clip.sourceURL;
    light.startTime = clip.startTime;
    light.duration = clip.duration;
    light.sourceStartOffset = clip.sourceStartOffset;
    light.zoomPlaybackRate = clip.zoomPlaybackRate;
    light.appliedAudioSourceURL = clip.appliedAudioSourceURL;
    light.appliedAudioSourceStartOffset = clip.appliedAudioSourceStartOffset;
    light.linkedClipID = clip.linkedClipID;
    light.zoomReferenceStartOffset = clip.zoomReferenceStartOffset;
    light.zoomReferenceDuration = clip.zoomReferenceDuration;
    light.audioVolume = clip.audioVolume;
    light.isMuted = clip.isMuted;
    light.isHidden = clip.isHidden;
    light.audioProcessingMetadata = clip.audioProcessingMetadata;
    return light;
}

std::vector<TimelineClip> clipsWithoutLooks(const std::vector<TimelineClip>& clips)
{
    std::vector<TimelineClip> light;
    light.reserve(clips.size());
    for (const TimelineClip& clip : clips)
        light.push_back(clipWithoutLook(clip));
    return light;
}

std::vector<TimelineClip> segmentsWithoutLooks(const std::vector<TimelineClip>& clips)
{
    std::vector<TimelineClip> light;
    light.reserve(clips.size());
    for (const TimelineClip& clip : clips) {
        // The test comes before the copy, so dropped clips cost nothing. A clip of exactly the
        // minimum length is dropped.
        if (clip.duration > kMinimumScreenSegmentDuration)
            light.push_back(clipWithoutLook(clip));
    }
    return light;
}

std::vector<TimelineClip> segmentsWithoutLooks(const TimelineProject& timeline)
{
    const TimelineTrack* screen = firstTrack(timeline, TimelineTrackKind::screen);
    // A timeline without a screen track gives an empty list.
    return screen ? segmentsWithoutLooks(screen->clips) : std::vector<TimelineClip>{};
}

std::vector<TimelineClip> cameraClipsFittedToSegments(const TimelineProject& timeline,
                                                      const std::vector<TimelineClip>& segments)
{
    std::vector<TimelineClip> clips;
    if (const TimelineTrack* camera = firstTrack(timeline, TimelineTrackKind::camera)) {
        for (const TimelineClip& clip : camera->clips) {
            if (clip.duration > kMinimumClipExtent)
                clips.push_back(clip);
        }
    }
    // Without a camera track the fitting simply receives an empty list.
    return constrainedCameraClips(clips, segments);
}

} // namespace frambolt
