/*
 * Rebuilds the camera track on a copy of the timeline and swaps the copy in once the linked audio
 * has been brought in step. Selection, preview and saving come after the swap, so they work on the
 * new state. The link test is separate and reads only the two clips it is given.
 */
#include "editor/clips/camera_track_commit.h"

#include "editor/model/audio/linked_camera_audio.h"
#include "editor/model/timeline/timeline_clip_lists.h"
#include "project/timeline_queries.h"

#include <algorithm>

namespace frambolt {

void applyCameraTrackClips(TimelineEditingContext& context, std::vector<TimelineClip> clips,
                           bool shouldAutosave)
{
    EditorTimelineState& state = context.state();
    TimelineProject project = state.editorTimeline;
    TimelineTrack* camera = firstTrack(project, TimelineTrackKind::camera);
    if (!camera)
        return;
    // Offline clips count as present before the change too, so their linked audio stays.
    const std::vector<TimelineClip> previous = previousTrackClips(*camera);
    std::vector<TimelineClip> updated =
        constrainedCameraClips(clips, segmentsWithoutLooks(project));
    // `previous` has to be read before this assignment, because the audio step compares the track
    // before and after.
    camera->clips = updated;
    synchronizeLinkedCameraAudioTrack(project, previous, updated, context.services().media);
    state.editorTimeline = std::move(project);

    auto& selected = state.selection.selectedCameraClipID;
    if (selected && !findClip(updated, *selected))
        selected.reset();
    // The screen-only hook is a fallback, used when no layer hook is set; with neither, the commit
    // still goes on to the save.
    if (context.services().synchronizeLayerMedia)
        context.services().synchronizeLayerMedia(true);
    else if (context.services().synchronizeScreenMedia)
        context.services().synchronizeScreenMedia(true);
    if (shouldAutosave)
        context.runSaveChain();
}

bool isAudioClipLinked(const TimelineClip& clip, const TimelineClip& audioClip)
{
    if (audioClip.linkedClipID && *audioClip.linkedClipID == clip.id)
        return true;
    // An audio clip linked to some other clip can still match here, by file and overlap.
    if (!sameStandardizedFile(clip.sourceURL, audioClip.sourceURL))
        return false;
    // Both comparisons are strict, so spans that only touch do not count: a clip from 0 to 2 and
    // audio starting at 2 are apart.
    return clip.startTime <
               audioClip.startTime + std::max(audioClip.duration, kMinimumClipExtent) &&
           audioClip.startTime < clip.startTime + std::max(clip.duration, kMinimumClipExtent);
}

} // namespace frambolt
