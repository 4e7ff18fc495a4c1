/*
 * Replaces the timeline's screen clips and repairs what depends on them. The commit works on a
 * copy of the project: it lays out the new clips, rebases their looks against the old segments,
 * then brings linked screen audio, camera clips and camera audio into step. Only after the copy is
 * assigned back are selection, playhead and live annotations repaired and the project saved. The
 * commit pushes no undo entry itself, so pushTimelineUndoEntry has to run before it.
 */
#include "editor/clips/screen_track_commit.h"

#include "editor/clips/camera_track_commit.h"
#include "editor/model/timeline/timeline_clip_lists.h"
#include "editor/editing_context/caption_retiming.h"
#include "editor/model/audio/linked_camera_audio.h"
#include "editor/model/audio/linked_screen_audio.h"
#include "editor/editing_context/timeline_owned_annotations.h"
#include "editor/model/timeline/timeline_queries.h"

#include "project/timeline_queries.h"

#include <QHash>

#include <algorithm>

namespace frambolt {

namespace {

constexpr double kNormalizedMinimumDuration = 0.1;

} // namespace

// Incoming start times are ignored; the order of the list decides. Durations 2, 0.04 and 3 give
// starts 0, 2 and 2.1, the second clip growing to 0.1. If `exactClipID` names that second clip, it
// keeps 0.04 and the third starts at 2.04.
std::vector<TimelineClip> normalizedContiguousScreenClips(std::vector<TimelineClip> clips,
                                                          const std::optional<QUuid>& exactClipID)
{
    double time = 0;
    for (TimelineClip& clip : clips) {
        clip.startTime = time;
        if (clip.id != exactClipID)
            clip.duration = std::max(clip.duration, kNormalizedMinimumDuration);
        time += clip.duration;
    }
    return clips;
}

void pushTimelineUndoEntry(TimelineEditingContext& context)
{
    context.history().push(context.history().timelineEntry(context.timeline()));
}

void applyScreenTrackClips(TimelineEditingContext& context, std::vector<TimelineClip> clips,
                           const ScreenTrackCommitOptions& options)
{
    const TimelineEditingContext::SelectionWrite selectionWrite(context);
    EditorTimelineState& state = context.state();
    TimelineProject project = state.editorTimeline;
    TimelineTrack* screen = firstTrack(project, TimelineTrackKind::screen);
    if (!screen)
        return;
    // The track's clips are replaced below: take the old ones out rather than copy them.
    std::vector<TimelineClip> previousScreenClips = std::move(screen->clips);
    screen->clips.clear();
    std::erase_if(previousScreenClips, [](const TimelineClip& clip) {
        return clip.duration <= kMinimumScreenSegmentDuration;
    });
    sortClipsByStart(previousScreenClips);
    // Read before the new timeline is assigned, because the end of this function compares it with
    // the owner found afterwards.
    const std::optional<QUuid> previousOwner = context.ownerScreenClipID();

    if (options.normalize) {
        clips = normalizedContiguousScreenClips(std::move(clips));
    } else {
        // Gaps between clips survive on this path. A clip at -0.5 moves to 0 with its duration
        // unchanged, and sorting follows the clamping so that it sees the final starts.
        for (TimelineClip& clip : clips) {
            clip.startTime = std::max(clip.startTime, 0.0);
            clip.duration = std::max(clip.duration, kMinimumClipExtent);
        }
        sortClipsByStart(clips);
    }

    // The looks borrow the live annotations and the baseline by pointer, so neither may be
    // replaced until the rebase has returned.
    ScreenRebaseLooks looks;
    looks.currentEditorState = [&context] { return context.currentEditorState(); };
    looks.liveAnnotations = &state.annotations;
    looks.canvasRatioRawValue = state.canvasRatioRawValue();
    looks.baselineEditorState = &state.currentProjectBaselineEditorState;
    RebasedScreenTrack rebased =
        rebasedScreenTrackClips(std::move(clips), previousScreenClips, previousOwner, looks);
    // Held back until the new timeline is in place; when empty, the live annotations stay as they
    // are.
    std::optional<std::vector<EditorAnnotation>> ownerAnnotations =
        std::move(rebased.activeOwnerAnnotations);
    screen->clips = std::move(rebased.clips);
    // What follows reads the segments' timing only.
    const std::vector<TimelineClip> updatedScreenClips = clipsWithoutLooks(screen->clips);

    const LinkedAudioMedia& media = context.services().media;
    synchronizeLinkedScreenAudioTrack(project, clipsWithoutLooks(previousScreenClips),
                                      updatedScreenClips, media);

    if (TimelineTrack* camera = firstTrack(project, TimelineTrackKind::camera)) {
        // Offline camera clips move with their segments like any other.
        std::vector<TimelineClip> previousCameraClips = previousTrackClips(*camera);
        const auto& trim = options.screenTrimContext;
        // A trim can supply its own reference clips. Positions are then derived from those instead
        // of the track's present clips, so repeated commits against one reference do not add up
        // their shifts.
        const std::vector<TimelineClip>& reference =
            trim && trim->referenceCameraClips ? *trim->referenceCameraClips : previousCameraClips;
        std::vector<TimelineClip> cameraClips = constrainedCameraClips(
            rebasedCameraClips(reference, previousScreenClips, updatedScreenClips, trim),
            updatedScreenClips);
        camera->clips = cameraClips;
        if (trim) {
            // Captions transcribed from a camera clip the trim moved follow its words.
            QHash<QUuid, const TimelineClip*> referenceByID;
            for (const TimelineClip& clip : reference)
                referenceByID.insert(clip.id, &clip);
            for (const TimelineClip& clip : cameraClips) {
                const TimelineClip* before = referenceByID.value(clip.id);
                // A camera clip that is new to the reference, or equal to it, has no captions to
                // shift.
                if (!before || *before == clip)
                    continue;
                // Annotations already changed by the rebase or by an earlier camera clip are
                // passed in, and the result replaces them, so that the shifts of several clips
                // accumulate instead of overwriting each other.
                SegmentAnnotationRewrite shifted = shiftCaptionAnnotationsAfterSourceTrim(
                    context, project, clip.id, *before, clip,
                    clampedPlaybackRate(before->zoomPlaybackRate),
                    ownerAnnotations ? &*ownerAnnotations : nullptr);
                if (shifted.activeOwnerAnnotations)
                    ownerAnnotations = std::move(shifted.activeOwnerAnnotations);
            }
        }
        synchronizeLinkedCameraAudioTrack(project, previousCameraClips, cameraClips, media);
    }

    // The single write of the timeline. The repairs below depend on it, since they query the
    // context and must see the new segments.
    state.editorTimeline = std::move(project);

    const auto hasClip = [&](const std::optional<QUuid>& id) {
        return id && findClip(updatedScreenClips, *id);
    };
    if (state.selection.selectedScreenClipID && !hasClip(state.selection.selectedScreenClipID))
        state.selection.selectedScreenClipID.reset();

    double end = 0;
    for (const TimelineClip& clip : updatedScreenClips)
        end = std::max(end, clip.startTime + clip.duration);
    // A playhead past the end is pulled back to the margin before it, and a negative one goes to
    // 0. Without clips the end is 0, and so is the playhead.
    context.setPlaybackTime(
        std::min(std::max(end - kPlayheadEndMargin, 0.0), std::max(state.playbackTime, 0.0)), true);

    // These annotations belong to the previous owner; if another segment owns the editor now,
    // assigning them would put them on the wrong one. The tracker is settled after the assignment
    // so that it takes in the state with the new annotations.
    if (previousOwner && context.ownerScreenClipID() == previousOwner && ownerAnnotations) {
        assignLiveAnnotations(context, std::move(*ownerAnnotations));
        context.tracker().settleEditorState(context.currentEditorState());
    }

    if (options.shouldAutosave)
        context.runSaveChain();
}

void refreshStoredEditorStateForScreenClipIfNeeded(TimelineEditingContext& context,
                                                   const QUuid& clipID)
{
    const EditorTimelineState& state = context.state();
    if (state.selection.selectedScreenClipID != clipID && state.currentScreenClipID != clipID &&
        context.ownerScreenClipID() != clipID)
        return;
    const auto clips = screenSegments(context.timeline());
    const TimelineClip* clip = findClip(clips, clipID);
    if (!clip)
        return;
    // The look is applied only if the hook is set, but the tracker's owner is updated either way.
    if (context.services().applyEditorState)
        context.services().applyEditorState(context.storedEditorState(*clip), false, false, clipID);
    context.tracker().setEditorStateUIOwnerClipID(clipID);
}

} // namespace frambolt
