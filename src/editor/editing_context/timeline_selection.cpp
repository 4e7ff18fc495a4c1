/*
 * Changes the editor's selection and keeps the playhead, the look owner and the inspector controls
 * consistent with it. Selecting first records the old style target and owner, then clears the clip
 * IDs, then lets the branch for the target set its ID and move the playhead or apply a look.
 * Annotations take a longer path, because their owner's look has to be live before the inspector
 * can load from it. The writes of the selection run under a SelectionWrite, which announces the
 * difference when it ends. The remaining functions answer selection queries, drop IDs of removed
 * clips and reset pointer state.
 */
#include "editor/editing_context/timeline_selection.h"

#include "editor/model/timeline/timeline_clip_lists.h"
#include "editor/editing_context/timeline_owned_annotations.h"
#include "editor/model/timeline/timeline_queries.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Seconds. When the right segment is already showing, a smaller move of the playhead asks for no
// video seek.
constexpr double kPlayheadMoveTolerance = 0.0005;
// Seconds kept between a chosen playhead time and the start or end of a clip or annotation.
constexpr double kSelectionStartOffset = 0.0001;
constexpr double kAnnotationSeekOffset = 0.001;

bool playheadInside(double playhead, const TimelineClip& clip)
{
    return playhead >= clip.startTime - kPlayheadLookupTolerance &&
           playhead < clip.startTime + std::max(clip.duration, kMinimumClipExtent) -
                          kPlayheadLookupTolerance;
}

void clearEditingFlags(EditorSelection& selection)
{
    selection.isEditingSelectedText = false;
    selection.isAnnotationTextFieldFocused = false;
    selection.isHTMLAnnotationCodeFocused = false;
}

// Leaves the clip IDs alone; selectTimelineClip has reset them before it sets the new one.
void clearItemSelection(EditorSelection& selection)
{
    selection.selectedAnnotationID.reset();
    clearEditingFlags(selection);
}

// `previousTarget` has to be read before the selection changes. Clearing a selected screen clip
// can make the current segment the style target, and its stored look is then applied.
void applyStoredLookIfTargetMoved(TimelineEditingContext& context,
                                  const std::optional<QUuid>& previousTarget)
{
    const std::optional<QUuid> target = context.editorStateTargetScreenClipID();
    if (target && target != previousTarget)
        context.applyEditorStateForScreenClip(*target, false, true);
}

// The order matters: the playhead moves first, then the owner's look is made live, and only then
// are the ID set and the controls loaded from the live annotation.
void selectAnnotation(TimelineEditingContext& context, const selection::Annotation& target)
{
    EditorTimelineState& state = context.state();
    const auto sorted = editorScreenClips(context.timeline());
    const TimelineClip* atPlayhead =
        timelineClipAt(state.playbackTime, sorted, kPlayheadLookupTolerance);
    // Inside the owning clip the playhead stays where it is, even if the annotation is not shown
    // at that moment. It also stays when no time is found because the owner is not on the screen
    // track.
    if (!atPlayhead || atPlayhead->id != target.screenClipID) {
        if (auto time = playbackTimeForAnnotationSelection(context, target.annotationID,
                                                           target.screenClipID)) {
            // A seek is also needed without a real move when the players still show another
            // segment.
            const bool seek = std::abs(state.playbackTime - *time) > kPlayheadMoveTolerance ||
                              state.currentScreenClipID != target.screenClipID;
            context.setPlaybackTime(*time, seek);
        }
    }
    const auto hasLive = [&] {
        return std::ranges::find(state.annotations, target.annotationID, &EditorAnnotation::id) !=
               state.annotations.end();
    };
    // The clip IDs are already reset, so the style target is the current segment or the one at the
    // playhead. Even when that is the right clip, its look is applied again if the live list lacks
    // the annotation.
    if (context.editorStateTargetScreenClipID() != target.screenClipID || !hasLive())
        context.applyEditorStateForScreenClip(target.screenClipID, false, false);
    state.selection.selectedAnnotationID = target.annotationID;

    // Looked up only now, since applying a look can replace the live list and would leave an
    // earlier iterator dangling. Without a match the ID stays selected and the controls keep their
    // values.
    auto live = std::ranges::find(state.annotations, target.annotationID, &EditorAnnotation::id);
    if (live != state.annotations.end()) {
        AnnotationInspectorControls& controls = state.inspector;
        const auto* text = live->geometry.asText();
        const QString html =
            live->htmlContent.value_or(AnnotationInspectorControls::defaultHTMLAnnotationContent());
        const bool isHTML = live->tool == EditorTool::html;
        // Has to be worked out before the controls are overwritten below, or the comparison would
        // find no difference.
        const bool loads = !isSameColor(controls.annotationColor, live->color) ||
                           (text && controls.textAnnotationContent != text->value) ||
                           (isHTML && controls.htmlAnnotationContent != html);
        controls.annotationColor = live->color;
        if (text)
            controls.textAnnotationContent = text->value;
        if (isHTML)
            controls.htmlAnnotationContent = html;
        // Loading the controls is no edit: the look they make is settled as it stands.
        if (loads)
            context.tracker().settleEditorState(context.currentEditorState());
    }
    clearEditingFlags(state.selection);
}

} // namespace

