/*
 * Finds the screen clip whose keyframes are being edited and hands its timing and the playhead to
 * the zoom editor. Selecting a keyframe runs this refresh first, so its values are read at the
 * current rate.
 */
#include "editor/timeline/zoom_edit_context.h"

#include "editor/model/timeline/editor_timeline.h"
#include "editor/editing_context/timeline_editing_context.h"

namespace frambolt {

void refreshZoomEditContext(TimelineEditingContext& context)
{
    EditorTimelineState& state = context.state();
    std::optional<QUuid> owner = context.tracker().editorStateUIOwnerScreenClipID();
    if (!owner)
        owner = context.editorStateTargetScreenClipID();
    // Stays empty without an owner, or when the owner is no longer on the screen track; the empty
    // value is passed on too, replacing the former clip.
    std::optional<ZoomEditClip> edited;
    if (owner) {
        for (const TimelineClip* clip : currentScreenTrackClips(state.editorTimeline)) {
            if (clip->id != *owner)
                continue;
            edited = ZoomEditClip{
                clip->startTime, clip->duration,
                zoomReferenceTiming(clip->duration, clip->zoomReferenceStartOffset,
                                    clip->zoomReferenceDuration, clip->zoomPlaybackRate),
                state.selection.selectedScreenClipID == clip->id};
            break;
        }
    }
    state.zoom.setEditedClip(edited);
    state.zoom.setPlaybackTime(state.playbackTime);
}

void selectZoomKeyframeForInspector(TimelineEditingContext& context, const QUuid& keyframeID)
{
    refreshZoomEditContext(context);
    ZoomKeyframeEditor& zoom = context.state().zoom;
    // Hands the editor its own list back; only the selected ID is new.
    if (zoom.zoomKeyframeIndex(keyframeID))
        zoom.replaceMediaZoomKeyframes(zoom.keyframes(), keyframeID, false);
}

} // namespace frambolt
