/*
 * Trims one edge of a timeline item from press to release. `begin` opens the drag edit and
 * captures the item's range in `m_drag`; `update` recomputes the range from those values for each
 * new translation and sends it to the edit that fits the target; `end` clears the state and closes
 * the edit. An empty `m_drag` means that no trim runs, and `update` and `end` then do nothing.
 */
#include "editor/ui/timeline/tools/edge_trim_tool.h"

#include "editor/editor_read_port.h"
#include "editor/model/timeline/editor_timeline.h"
#include "editor/model/timeline/timeline_gestures.h"
#include "editor/ui/timeline/tools/timeline_bar_frame.h"
#include "project/timeline_queries.h"
#include "editor/timeline/timeline_controller.h"
#include "editor/clips/clip_source_durations.h"

#include <algorithm>

namespace frambolt {

void EdgeTrimTool::press(const TimelineCanvasHit& hit, const TimelinePointer&)
{
    if (!hit.item || !hit.trimHandle)
        return;
    begin(*hit.item, *hit.trimHandle);
    // Applies the range for an unmoved pointer through the same path as later moves. If `begin`
    // started no trim, this returns at once.
    update(0, m_context.frame.trackWidth);
}

void EdgeTrimTool::move(const TimelinePointer& pointer)
{
    update(pointer.translation.x(), m_context.frame.trackWidth);
}

void EdgeTrimTool::release(const TimelinePointer&)
{
    end();
}

void EdgeTrimTool::addInteraction(TimelineItemInteraction& interaction) const
{
    if (m_drag)
        interaction.trimTarget = m_drag->target;
}

void EdgeTrimTool::begin(const EditorTimelineClipItem& item, TrimHandle handle)
{
    if (m_drag)
        return;
    const std::optional<TimelineTrimTarget> target = timelineTrimTarget(item.selectionTarget);
    if (!target)
        return;
    // The guard lives until `begin` returns, so it spans the opening of the edit, the reads after
    // it and the final notice.
    const auto scope = m_context.timeline.holdChangeNotice();
    m_context.timeline.edits().beginTimelineDragEdit(item.selectionTarget);

    // The values the trim starts from, read once the item is selected.
    const EditorViewState& state = m_context.reads.state();
    TimelineClipTrimDragState drag{*target, handle};
    const double total = m_context.timeline.view().timelineDuration();
    // Copies the start, length and source offset of the clip with this ID into the drag; returns
    // false, with the drag untouched, when the list has no such clip.
    const auto fromClip = [&drag](const std::vector<TimelineClip>& clips, const QUuid& id) {
        const auto clip = std::ranges::find(clips, id, &TimelineClip::id);
        if (clip == clips.end())
            return false;
        drag.originalStartTime = clip->startTime;
        drag.originalDuration = clip->duration;
        drag.originalSourceStartOffset = clip->sourceStartOffset;
        return true;
    };
    if (const auto* camera = std::get_if<selection::Camera>(&*target)) {
        if (!fromClip(editorCameraClips(state.editorTimeline), camera->clipID))
            return;
    } else if (const auto* audio = std::get_if<selection::Audio>(&*target)) {
        const auto clips = standaloneEditorAudioClips(state.editorTimeline);
        if (!fromClip(clips, audio->clipID))
            return;
        // The result can be dereferenced directly because `fromClip` has just found the same ID in
        // the same local list.
        drag.sourceDuration =
            sourceDurationForAudioClip(*std::ranges::find(clips, audio->clipID, &TimelineClip::id));
    } else {
        // `std::get` throws for another alternative, so this branch relies on a target that is a
        // camera, an audio clip or an annotation.
        const QUuid id = std::get<trim_target::Annotation>(*target).annotationID;
        const auto found = std::ranges::find(state.annotations, id, &EditorAnnotation::id);
        if (found == state.annotations.end())
            return;
        // The trim starts from the range the row draws, inside the owner segment, and stays
        // there: a stored range past the segment's end would not follow the pointer.
        const AnnotationResolvedTiming timing = resolvedAnnotationTiming(*found, total);
        // Stays null when the item is not selected as an annotation or its screen clip is not on
        // the current screen track. The trim then runs without an owner segment.
        const TimelineClip* owner = nullptr;
        const auto* selected = item.selectionTarget
                                   ? std::get_if<selection::Annotation>(&*item.selectionTarget)
                                   : nullptr;
        if (selected)
            for (const TimelineClip* clip : currentScreenTrackClips(state.editorTimeline))
                if (clip->id == selected->screenClipID)
                    owner = clip;
        const TimelineDisplayRange shown =
            timelineDisplayRange(total, owner, timing.start, timing.duration);
        drag.originalStartTime = shown.start;
        drag.originalDuration = shown.duration;
        if (owner) {
            // The drag keeps the span as plain numbers and not the clip pointer, since edits
            // during the trim can change the clips. A segment from 2 s with a length of 5 s gives
            // 2 to 7 s.
            const double start = std::max(owner->startTime, 0.0);
            drag.ownerSegment = TimelineSegmentSpan{
                start, start + std::max(owner->duration, timeline_gesture::kShortestItem)};
        }
    }
    drag.timelineDurationSnapshot = total;
    // Set only once every value is filled in, so the returns above leave no trim running.
    m_drag = drag;
    m_lastQuantizedTranslationX = kNoQuantizedDragPosition;
    m_context.changed();
}

void EdgeTrimTool::update(double translationX, double trackWidth)
{
    if (!m_drag)
        return;
    // Pointer moves that round to the translation already applied stop here, which spares a
    // repeated edit.
    const double tx = quantizedDragTranslation(translationX);
    if (!isNewQuantizedDragTranslation(tx, m_lastQuantizedTranslationX))
        return;
    m_lastQuantizedTranslationX = tx;
    // A copy, so the target and the captured values stay valid through the edit calls even if
    // `m_drag` changes meanwhile.
    const TimelineClipTrimDragState drag = *m_drag;
    const TimelineTrimRange range = timelineTrimRange(drag, tx, trackWidth);
    // The camera and audio edits take a length with this floor; the annotation edit gets the
    // range's own end instead.
    const double length = std::max(range.end - range.start, timeline_gesture::kShortestItem);
    if (const auto* camera = std::get_if<selection::Camera>(&drag.target)) {
        m_context.timeline.edits().applyTimelineRangeToCameraClip(camera->clipID, range.start,
                                                                  length, false);
    } else if (const auto* audio = std::get_if<selection::Audio>(&drag.target)) {
        m_context.timeline.edits().applyTimelineTrimToAudioClip(
            audio->clipID, std::max(drag.sourceDuration, timeline_gesture::kShortestItem),
            range.start, length, range.sourceStartOffset, false);
    } else {
        m_context.timeline.edits().applyTrimRangeToAnnotation(
            std::get<trim_target::Annotation>(drag.target).annotationID,
            drag.timelineDurationSnapshot, range.start, range.end, false,
            WordlessCaptionTrim::refuse);
    }
}

void EdgeTrimTool::end()
{
    if (!m_drag)
        return;
    // Cleared before the edit is closed, so code that reads `drag()` during the calls below
    // already finds no trim.
    m_drag.reset();
    m_lastQuantizedTranslationX = kNoQuantizedDragPosition;
    m_context.timeline.edits().endTimelineDragEdit();
    m_context.changed();
}

} // namespace frambolt