// The camera, audio and empty cases end in the look check at the bottom; the screen and annotation
// cases handle the look themselves and return before it.
void selectTimelineClip(TimelineEditingContext& context,
                        const std::optional<EditorTimelineSelectionTarget>& target,
                        bool seekToClipStart)
{
    const TimelineEditingContext::SelectionWrite write(context);
    EditorTimelineState& state = context.state();
    EditorSelection& selection = state.selection;
    // Both are read before the IDs are reset, because the style target depends on the selected
    // screen clip.
    const std::optional<QUuid> previousTarget = context.editorStateTargetScreenClipID();
    const std::optional<QUuid> previousOwner = context.ownerScreenClipID();
    selection.selectedScreenClipID.reset();
    selection.selectedCameraClipID.reset();
    selection.selectedAudioClipID.reset();

    if (!target) {
        clearItemSelection(selection);
    } else if (const auto* camera = std::get_if<selection::Camera>(&*target)) {
        selection.selectedCameraClipID = camera->clipID;
        clearItemSelection(selection);
    } else if (const auto* audio = std::get_if<selection::Audio>(&*target)) {
        selection.selectedAudioClipID = audio->clipID;
        clearItemSelection(selection);
        if (seekToClipStart) {
            const auto clips = standaloneEditorAudioClips(context.timeline());
            if (const TimelineClip* clip = findClip(clips, audio->clipID)) {
                if (playheadInside(state.playbackTime, *clip))
                    return;
                context.setPlaybackTime(clip->startTime, true);
            }
        }
    } else if (const auto* screen = std::get_if<selection::Screen>(&*target)) {
        selection.selectedScreenClipID = screen->clipID;
        clearItemSelection(selection);
        // Target and owner can differ: a clip may already be the style target while another one
        // still owns the working look, and then its look has to be applied as well.
        const bool lookMoves = previousTarget != screen->clipID || previousOwner != screen->clipID;
        if (seekToClipStart) {
            const auto clips = screenSegments(context.timeline());
            const TimelineClip* clip = findClip(clips, screen->clipID);
            if (!clip) {
                context.applyEditorStateForScreenClip(screen->clipID, false, true);
            } else if (playheadInside(state.playbackTime, *clip)) {
                if (lookMoves)
                    context.applyEditorStateForScreenClip(screen->clipID, false, true);
            } else {
                // No look is applied here directly: setPlaybackTime synchronizes the media, which
                // brings the active segment in line with the new playhead.
                context.setPlaybackTime(clip->startTime, true);
            }
        } else if (lookMoves) {
            context.applyEditorStateForScreenClip(screen->clipID, false, true);
        }
        return;
    } else if (const auto* annotation = std::get_if<selection::Annotation>(&*target)) {
        selectAnnotation(context, *annotation);
        return;
    }
    applyStoredLookIfTargetMoved(context, previousTarget);
}

bool isTimelineClipSelected(const TimelineEditingContext& context,
                            const std::optional<EditorTimelineSelectionTarget>& target)
{
    return isTimelineItemSelected(context.state().selection, target);
}

// An absent target is never selected, not even when the selection is empty. The last branch takes
// whatever is not a screen, camera or audio target, so a new kind of target needs its own branch.
bool isTimelineItemSelected(const EditorSelection& selection,
                            const std::optional<EditorTimelineSelectionTarget>& target)
{
    if (!target)
        return false;
    return std::visit(
        [&](const auto& item) {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, selection::Screen>)
                return selection.selectedScreenClipID == item.clipID;
            else if constexpr (std::is_same_v<T, selection::Camera>)
                return selection.selectedCameraClipID == item.clipID;
            else if constexpr (std::is_same_v<T, selection::Audio>)
                return selection.selectedAudioClipID == item.clipID;
            else
                return selection.selectedAnnotationID == item.annotationID;
        },
        *target);
}

