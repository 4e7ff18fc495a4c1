// FramboltEditorView: edge trims and start-time drags on the timeline's rows.

#include "editor/frambolt_editor_view.h"

#include "editor/camera_clip_range.h"
#include "editor/screen_track_commit.h"
#include "editor/timeline_gestures.h"
#include "editor/timeline_selection.h"
#include "project/timeline_queries.h"

#include <algorithm>

namespace frambolt {

namespace {

// In seconds, about 4.2 ms. It lets a playhead that rounding has put just beside a clip's edge
// still find that clip.
constexpr double kOwnerLookupTolerance = 1.0 / 240.0;

// The pointer leads into the vector passed in, so the caller must keep that vector alive in a
// local while using it. Null when no clip has the id.
const TimelineClip* clipWithID(const std::vector<TimelineClip>& clips, const QUuid& id)
{
    const auto found = std::ranges::find(clips, id, &TimelineClip::id);
    return found == clips.end() ? nullptr : &*found;
}

} // namespace

// Starts at most one trim: while clipTrim is set, further calls do nothing, so it can be called on
// every move of the pointer. Items without a trim target are ignored.
void FramboltEditorView::beginTimelineClipTrimIfNeeded(const EditorTimelineClipItem& item,
                                                       TrimHandle handle)
{
    TimelineDragState& drags = m_state.drags;
    if (drags.clipTrim)
        return;
    const std::optional<TimelineTrimTarget> target = timelineTrimTarget(item.selectionTarget);
    if (!target)
        return;
    const ChangeScope scope(*this);
    frambolt::selectTimelineClip(*m_context, item.selectionTarget, true);
    // Pushed before the first step changes anything, so a single undo returns to the state before
    // the drag.
    pushTimelineUndoEntry(*m_context);

    // Holds the item as it was at the start. Each update works from these values and the whole
    // translation, so rounding does not build up from step to step.
    TimelineClipTrimDragState drag{*target, handle};
    const double total = timelineDuration();
    if (const auto* camera = std::get_if<selection::Camera>(&*target)) {
        const auto clips = editorCameraClips(m_state.editorTimeline);
        const TimelineClip* clip = clipWithID(clips, camera->clipID);
        if (!clip)
            return;
        drag.originalStartTime = clip->startTime;
        drag.originalDuration = clip->duration;
        drag.originalSourceStartOffset = clip->sourceStartOffset;
    } else if (const auto* audio = std::get_if<selection::Audio>(&*target)) {
        const auto clips = standaloneEditorAudioClips(m_state.editorTimeline);
        const TimelineClip* clip = clipWithID(clips, audio->clipID);
        if (!clip)
            return;
        drag.originalStartTime = clip->startTime;
        drag.originalDuration = clip->duration;
        drag.originalSourceStartOffset = clip->sourceStartOffset;
        // Only audio needs the length of its source, which updateTimelineClipTrim passes on with
        // every step.
        drag.sourceDuration = sourceDurationForAudioClip(*clip);
    } else {
        const QUuid id = std::get<trim_target::Annotation>(*target).annotationID;
        const auto found = std::ranges::find(m_state.annotations, id, &EditorAnnotation::id);
        if (found == m_state.annotations.end())
            return;
        // Resolved against the total duration, so the drag starts from a concrete start and
        // length.
        const AnnotationResolvedTiming timing = resolvedAnnotationTiming(*found, total);
        drag.originalStartTime = timing.start;
        drag.originalDuration = timing.duration;
    }
    // Kept for the whole drag, so annotation steps are measured against the same duration even if
    // the timeline's length changes meanwhile.
    drag.timelineDurationSnapshot = total;
    drags.clipTrim = drag;
    drags.isTrimmingTimelineClip = true;
    // Clears the position left by an earlier drag, so the first move of this one is not taken for
    // a repeat.
    drags.timelineClipTrimLastQuantizedTranslationX = kNoQuantizedDragPosition;
    emit stateChanged();
}

// translationX is the distance from where the drag began, not from the last call.
void FramboltEditorView::updateTimelineClipTrim(double translationX, double trackWidth)
{
    TimelineDragState& drags = m_state.drags;
    if (!drags.clipTrim)
        return;
    const double tx = quantizedDragTranslation(translationX);
    // Moves that quantize to the position already applied are dropped, which spares a timeline
    // edit and a signal for each tiny pointer move.
    if (!isNewQuantizedDragTranslation(tx, drags.timelineClipTrimLastQuantizedTranslationX))
        return;
    drags.timelineClipTrimLastQuantizedTranslationX = tx;
    // A copy, because the calls below change the editor's state while the drag's values are still
    // in use.
    const TimelineClipTrimDragState drag = *drags.clipTrim;
    const TimelineTrimRange range = timelineTrimRange(drag, tx, trackWidth);
    // Keeps camera and audio clips from shrinking to nothing: a range from 4.0 to 3.9 gives -0.1,
    // which becomes kShortestItem. Annotations get the two ends as they are.
    const double length = std::max(range.end - range.start, timeline_gesture::kShortestItem);
    if (const auto* camera = std::get_if<selection::Camera>(&drag.target)) {
        // The false here and in the other branches holds back saving; endTimelineClipTrim saves
        // once for the whole drag.
        applyTimelineRangeToCameraClip(camera->clipID, range.start, length, false);
    } else if (const auto* audio = std::get_if<selection::Audio>(&drag.target)) {
        applyTimelineTrimToAudioClip(audio->clipID,
                                     std::max(drag.sourceDuration, timeline_gesture::kShortestItem),
                                     range.start, length, range.sourceStartOffset, false);
    } else {
        applyTrimRangeToAnnotation(std::get<trim_target::Annotation>(drag.target).annotationID,
                                   drag.timelineDurationSnapshot, range.start, range.end, false);
    }
}

void FramboltEditorView::endTimelineClipTrim()
{
    TimelineDragState& drags = m_state.drags;
    if (!drags.clipTrim)
        return;
    const ChangeScope scope(*this);
    // The drag is cleared before the save and the signal, so whoever reacts to them sees no trim
    // in progress.
    drags.clipTrim.reset();
    drags.isTrimmingTimelineClip = false;
    drags.timelineClipTrimLastQuantizedTranslationX = kNoQuantizedDragPosition;
    m_context->runSaveChain();
    emit stateChanged();
}

void FramboltEditorView::beginAnnotationTimelineStartDragIfNeeded(const QUuid& annotationID)
{
    if (m_state.drags.annotationStart)
        return;
    const auto found = std::ranges::find(m_state.annotations, annotationID, &EditorAnnotation::id);
    if (found == m_state.annotations.end())
        return;
    const AnnotationResolvedTiming timing = resolvedAnnotationTiming(*found, timelineDuration());
    // An annotation is selected together with a screen clip. The selected clip is tried first,
    // then the current one, then the one under the playhead.
    std::optional<QUuid> owner = m_state.selection.selectedScreenClipID;
    if (!owner)
        owner = m_state.currentScreenClipID;
    if (!owner) {
        const auto segments = editorScreenClips(m_state.editorTimeline);
        if (const TimelineClip* clip =
                timelineClipAt(m_state.playbackTime, segments, kOwnerLookupTolerance))
            owner = clip->id;
    }
    // With no owner found the drag still starts, but the selection stays as it was.
    beginTimelineStartDrag(m_state.drags.annotationStart,
                           TimelineStartDrag{annotationID, timing.start, timing.duration},
                           owner ? std::optional<EditorTimelineSelectionTarget>(
                                       selection::Annotation{*owner, annotationID})
                                 : std::nullopt);
}

void FramboltEditorView::updateAnnotationTimelineStartDrag(double translationX, double trackWidth)
{
    auto& drag = m_state.drags.annotationStart;
    const std::optional<double> q = nextStartDragTranslation(drag, translationX);
    if (!q)
        return;
    // An empty timeline would give a total of zero; the floor of 0.1 keeps the scale of the drag
    // above it.
    const double total = std::max(timelineDuration(), 0.1);
    const double start = annotationDragStart(*drag, *q, trackWidth, total);
    // The end is always start plus the original length, so the item moves without being stretched:
    // length 3.0 dragged to 1.5 ends at 4.5.
    applyTrimRangeToAnnotation(drag->itemID, total, start, start + drag->duration, false);
}

void FramboltEditorView::endAnnotationTimelineStartDrag()
{
    endTimelineStartDrag(m_state.drags.annotationStart);
}

void FramboltEditorView::beginCameraTimelineStartDragIfNeeded(const QUuid& cameraClipID)
{
    if (m_state.drags.cameraStart)
        return;
    const auto clips = editorCameraClips(m_state.editorTimeline);
    const TimelineClip* clip = clipWithID(clips, cameraClipID);
    if (!clip)
        return;
    // The length is raised to kShortestItem at the start, and every step reuses it, so dragging
    // does not alter it further.
    beginTimelineStartDrag(
        m_state.drags.cameraStart,
        TimelineStartDrag{cameraClipID, clip->startTime,
                          std::max(clip->duration, timeline_gesture::kShortestItem)},
        selection::Camera{cameraClipID});
}

void FramboltEditorView::updateCameraTimelineStartDrag(double translationX, double trackWidth)
{
    auto& drag = m_state.drags.cameraStart;
    const std::optional<double> q = nextStartDragTranslation(drag, translationX);
    if (!q)
        return;
    applyTimelineRangeToCameraClip(drag->itemID,
                                   cameraDragStart(*drag, *q, trackWidth, timelineDuration()),
                                   drag->duration, false);
}

void FramboltEditorView::endCameraTimelineStartDrag()
{
    endTimelineStartDrag(m_state.drags.cameraStart);
}

// Shared by annotation and camera drags, each with its own slot. The undo entry is pushed after
// the selection and before any step moves the item.
void FramboltEditorView::beginTimelineStartDrag(
    std::optional<TimelineStartDrag>& slot, const TimelineStartDrag& drag,
    const std::optional<EditorTimelineSelectionTarget>& selectionTarget)
{
    const ChangeScope scope(*this);
    slot = drag;
    if (selectionTarget)
        frambolt::selectTimelineClip(*m_context, *selectionTarget, true);
    pushTimelineUndoEntry(*m_context);
    emit stateChanged();
}

// Gives a value only when a drag is active and its quantized position is new. Callers rely on
// this: they dereference the drag without another check once they have a value.
std::optional<double>
FramboltEditorView::nextStartDragTranslation(std::optional<TimelineStartDrag>& drag,
                                             double translationX)
{
    if (!drag)
        return std::nullopt;
    const double q = quantizedDragTranslation(translationX);
    if (!isNewQuantizedDragTranslation(q, drag->lastQuantizedTranslationX))
        return std::nullopt;
    drag->lastQuantizedTranslationX = q;
    return q;
}

// Does nothing without an active drag, so a second end does not save again. The slot is emptied
// first, then the steps applied without saving are saved together.
void FramboltEditorView::endTimelineStartDrag(std::optional<TimelineStartDrag>& drag)
{
    if (!drag)
        return;
    const ChangeScope scope(*this);
    drag.reset();
    m_context->runSaveChain();
    emit stateChanged();
}

void FramboltEditorView::applyTimelineRangeToCameraClip(const QUuid& clipID, double startTime,
                                                        double duration, bool shouldAutosave)
{
    const ChangeScope scope(*this);
    frambolt::applyTimelineRangeToCameraClip(*m_context, clipID, startTime, duration,
                                             shouldAutosave);
    timelineEditDidChange();
}

void FramboltEditorView::setHoveredTimelineTrimHandle(
    const std::optional<TimelineTrimHandleID>& handle)
{
    // Ignored while the timeline bar is being resized, and when the handle is the one already
    // stored, so pointer moves over one handle signal once. An empty handle clears the hover.
    if (m_workspace.isResizingTimelineBar || m_state.pointer.hoveredTimelineTrimHandleID == handle)
        return;
    const ChangeScope scope(*this);
    m_state.pointer.hoveredTimelineTrimHandleID = handle;
    emit hoverChanged();
}

} // namespace frambolt
