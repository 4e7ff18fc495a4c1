// TimelineZoomCueController: the zoom cues of the screen layers on the timeline, their selection
// and the edit commands of a marker's drag (the drag itself is the timeline's zoom cue tool).

#include "editor/timeline/timeline_zoom_cue_controller.h"

#include "editor/clips/screen_track_commit.h"
#include "editor/timeline/zoom_edit_context.h"
#include "editor/model/timeline/timeline_clip_lists.h"
#include "editor/editing_context/timeline_selection.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"
#include "render/editor_options.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// A playhead this close to a marker's time counts as being on it.
constexpr double kSeekTolerance = 0.0005;

// A segment's zoom cue, with the look's owner asked once by the caller.
std::optional<TimelineZoomCue> zoomCueOfSegment(const TimelineEditingContext& context,
                                                const EditorViewState& state,
                                                const TimelineClip& clip,
                                                const std::optional<QUuid>& owner)
{
    // The editor state holds one selected keyframe, that of the owner's zoom, so only the owner's
    // cue receives it; with no owner, no clip matches and none is marked selected.
    return timelineZoomCue(clip, context.zoomKeyframes(clip, owner),
                           owner == clip.id ? state.zoom.selectedKeyframeID() : std::nullopt);
}

} // namespace

std::optional<TimelineZoomCue>
TimelineZoomCueController::timelineZoomCue(const TimelineClip& clip) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return zoomCueOfSegment(context(), m_editor.state(), clip, context().ownerScreenClipID());
}

bool TimelineZoomCueController::anyScreenSegmentHasZoomCue() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const TimelineTrack* track =
        firstTrack(m_editor.state().editorTimeline, TimelineTrackKind::screen);
    if (!track)
        return false;
    const std::optional<QUuid> owner = context().ownerScreenClipID();
    // Segments no longer than the minimum are passed over even if they have keyframes. The owner
    // is looked up once above and shared by the whole scan.
    return std::ranges::any_of(track->clips, [&](const TimelineClip& clip) {
        return clip.duration > kMinimumScreenSegmentDuration &&
               zoomCueOfSegment(context(), m_editor.state(), clip, owner).has_value();
    });
}

bool TimelineZoomCueController::timelineScreenRowContainsZoomCues(
    const std::vector<EditorTimelineClipItem>& items) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const std::vector<TimelineClip> clips = segmentsWithoutLooks(m_editor.state().editorTimeline);
    const std::optional<QUuid> owner = context().ownerScreenClipID();
    return std::ranges::any_of(items, [&](const EditorTimelineClipItem& item) {
        if (!item.sourceClipID)
            return false;
        // An item whose source clip is not among the segments counts as having no cue.
        const auto clip = std::ranges::find(clips, *item.sourceClipID, &TimelineClip::id);
        return clip != clips.end() &&
               zoomCueOfSegment(context(), m_editor.state(), *clip, owner).has_value();
    });
}

std::vector<TimelineZoomCueHitRegion> TimelineZoomCueController::timelineZoomCueHitRegions(
    const std::vector<EditorTimelineClipItem>& items, double trackWidth, double timelineDuration,
    double clipHeight) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const std::optional<QUuid> owner = context().ownerScreenClipID();
    // The qualifier is needed: inside the class the plain name finds this member function, which
    // hides the free one. The callback holds the owner by reference, so it must not be kept beyond
    // this call.
    return frambolt::timelineZoomCueHitRegions(
        items, segmentsWithoutLooks(m_editor.state().editorTimeline),
        [this, &owner](const TimelineClip& clip) {
            return zoomCueOfSegment(context(), m_editor.state(), clip, owner);
        },
        trackWidth, timelineDuration, clipHeight);
}

void TimelineZoomCueController::selectZoomCueMarker(const QUuid& screenClipID,
                                                    const QUuid& keyframeID, double timelineTime,
                                                    bool shouldSeek)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    // Read before the selection below, so it tells whether the layer was already the target when
    // the marker was clicked. Only a layer that was not gets its state applied; the keyframe is
    // selected later, once that state is in place.
    const bool sameOwner = context().editorStateTargetScreenClipID() == screenClipID;
    frambolt::selectTimelineClip(context(), selection::Screen{screenClipID}, false);
    if (!sameOwner)
        context().applyEditorStateForScreenClip(screenClipID, false, false);
    if (shouldSeek) {
        // Both the time and the current layer must match: with the marker at 3.0, a playhead at
        // 3.0003 on this layer passes false to setPlaybackTime, while 3.002, or 3.0 on another
        // layer, passes true.
        const bool alreadyThere =
            std::abs(m_editor.state().playbackTime - timelineTime) <= kSeekTolerance &&
            m_editor.state().currentScreenClipID == screenClipID;
        context().setPlaybackTime(timelineTime, !alreadyThere);
    }
    m_editor.settings().setSelectedScreenInspectorTabRawValue(
        rawValue(ScreenLayerInspectorTab::zoom));
    // Selecting loads the keyframe into the inspector's working values, as a chip does.
    selectZoomKeyframeForInspector(context(), keyframeID);
    m_editor.announceStateChanged();
}

void TimelineZoomCueController::beginZoomKeyframeDragEdit(const QUuid& screenClipID,
                                                          const QUuid& keyframeID,
                                                          double timelineTime)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    // Selecting comes first so that the flush below concerns the dragged layer and not the one
    // edited before. With seeking off, timelineTime has no effect here.
    selectZoomCueMarker(screenClipID, keyframeID, timelineTime, false);
    // The undo step holds the keyframes as they are now, stored on their layer.
    context().flushCurrentEditorStateToOwnedScreenClipIfNeeded();
    pushTimelineUndoEntry(context());
    m_editor.announceStateChanged();
}

void TimelineZoomCueController::moveZoomKeyframeDuringDrag(const QUuid& keyframeID, double time)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    // A keyframe that is no longer in the state changes nothing, though the state change is still
    // announced.
    if (const auto index = m_editor.state().zoom.zoomKeyframeIndex(keyframeID)) {
        const std::vector<ZelZoomKeyframe> before = m_editor.state().zoom.keyframes();
        std::vector<ZelZoomKeyframe> keyframes = before;
        // The index refers to the list as it was before the replacement, so the copy is edited and
        // handed over whole, while the untouched one stays for the comparison below.
        keyframes[*index].time = time;
        m_editor.timelineContext().state().zoom.replaceMediaZoomKeyframes(std::move(keyframes),
                                                                          keyframeID, false);
        // Compares what the state now holds, not the list passed in, so a step that leaves the
        // keyframes as they were, such as a repeated time, writes nothing to the layer.
        if (m_editor.state().zoom.keyframes() != before) {
            // A step of the drag, not an edit of its own: no undo step, no save. The look is
            // built once for both.
            ZelEditorState look = context().currentEditorState();
            // Must precede the flush, which takes the look by move.
            context().tracker().settleEditorState(look);
            context().flushEditorStateToOwnedScreenClip(std::move(look));
        }
    }
    m_editor.announceStateChanged();
}

// Ends a drag opened by beginZoomKeyframeDragEdit, after its last move step. The steps only write
// to the layer, so the save chain for the whole drag runs here, once the look has been recorded
// under the owner the tracker names.
void TimelineZoomCueController::endZoomKeyframeDragEdit()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    // The look as it now stands is the committed one, so no later edit records the drag again.
    context().tracker().recordCommittedEditorState(
        context().currentEditorState(), context().tracker().editorStateUIOwnerScreenClipID());
    context().runSaveChain();
    m_editor.announceStateChanged();
}

} // namespace frambolt