// For a clip from 2.0 to 5.0, `fallback` is 2.0001 and `upper` 4.9999. An annotation shown from
// 3.0 for 1.0 s offers 3.001, 3.9999 and 4.9999, and the smallest, 3.001, is returned.
std::optional<double> playbackTimeForAnnotationSelection(const TimelineEditingContext& context,
                                                         const QUuid& annotationID,
                                                         const QUuid& ownerScreenClipID)
{
    const auto clips = screenSegments(context.timeline());
    const TimelineClip* owner = findClip(clips, ownerScreenClipID);
    if (!owner)
        return std::nullopt;
    const double start = owner->startTime;
    const double end = start + std::max(owner->duration, kMinimumClipExtent);
    // The inner max keeps the upper bound of the clamp from falling below 0, which std::clamp
    // requires.
    const double fallback =
        std::clamp(start + kSelectionStartOffset, 0.0, std::max(end - kSelectionStartOffset, 0.0));
    const double upper = std::max(fallback, end - kSelectionStartOffset);
    const std::vector<EditorAnnotation> annotations =
        context.ownerScreenClipID() == ownerScreenClipID
            ? context.state().annotations
            : editorAnnotations(context.editorState(*owner), context.annotationLayout());
    auto found = std::ranges::find(annotations, annotationID, &EditorAnnotation::id);
    // An annotation missing from the owner's list still gives a time just inside the clip, so the
    // owner can be shown.
    if (found == annotations.end())
        return fallback;
    const double total = context.timelineDuration();
    const AnnotationResolvedTiming timing = resolvedAnnotationTiming(*found, total);
    const TimelineDisplayRange shown =
        timelineDisplayRange(total, owner, timing.start, timing.duration);
    // An annotation reaching past its owner is cut at the clip's end, as another segment may be
    // showing after it.
    const double shownEnd =
        std::min(shown.start + std::max(shown.duration, kMinimumClipExtent), end);
    // For a very short annotation the second value is the smallest, which keeps the time before
    // its end. Neither of the first two can fall below `fallback`, so the result stays inside the
    // clip.
    return std::min({std::max(shown.start + kAnnotationSeekOffset, fallback),
                     std::max(shownEnd - kSelectionStartOffset, fallback), upper});
}

// Alpha counts too, so colors that differ only in opacity are different.
bool isSameColor(const RGBAColorData& a, const RGBAColorData& b)
{
    return std::abs(a.red - b.red) < 0.01 && std::abs(a.green - b.green) < 0.01 &&
           std::abs(a.blue - b.blue) < 0.01 && std::abs(a.alpha - b.alpha) < 0.01;
}

// Meant to run once the changed timeline is in the state. The selected annotation is not checked
// here; assignLiveAnnotations drops it when it leaves the live list.
void synchronizeSelectionAfterTimelineMutation(TimelineEditingContext& context)
{
    const TimelineEditingContext::SelectionWrite write(context);
    EditorSelection& selection = context.state().selection;
    const TimelineProject& timeline = context.timeline();
    if (selection.selectedScreenClipID &&
        !findClip(segmentsWithoutLooks(timeline), *selection.selectedScreenClipID))
        selection.selectedScreenClipID.reset();
    // Only the first track of the kind is searched, and a missing track counts as the clip being
    // gone.
    const auto trackHolds = [&](TimelineTrackKind kind, const QUuid& id) {
        const TimelineTrack* track = firstTrack(timeline, kind);
        return track && findClip(track->clips, id);
    };
    if (selection.selectedCameraClipID &&
        !trackHolds(TimelineTrackKind::camera, *selection.selectedCameraClipID))
        selection.selectedCameraClipID.reset();
    if (selection.selectedAudioClipID &&
        !trackHolds(TimelineTrackKind::audio, *selection.selectedAudioClipID))
        selection.selectedAudioClipID.reset();
}

void clearSelectionDragState(EditorPointerState& pointer)
{
    pointer.selectionDragStart.reset();
    pointer.selectionLastPoint.reset();
    pointer.selectionOriginalGeometry.reset();
    pointer.selectionDragCurrent.reset();
    if (!pointer.selectionSmartGuides.empty())
        pointer.selectionSmartGuides.clear();
}

void deselectAllEditorElements(TimelineEditingContext& context)
{
    // selectTimelineClip has its own write, which ends before the hover is reset; this outer one
    // covers the hover as well.
    const TimelineEditingContext::SelectionWrite write(context);
    // The seek flag has no effect here, since the branch without a target does not look at it.
    selectTimelineClip(context, std::nullopt, true);
    EditorPointerState& pointer = context.state().pointer;
    pointer.hoveredAnnotationID.reset();
    pointer.hoveredPreviewLayerTarget.reset();
    clearSelectionDragState(pointer);
    clearEditingFlags(context.state().selection);
}

} // namespace frambolt
