/*
 * Deletes layers from the timeline along three paths: screen segments with the camera clips on
 * them, single clips of a given track, and annotations through the segment that owns them. Each
 * path looks its target up before it pushes the undo entry, so an unknown ID leaves no entry
 * behind. The entry is pushed before the first change to the context. Track edits are made on a
 * copy of the project, which then replaces the one in the context.
 */
#include "editor/clips/layer_deletion.h"

#include "editor/clips/camera_track_commit.h"
#include "editor/model/timeline/timeline_clip_lists.h"
#include "editor/model/audio/linked_camera_audio.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/editing_context/timeline_owned_annotations.h"
#include "editor/editing_context/timeline_selection.h"
#include "project/timeline_queries.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace frambolt {

namespace {

QString counted(int count, const char* singular, const char* plural)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? singular : plural));
}

// Does nothing when the track or the owner is missing. That lets removeTimelineClip call it for
// the screen and the camera track in turn without knowing which one holds the owner.
void clearAppliedAudio(TimelineProject& project, TimelineTrackKind kind, const QUuid& ownerID)
{
    TimelineTrack* track = firstTrack(project, kind);
    if (!track)
        return;
    const auto owner = std::ranges::find(track->clips, ownerID, &TimelineClip::id);
    if (owner == track->clips.end())
        return;
    owner->appliedAudioSourceURL.reset();
    owner->appliedAudioSourceStartOffset.reset();
    owner->audioProcessingMetadata.reset();
}

} // namespace

// Finds a camera clip's segment with screenSegment, the same test that
// pruneDependentCameraClipsForDeletedScreenLayer uses to pick the clips it removes.
ScreenLayerDeletionImpact screenLayerDeletionImpact(const TimelineEditingContext& context,
                                                    const TimelineClip& clip)
{
    ScreenLayerDeletionImpact impact;
    const auto segments = screenSegments(context.timeline());
    for (const TimelineClip& camera : editorCameraClips(context.timeline())) {
        const TimelineClip* segment = screenSegment(camera, segments);
        if (segment && segment->id == clip.id)
            ++impact.cameraClipCount;
    }
    impact.annotationCount =
        int(editorAnnotations(context.editorState(clip), context.annotationLayout()).size());
    return impact;
}

