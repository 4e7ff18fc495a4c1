// FramboltEditorView: the zoom cues of the screen layers on the timeline, their selection and
// the edit commands of a marker's drag (the drag itself is the timeline's zoom cue tool).

#include "editor/frambolt_editor_view.h"

#include "editor/screen_track_commit.h"
#include "editor/timeline_clip_lists.h"
#include "editor/timeline_selection.h"
#include "project/timeline_queries.h"
#include "render/editor_options.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kSeekTolerance = 0.0005;

// A segment's zoom cue, with the look's owner asked once by the caller.
std::optional<TimelineZoomCue> zoomCueOfSegment(const TimelineEditingContext& context,
                                                const EditorViewState& state,
                                                const TimelineClip& clip,
                                                const std::optional<QUuid>& owner)
{
    return timelineZoomCue(clip, context.zoomKeyframes(clip, owner),
                           owner == clip.id ? state.zoom.selectedKeyframeID() : std::nullopt);
}

} // namespace

std::optional<TimelineZoomCue> FramboltEditorView::timelineZoomCue(const TimelineClip& clip) const
{
    return zoomCueOfSegment(*m_context, m_state, clip, m_context->ownerScreenClipID());
}

bool FramboltEditorView::anyScreenSegmentHasZoomCue() const
{
    const TimelineTrack* track = firstTrack(m_state.editorTimeline, TimelineTrackKind::screen);
    if (!track)
        return false;
    const std::optional<QUuid> owner = m_context->ownerScreenClipID();
    return std::ranges::any_of(track->clips, [&](const TimelineClip& clip) {
        return clip.duration > kMinimumScreenSegmentDuration &&
               zoomCueOfSegment(*m_context, m_state, clip, owner).has_value();
    });
}

bool FramboltEditorView::timelineScreenRowContainsZoomCues(
    const std::vector<EditorTimelineClipItem>& items) const
{
    const std::vector<TimelineClip> clips = segmentsWithoutLooks(m_state.editorTimeline);
    const std::optional<QUuid> owner = m_context->ownerScreenClipID();
    return std::ranges::any_of(items, [&](const EditorTimelineClipItem& item) {
        if (!item.sourceClipID)
            return false;
        const auto clip = std::ranges::find(clips, *item.sourceClipID, &TimelineClip::id);
        return clip != clips.end() &&
               zoomCueOfSegment(*m_context, m_state, *clip, owner).has_value();
    });
}

std::vector<TimelineZoomCueHitRegion>
FramboltEditorView::timelineZoomCueHitRegions(const std::vector<EditorTimelineClipItem>& items,
                                              double trackWidth, double timelineDuration,
                                              double clipHeight) const
{
    const std::optional<QUuid> owner = m_context->ownerScreenClipID();
    return frambolt::timelineZoomCueHitRegions(
        items, segmentsWithoutLooks(m_state.editorTimeline),
        [this, &owner](const TimelineClip& clip) {
            return zoomCueOfSegment(*m_context, m_state, clip, owner);
        },
        trackWidth, timelineDuration, clipHeight);
}

void FramboltEditorView::selectZoomCueMarker(const QUuid& screenClipID, const QUuid& keyframeID,
                                             double timelineTime, bool shouldSeek)
{
    const ChangeScope scope(*this);
    const bool sameOwner = m_context->editorStateTargetScreenClipID() == screenClipID;
    frambolt::selectTimelineClip(*m_context, selection::Screen{screenClipID}, false);
    if (!sameOwner)
        m_context->applyEditorStateForScreenClip(screenClipID, false, false);
    if (shouldSeek) {
        const bool alreadyThere = std::abs(m_state.playbackTime - timelineTime) <= kSeekTolerance &&
                                  m_state.currentScreenClipID == screenClipID;
        m_context->setPlaybackTime(timelineTime, !alreadyThere);
    }
    m_settings.setSelectedScreenInspectorTabRawValue(rawValue(ScreenLayerInspectorTab::zoom));
    // Selecting loads the keyframe into the inspector's working values.
    m_state.zoom.replaceMediaZoomKeyframes(m_state.zoom.keyframes(), keyframeID, false);
    emit stateChanged();
}

void FramboltEditorView::beginZoomKeyframeDragEdit(const QUuid& screenClipID,
                                                   const QUuid& keyframeID, double timelineTime)
{
    const ChangeScope scope(*this);
    selectZoomCueMarker(screenClipID, keyframeID, timelineTime, false);
    // The undo step holds the keyframes as they are now, stored on their layer.
    m_context->flushCurrentEditorStateToOwnedScreenClipIfNeeded();
    pushTimelineUndoEntry(*m_context);
    emit stateChanged();
}

void FramboltEditorView::moveZoomKeyframeDuringDrag(const QUuid& keyframeID, double time)
{
    const ChangeScope scope(*this);
    if (const auto index = m_state.zoom.zoomKeyframeIndex(keyframeID)) {
        const std::vector<ZelZoomKeyframe> before = m_state.zoom.keyframes();
        std::vector<ZelZoomKeyframe> keyframes = before;
        keyframes[*index].time = time;
        m_state.zoom.replaceMediaZoomKeyframes(std::move(keyframes), keyframeID, false);
        if (m_state.zoom.keyframes() != before) {
            // A step of the drag, not an edit of its own: no undo step, no save. The look is
            // built once for both.
            ZelEditorState look = m_context->currentEditorState();
            m_context->tracker().settleEditorState(look);
            m_context->flushEditorStateToOwnedScreenClip(std::move(look));
        }
    }
    emit stateChanged();
}

void FramboltEditorView::endZoomKeyframeDragEdit()
{
    const ChangeScope scope(*this);
    // The look as it now stands is the committed one, so no later edit records the drag again.
    m_context->tracker().recordCommittedEditorState(m_context->currentEditorState(),
                                                    m_tracker->editorStateUIOwnerScreenClipID());
    m_context->runSaveChain();
    emit stateChanged();
}

} // namespace frambolt
