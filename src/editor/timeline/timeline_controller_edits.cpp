// TimelineController: splitting, trimming and deleting layers.

#include "editor/timeline/timeline_controller.h"

#include "editor/audio/audio_split.h"
#include "editor/clips/camera_track_commit.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/timeline/timeline_split.h"

namespace frambolt {

// The pattern shared by the edits here: open a change scope, run the free function on the context,
// then report the edit. The scope comes first so that notices raised along the way are held until
// the command ends.
void TimelineController::applyCameraTrackClips(std::vector<TimelineClip> clips, bool shouldAutosave)
{
    const EditorChangeScope scope(m_editor);
    // The `frambolt::` prefix is needed, because inside the class the member of the same name
    // hides the free function.
    frambolt::applyCameraTrackClips(context(), std::move(clips), shouldAutosave);
    m_editor.timelineEditDidChange();
}

bool TimelineController::splitSelectedTimelineClipAtPlayhead()
{
    const EditorChangeScope scope(m_editor);
    // A refused split returns before the edit is reported, so observers are not told of a change
    // that did not happen.
    if (!frambolt::splitSelectedTimelineClipAtPlayhead(context()))
        return false;
    m_editor.timelineEditDidChange();
    return true;
}

// A query on a const controller, so it opens no scope and reports nothing. The audio check uses
// the same minimum piece as the audio split itself, so the two agree on how close to a clip's edge
// the playhead may stand.
bool TimelineController::canSplitAtPlayhead() const
{
    return splitTargetScreenClipAtPlayhead(context(), kMinimumScreenSplitHalf) ||
           splitTargetAudioClipAtPlayhead(context(), kMinimumClipSplitPiece);
}

// Moves the clip's start edge to the playhead; the result tells whether the trim took place, and a
// refusal is not reported as an edit.
bool TimelineController::trimSelectedTimelineClipLeftToPlayhead()
{
    const EditorChangeScope scope(m_editor);
    if (!trimSelectedTimelineClipToPlayhead(context(), TrimEdge::start))
        return false;
    m_editor.timelineEditDidChange();
    return true;
}

// The counterpart for the end edge, with the same rule for a refusal.
bool TimelineController::trimSelectedTimelineClipRightToPlayhead()
{
    const EditorChangeScope scope(m_editor);
    if (!trimSelectedTimelineClipToPlayhead(context(), TrimEdge::end))
        return false;
    m_editor.timelineEditDidChange();
    return true;
}

// Asks about the same edge as the left trim command, without changing anything.
bool TimelineController::canTrimSelectedTimelineClipLeftToPlayhead() const
{
    return canTrimSelectedTimelineClipToPlayhead(context(), TrimEdge::start);
}

bool TimelineController::canTrimSelectedTimelineClipRightToPlayhead() const
{
    return canTrimSelectedTimelineClipToPlayhead(context(), TrimEdge::end);
}

// Records the undo entry alone. No timeline edit is reported, since the clips are as they were; a
// caller that wants this state back must call it before its first change.
void TimelineController::pushTimelineUndoStep()
{
    const EditorChangeScope scope(m_editor);
    pushTimelineUndoEntry(context());
}

// The three optional bases are handed on untouched, so leaving them unset is a choice the free
// function resolves.
void TimelineController::applyTrimRangeToScreenClip(
    const QUuid& clipID, double sourceDuration, double trimStart, double trimEnd,
    bool shouldAutosave, const std::optional<TimelineClip>& baseClip,
    const std::optional<std::vector<EditorAnnotation>>& baseAnnotations,
    const std::optional<std::vector<TimelineClip>>& baseCameraClips)
{
    const EditorChangeScope scope(m_editor);
    frambolt::applyTrimRangeToScreenClip(context(), clipID, sourceDuration, trimStart, trimEnd,
                                         shouldAutosave, baseClip, baseAnnotations,
                                         baseCameraClips);
    m_editor.timelineEditDidChange();
}

// Goes out as a plain state change, not as a timeline edit like the trims around it.
void TimelineController::refreshStoredEditorStateForScreenClipIfNeeded(const QUuid& clipID)
{
    frambolt::refreshStoredEditorStateForScreenClipIfNeeded(context(), clipID);
    m_editor.announceStateChanged();
}

void TimelineController::applyTrimRangeToCameraClip(const QUuid& clipID, double sourceDuration,
                                                    double trimStart, double trimEnd,
                                                    bool shouldAutosave)
{
    const EditorChangeScope scope(m_editor);
    frambolt::applyTrimRangeToCameraClip(context(), clipID, sourceDuration, trimStart, trimEnd,
                                         shouldAutosave);
    m_editor.timelineEditDidChange();
}

void TimelineController::applyTimelineTrimToAudioClip(const QUuid& clipID, double sourceDuration,
                                                      double startTime, double duration,
                                                      double sourceStartOffset, bool shouldAutosave)
{
    const EditorChangeScope scope(m_editor);
    frambolt::applyTimelineTrimToAudioClip(context(), clipID, sourceDuration, startTime, duration,
                                           sourceStartOffset, shouldAutosave);
    m_editor.timelineEditDidChange();
}

// The edit is reported whatever the outcome, so a caller has to read the result to learn whether
// the trim was applied.
bool TimelineController::applyTrimRangeToAnnotation(const QUuid& annotationID,
                                                    double timelineDuration, double trimStart,
                                                    double trimEnd, bool shouldAutosave,
                                                    WordlessCaptionTrim wordless)
{
    const EditorChangeScope scope(m_editor);
    const bool applied = frambolt::applyTrimRangeToAnnotation(
        context(), annotationID, timelineDuration, trimStart, trimEnd, shouldAutosave, wordless);
    m_editor.timelineEditDidChange();
    return applied;
}

// Deletes one thing per call, with the first selection that is set winning: screen, camera, audio,
// then annotation. The commands called here open scopes of their own inside this one, which holds
// their notices until the whole deletion is done.
void TimelineController::removeFocusedItem()
{
    const EditorChangeScope scope(m_editor);
    const EditorSelection& selection = m_editor.state().selection;
    if (selection.selectedScreenClipID) {
        const std::optional<QUuid> keyframe = m_editor.state().zoom.selectedKeyframeID();
        // The keyframe is looked up, not just tested for an ID, so a selected ID that no keyframe
        // has leads to removing the clip. While the keyframe does exist, it goes and the clip
        // stays.
        if (m_editor.state().zoom.zoomKeyframeIndex(keyframe))
            removeSelectedZoomKeyframe();
        else
            removeScreenClip(*selection.selectedScreenClipID, true);
    } else if (selection.selectedCameraClipID) {
        removeSelectedCameraClip();
    } else if (selection.selectedAudioClipID) {
        removeSelectedAudioClip();
    } else if (selection.selectedAnnotationID) {
        removeAnnotationTimelineLayer(*selection.selectedAnnotationID);
    }
}

bool TimelineController::removeScreenClip(const QUuid& clipID, bool confirmDependents)
{
    const EditorChangeScope scope(m_editor);
    // The window that shows the editor answers the question (setLayerDeletionHooks); without
    // an answer a layer that others depend on stays.
    if (!frambolt::removeScreenClip(context(), clipID, confirmDependents, m_layerDeletionHooks))
        return false;
    m_editor.timelineEditDidChange();
    return true;
}

// Changes the look through `commitLook` instead of a timeline function. The keyframe list is
// copied, thinned by ID and put back whole.
void TimelineController::removeSelectedZoomKeyframe()
{
    const EditorChangeScope scope(m_editor);
    const std::optional<QUuid> selected = m_editor.state().zoom.selectedKeyframeID();
    if (!selected)
        return;
    m_editor.commitLook([&](EditorLookEdit& edit) {
        std::vector<ZelZoomKeyframe> keyframes = edit.zoom().keyframes();
        std::erase_if(keyframes, [&](const ZelZoomKeyframe& k) { return k.id == *selected; });
        edit.zoom().replaceMediaZoomKeyframes(std::move(keyframes), std::nullopt, true);
    });
}

void TimelineController::removeSelectedCameraClip()
{
    const EditorChangeScope scope(m_editor);
    // A copy, so the ID stays usable whatever the removal does to the selection.
    const std::optional<QUuid> selected = m_editor.state().selection.selectedCameraClipID;
    if (!selected)
        return;
    removeTimelineClip(context(), TimelineTrackKind::camera, *selected);
    // Cleared after the removal and before the report, so observers do not find a selection naming
    // a deleted clip.
    m_editor.workingState().selection.selectedCameraClipID.reset();
    m_editor.timelineEditDidChange();
}

// Follows the camera removal step for step on the audio track; without a selected audio clip it
// returns before touching anything.
void TimelineController::removeSelectedAudioClip()
{
    const EditorChangeScope scope(m_editor);
    const std::optional<QUuid> selected = m_editor.state().selection.selectedAudioClipID;
    if (!selected)
        return;
    removeTimelineClip(context(), TimelineTrackKind::audio, *selected);
    m_editor.workingState().selection.selectedAudioClipID.reset();
    m_editor.timelineEditDidChange();
}

void TimelineController::removeAnnotationTimelineLayer(const QUuid& annotationID)
{
    const EditorChangeScope scope(m_editor);
    // The edit is reported just when a layer was in fact removed.
    if (frambolt::removeAnnotationTimelineLayer(context(), annotationID))
        m_editor.timelineEditDidChange();
}

// Replaces the whole set of hooks; screen clip removals from then on use the new ones.
void TimelineController::setLayerDeletionHooks(LayerDeletionHooks hooks)
{
    m_layerDeletionHooks = std::move(hooks);
}

} // namespace frambolt