QString screenLayerDeletionDependencySummary(const ScreenLayerDeletionImpact& impact)
{
    QStringList parts;
    if (impact.cameraClipCount >= 1)
        parts << counted(impact.cameraClipCount, "camera layer", "camera layers");
    if (impact.annotationCount >= 1)
        parts << counted(impact.annotationCount, "annotation", "annotations");
    if (parts.isEmpty())
        return QStringLiteral("its dependent layers");
    // Taking the last part out first leaves the list empty when there was only one, which then
    // stands alone. Two camera clips and one annotation read "2 camera layers and 1 annotation".
    const QString last = parts.takeLast();
    return parts.isEmpty() ? last
                           : parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString screenLayerDeletionMessageText(const TimelineClip& clip)
{
    return QStringLiteral("Delete \"%1\"?").arg(QFileInfo(clip.sourceURL.path()).fileName());
}

QString screenLayerDeletionInformativeText(const ScreenLayerDeletionImpact& impact)
{
    return QStringLiteral("Deleting this image/video layer will also delete ") +
           screenLayerDeletionDependencySummary(impact) +
           QStringLiteral(". Any linked camera audio for those layers will be removed too.");
}

bool removeScreenClip(TimelineEditingContext& context, const QUuid& clipID, bool confirmDependents,
                      const LayerDeletionHooks& hooks)
{
    const std::vector<TimelineClip> segments = screenSegments(context.timeline());
    const TimelineClip* clip = findClip(segments, clipID);
    if (!clip)
        return false;
    // The timeline keeps at least one screen segment. The refusal comes before any question to the
    // user, and toast and log are skipped when their hooks are not set.
    if (segments.size() < 2) {
        if (hooks.showToast)
            hooks.showToast(kLastLayerToast, kLayerToastSeconds);
        if (hooks.appendLog)
            hooks.appendLog(kLastLayerLogLine);
        return false;
    }
    const ScreenLayerDeletionImpact impact = screenLayerDeletionImpact(context, *clip);
    // A missing confirmation hook counts as a refusal. Without `confirmDependents`, or when
    // nothing depends on the segment, the deletion goes ahead unasked.
    if (confirmDependents && (impact.cameraClipCount >= 1 || impact.annotationCount >= 1)) {
        if (!hooks.confirmDeletingScreenLayer || !hooks.confirmDeletingScreenLayer(*clip, impact))
            return false;
    }
    std::vector<TimelineClip> remaining;
    for (const TimelineClip& segment : segments) {
        if (segment.id != clipID)
            remaining.push_back(segment);
    }
    // Must come before the prune, which already writes to the context's timeline; an entry pushed
    // later would miss the camera clips removed there.
    pushTimelineUndoEntry(context);
    // Gets the segment list from before the deletion, because a camera clip can be matched to the
    // deleted segment only while that segment is in the list.
    pruneDependentCameraClipsForDeletedScreenLayer(context, clipID, segments);
    ScreenTrackCommitOptions options;
    options.normalize = true;
    applyScreenTrackClips(context, std::move(remaining), options);
    return true;
}

// Pushes no undo entry and does not save; the caller has to do the first beforehand and commit the
// screen track afterwards. When no camera clip sits on the segment, the context is left untouched.
void pruneDependentCameraClipsForDeletedScreenLayer(
    TimelineEditingContext& context, const QUuid& screenClipID,
    const std::vector<TimelineClip>& previousScreenClips)
{
    TimelineProject project = context.timeline();
    TimelineTrack* camera = firstTrack(project, TimelineTrackKind::camera);
    if (!camera)
        return;
    const std::vector<TimelineClip> previous = previousTrackClips(*camera);
    const auto onDeletedLayer = [&](const TimelineClip& clip) {
        const TimelineClip* segment = screenSegment(clip, previousScreenClips);
        return segment && segment->id == screenClipID;
    };
    if (std::erase_if(camera->clips, onDeletedLayer) == 0)
        return;
    const std::vector<TimelineClip> kept = previousTrackClips(*camera);
    synchronizeLinkedCameraAudioTrack(project, previous, kept, context.services().media);
    context.state().editorTimeline = std::move(project);
}

// Works on one track and asks for no confirmation. The last-layer check and the pruning of
// dependent camera clips belong to removeScreenClip, so a caller passing the screen track gets
// neither.
bool removeTimelineClip(TimelineEditingContext& context, TimelineTrackKind kind,
                        const QUuid& clipID)
{
    TimelineProject project = context.timeline();
    TimelineTrack* track = firstTrack(project, kind);
    if (!track)
        return false;
    const auto found = std::ranges::find(track->clips, clipID, &TimelineClip::id);
    if (found == track->clips.end())
        return false;
    // A copy, since the erase below invalidates `found` while the link is still needed after it.
    const TimelineClip removed = *found;
    const std::vector<TimelineClip> previousCamera = kind == TimelineTrackKind::camera
                                                         ? previousTrackClips(*track)
                                                         : std::vector<TimelineClip>{};
    pushTimelineUndoEntry(context);
    std::erase_if(track->clips, [&](const TimelineClip& clip) { return clip.id == clipID; });
    // Removing linked audio also clears the applied audio source, offset and processing data on
    // the clip it was linked to, so that clip no longer refers to them.
    if (kind == TimelineTrackKind::audio && removed.linkedClipID) {
        clearAppliedAudio(project, TimelineTrackKind::screen, *removed.linkedClipID);
        clearAppliedAudio(project, TimelineTrackKind::camera, *removed.linkedClipID);
    }
    if (kind == TimelineTrackKind::camera)
        synchronizeLinkedCameraAudioTrack(project, previousCamera, previousTrackClips(*track),
                                          context.services().media);
    context.state().editorTimeline = std::move(project);
    // Selection and playhead are adjusted after the new timeline is in the context and before the
    // save.
    synchronizeSelectionAfterTimelineMutation(context);
    context.keepPlayheadInsideTimeline();
    context.runSaveChain();
    return true;
}

bool removeAnnotationTimelineLayer(TimelineEditingContext& context, const QUuid& annotationID)
{
    // Lives until the function returns, so the selection changes at the end still fall within its
    // scope.
    const TimelineEditingContext::SelectionWrite selectionWrite(context);
    const auto owned = timelineOwnedAnnotation(context, annotationID);
    if (!owned)
        return false;
    pushTimelineUndoEntry(context);
    // Only the owning segment's ID is passed, and the callback erases by annotation ID from the
    // list it is handed.
    const bool changed = mutateTimelineOwnerAnnotations(
        context, {owned->ownerScreenClipID},
        [&](const QUuid&, std::vector<EditorAnnotation>& annotations) {
            std::erase_if(annotations, [&](const EditorAnnotation& annotation) {
                return annotation.id == annotationID;
            });
        });
    if (!changed)
        return false;
    EditorTimelineState& state = context.state();
    if (state.selection.selectedAnnotationID == annotationID)
        state.selection.selectedAnnotationID.reset();
    // The selected ID is cleared only if it named the removed annotation, but drag state and text
    // editing flags are reset after any successful removal.
    clearSelectionDragState(state.pointer);
    state.selection.isEditingSelectedText = false;
    state.selection.isAnnotationTextFieldFocused = false;
    state.selection.isHTMLAnnotationCodeFocused = false;
    return true;
}

} // namespace frambolt
