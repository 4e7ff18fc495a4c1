// FramboltEditorView: splitting, trimming and deleting layers.

#include "editor/frambolt_editor_view.h"

#include "editor/audio_split.h"
#include "editor/camera_track_commit.h"
#include "editor/screen_track_commit.h"
#include "editor/timeline_split.h"
#include "editor/ui/screen_layer_deletion_dialog.h"

namespace frambolt {

// Call this after the new timeline is in m_state, because the prefetch reads it from there; called
// earlier, it would prefetch for the old clips. Methods that can fail skip it when nothing
// changed.
void FramboltEditorView::timelineEditDidChange()
{
    m_mediaPrefetch.prefetch(m_state.editorTimeline);
    emit stateChanged();
}

// Takes the clips by value and moves them on. The frambolt:: prefix is needed here and in the
// methods below: inside the class the plain name finds the member, which hides the free function
// of the same name.
void FramboltEditorView::applyCameraTrackClips(std::vector<TimelineClip> clips, bool shouldAutosave)
{
    const ChangeScope scope(*this);
    frambolt::applyCameraTrackClips(*m_context, std::move(clips), shouldAutosave);
    timelineEditDidChange();
}

// Returns false when nothing was split, and then neither prefetches nor signals.
bool FramboltEditorView::splitSelectedTimelineClipAtPlayhead()
{
    const ChangeScope scope(*this);
    if (!frambolt::splitSelectedTimelineClipAtPlayhead(*m_context))
        return false;
    timelineEditDidChange();
    return true;
}

bool FramboltEditorView::canSplitAtPlayhead() const
{
    // Either kind of target is enough, each with its own minimum piece length, so a playhead too
    // close to a screen clip's edge can still allow an audio split.
    return splitTargetScreenClipAtPlayhead(*m_context, kMinimumScreenSplitHalf) ||
           splitTargetAudioClipAtPlayhead(*m_context, kMinimumClipSplitPiece);
}

// Left means the start edge: the clip's start is brought to the playhead and its end is not the
// edge being moved. Returns false without a signal if the trim was not made.
bool FramboltEditorView::trimSelectedTimelineClipLeftToPlayhead()
{
    const ChangeScope scope(*this);
    if (!trimSelectedTimelineClipToPlayhead(*m_context, TrimEdge::start))
        return false;
    timelineEditDidChange();
    return true;
}

bool FramboltEditorView::trimSelectedTimelineClipRightToPlayhead()
{
    const ChangeScope scope(*this);
    if (!trimSelectedTimelineClipToPlayhead(*m_context, TrimEdge::end))
        return false;
    timelineEditDidChange();
    return true;
}

bool FramboltEditorView::canTrimSelectedTimelineClipLeftToPlayhead() const
{
    return canTrimSelectedTimelineClipToPlayhead(*m_context, TrimEdge::start);
}

bool FramboltEditorView::canTrimSelectedTimelineClipRightToPlayhead() const
{
    return canTrimSelectedTimelineClipToPlayhead(*m_context, TrimEdge::end);
}

// Only records the state before an edit. Call it once before a run of steps that are applied with
// shouldAutosave false, so that one undo takes back the whole run.
void FramboltEditorView::pushTimelineUndoStep()
{
    const ChangeScope scope(*this);
    pushTimelineUndoEntry(*m_context);
}

void FramboltEditorView::applyTrimRangeToScreenClip(
    const QUuid& clipID, double sourceDuration, double trimStart, double trimEnd,
    bool shouldAutosave, const std::optional<TimelineClip>& baseClip,
    const std::optional<std::vector<EditorAnnotation>>& baseAnnotations,
    const std::optional<std::vector<TimelineClip>>& baseCameraClips)
{
    const ChangeScope scope(*this);
    frambolt::applyTrimRangeToScreenClip(*m_context, clipID, sourceDuration, trimStart, trimEnd,
                                         shouldAutosave, baseClip, baseAnnotations,
                                         baseCameraClips);
    timelineEditDidChange();
}

// Signals without a prefetch, unlike the edits around it.
void FramboltEditorView::refreshStoredEditorStateForScreenClipIfNeeded(const QUuid& clipID)
{
    frambolt::refreshStoredEditorStateForScreenClipIfNeeded(*m_context, clipID);
    emit stateChanged();
}

void FramboltEditorView::applyTrimRangeToCameraClip(const QUuid& clipID, double sourceDuration,
                                                    double trimStart, double trimEnd,
                                                    bool shouldAutosave)
{
    const ChangeScope scope(*this);
    frambolt::applyTrimRangeToCameraClip(*m_context, clipID, sourceDuration, trimStart, trimEnd,
                                         shouldAutosave);
    timelineEditDidChange();
}

void FramboltEditorView::applyTimelineTrimToAudioClip(const QUuid& clipID, double sourceDuration,
                                                      double startTime, double duration,
                                                      double sourceStartOffset, bool shouldAutosave)
{
    const ChangeScope scope(*this);
    frambolt::applyTimelineTrimToAudioClip(*m_context, clipID, sourceDuration, startTime, duration,
                                           sourceStartOffset, shouldAutosave);
    timelineEditDidChange();
}

// Takes the two ends of the range, where the audio trim takes a start and a length. An annotation
// at 2.0 lasting 3.0 is passed as 2.0 and 5.0.
void FramboltEditorView::applyTrimRangeToAnnotation(const QUuid& annotationID,
                                                    double timelineDuration, double trimStart,
                                                    double trimEnd, bool shouldAutosave)
{
    const ChangeScope scope(*this);
    frambolt::applyTrimRangeToAnnotation(*m_context, annotationID, timelineDuration, trimStart,
                                         trimEnd, shouldAutosave);
    timelineEditDidChange();
}

// One item is removed per call, and the order of the branches decides which when several are
// selected: screen clip, camera clip, audio clip, annotation. An annotation is therefore reached
// only when no clip is selected.
void FramboltEditorView::removeFocusedItem()
{
    const ChangeScope scope(*this);
    const EditorSelection& selection = m_state.selection;
    if (selection.selectedScreenClipID) {
        // A selected zoom keyframe takes precedence over the screen clip it is edited on. If its
        // id no longer matches a keyframe, the clip itself is removed, after confirmation.
        const std::optional<QUuid> keyframe = m_state.zoom.selectedKeyframeID();
        if (m_state.zoom.zoomKeyframeIndex(keyframe))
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

bool FramboltEditorView::removeScreenClip(const QUuid& clipID, bool confirmDependents)
{
    const ChangeScope scope(*this);
    // A copy, so that filling in the default dialog below does not change the stored hooks.
    LayerDeletionHooks hooks = m_layerDeletionHooks;
    // The built-in dialog is used only when no hook was installed, which lets a caller answer the
    // question without showing a window.
    if (!hooks.confirmDeletingScreenLayer)
        hooks.confirmDeletingScreenLayer = [](const TimelineClip& clip,
                                              const ScreenLayerDeletionImpact& impact) {
            return confirmDeletingScreenLayer(nullptr, clip, impact);
        };
    if (!frambolt::removeScreenClip(*m_context, clipID, confirmDependents, hooks))
        return false;
    timelineEditDidChange();
    return true;
}

void FramboltEditorView::removeSelectedZoomKeyframe()
{
    const ChangeScope scope(*this);
    const std::optional<QUuid> selected = m_state.zoom.selectedKeyframeID();
    if (!selected)
        return;
    // The list is copied, filtered and put back through the look edit, so the change takes the
    // path of look changes and needs no timelineEditDidChange.
    commitLook([&](EditorLookEdit& edit) {
        std::vector<ZelZoomKeyframe> keyframes = edit.zoom().keyframes();
        std::erase_if(keyframes, [&](const ZelZoomKeyframe& k) { return k.id == *selected; });
        edit.zoom().replaceMediaZoomKeyframes(std::move(keyframes), std::nullopt, true);
    });
}

void FramboltEditorView::removeSelectedCameraClip()
{
    const ChangeScope scope(*this);
    // Copied, so the id stays valid while the clip is removed and the selection is cleared.
    const std::optional<QUuid> selected = m_state.selection.selectedCameraClipID;
    if (!selected)
        return;
    removeTimelineClip(*m_context, TimelineTrackKind::camera, *selected);
    // Without this the selection would go on naming a removed clip, and removeFocusedItem would
    // keep choosing the camera branch.
    m_state.selection.selectedCameraClipID.reset();
    timelineEditDidChange();
}

void FramboltEditorView::removeSelectedAudioClip()
{
    const ChangeScope scope(*this);
    // Same steps as for the camera clip: copy the id, remove the clip, clear the selection, then
    // announce the edit.
    const std::optional<QUuid> selected = m_state.selection.selectedAudioClipID;
    if (!selected)
        return;
    removeTimelineClip(*m_context, TimelineTrackKind::audio, *selected);
    m_state.selection.selectedAudioClipID.reset();
    timelineEditDidChange();
}

void FramboltEditorView::removeAnnotationTimelineLayer(const QUuid& annotationID)
{
    const ChangeScope scope(*this);
    // An annotation that was not removed causes no prefetch and no signal.
    if (frambolt::removeAnnotationTimelineLayer(*m_context, annotationID))
        timelineEditDidChange();
}

// Replaces all hooks at once. Hooks with an empty confirmDeletingScreenLayer bring the built-in
// dialog back.
void FramboltEditorView::setLayerDeletionHooks(LayerDeletionHooks hooks)
{
    m_layerDeletionHooks = std::move(hooks);
}

} // namespace frambolt
