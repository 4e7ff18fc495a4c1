// TimelineDeletionController: deleting layers, clips and the selected zoom keyframe.

#include "editor/timeline/timeline_deletion_controller.h"

#include "editor/timeline/audio_split.h"
#include "editor/clips/camera_track_commit.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/timeline/timeline_split.h"
#include "core/main_thread_check.h"

namespace frambolt {

// At most one item goes per call: the branches are tried in the order screen clip, camera clip,
// audio clip, annotation, and the first id that is set wins. With nothing selected the call does
// nothing.
void TimelineDeletionController::removeFocusedItem()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    const EditorSelection& selection = m_editor.state().selection;
    if (selection.selectedScreenClipID) {
        const std::optional<QUuid> keyframe = m_editor.state().zoom.selectedKeyframeID();
        // A selected zoom keyframe is considered only while a screen clip is selected, and only if
        // zoomKeyframeIndex finds it. An id that is no longer found therefore falls through to
        // deleting the whole clip, with the question about dependents switched on.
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

// A false return means that the deletion did not go through and that no timeline change was
// announced from here.
bool TimelineDeletionController::removeScreenClip(const QUuid& clipID, bool confirmDependents)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    // The window that shows the editor answers the question (setLayerDeletionHooks); without
    // an answer a layer that others depend on stays.
    if (!frambolt::removeScreenClip(context(), clipID, confirmDependents, m_layerDeletionHooks))
        return false;
    m_editor.timelineEditDidChange();
    return true;
}

// The keyframe belongs to the look, so this goes through commitLook and not through the timeline
// calls that the clip deletions use.
void TimelineDeletionController::removeSelectedZoomKeyframe()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    const std::optional<QUuid> selected = m_editor.state().zoom.selectedKeyframeID();
    if (!selected)
        return;
    m_editor.commitLook([&](EditorLookEdit& edit) {
        // The list is copied, filtered by id and handed back whole. If no keyframe has the id, the
        // same list goes back.
        std::vector<ZelZoomKeyframe> keyframes = edit.zoom().keyframes();
        std::erase_if(keyframes, [&](const ZelZoomKeyframe& k) { return k.id == *selected; });
        edit.zoom().replaceMediaZoomKeyframes(std::move(keyframes), std::nullopt, true);
    });
}

void TimelineDeletionController::removeSelectedCameraClip()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    // Held until the method returns, so it covers the reset of the selected id below. It is
    // destroyed before the change scope, which was opened first.
    const TimelineEditingContext::SelectionWrite selectionWrite(context());
    // This is a copy, so the id given to removeTimelineClip stays the same whatever happens to the
    // selection meanwhile.
    const std::optional<QUuid> selected = m_editor.state().selection.selectedCameraClipID;
    if (!selected)
        return;
    removeTimelineClip(context(), TimelineTrackKind::camera, *selected);
    // Without the reset the selection would go on naming a clip that was just removed. The change
    // is announced after it, when track and selection agree again.
    m_editor.timelineContext().state().selection.selectedCameraClipID.reset();
    m_editor.timelineEditDidChange();
}

// Follows the same steps as removeSelectedCameraClip, on the audio track: copy the id, remove the
// clip, clear the selection, announce.
void TimelineDeletionController::removeSelectedAudioClip()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    const TimelineEditingContext::SelectionWrite selectionWrite(context());
    const std::optional<QUuid> selected = m_editor.state().selection.selectedAudioClipID;
    if (!selected)
        return;
    removeTimelineClip(context(), TimelineTrackKind::audio, *selected);
    m_editor.timelineContext().state().selection.selectedAudioClipID.reset();
    m_editor.timelineEditDidChange();
}

void TimelineDeletionController::removeAnnotationTimelineLayer(const QUuid& annotationID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    // Announced only when the removal reports success, so an id that leads to no removal causes no
    // timeline change here.
    if (frambolt::removeAnnotationTimelineLayer(context(), annotationID))
        m_editor.timelineEditDidChange();
}

// Replaces the whole set of hooks. A hook left unset in the argument does not keep its earlier
// value.
void TimelineDeletionController::setLayerDeletionHooks(LayerDeletionHooks hooks)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_layerDeletionHooks = std::move(hooks);
}

} // namespace frambolt
