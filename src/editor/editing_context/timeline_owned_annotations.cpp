/*
 * Gathers the annotations of the screen segments into one ordered list, finds single entries in
 * it, and edits the lists of chosen segments. The segment that owns the working look is read from
 * the live list in the state, the others from their looks. An edit works on a copy of the project
 * and writes it back only if a serialized list changed; then the live list is replaced and the
 * project saved, in that order. Replacing the live list also repairs the annotation selection.
 */
#include "editor/editing_context/timeline_owned_annotations.h"

#include "editor/model/timeline/timeline_queries.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Seconds. Starts closer than this count as equal when sorting, and a clip's window is shifted
// earlier by it when a duplicate looks for its clip.
constexpr double kOwnedAnnotationTolerance = 0.0001;

} // namespace

std::vector<TimelineOwnedAnnotation> timelineOwnedAnnotations(const TimelineEditingContext& context)
{
    std::vector<TimelineOwnedAnnotation> owned;
    const std::optional<QUuid> owner = context.ownerScreenClipID();
    const AnnotationLayoutContext layout = context.annotationLayout();
    for (const TimelineClip& clip : screenSegments(context.timeline())) {
        // The live list may be ahead of the look stored on the owner clip, so the stored one is
        // not read for it.
        const std::vector<EditorAnnotation> annotations =
            owner == clip.id ? context.state().annotations
                             : editorAnnotations(context.editorState(clip), layout);
        for (const EditorAnnotation& annotation : annotations)
            owned.push_back({clip.id, serializeAnnotation(annotation)});
    }
    // A missing start sorts as 0. Starts of 1.00000 and 1.00005 differ by less than the tolerance,
    // so the owner IDs decide their order, then the annotation IDs.
    std::ranges::stable_sort(
        owned, [](const TimelineOwnedAnnotation& a, const TimelineOwnedAnnotation& b) {
            const double startA = a.annotation.startTime.value_or(0);
            const double startB = b.annotation.startTime.value_or(0);
            if (std::abs(startA - startB) > kOwnedAnnotationTolerance)
                return startA < startB;
            const QString ownerA = uuidOrderString(a.ownerScreenClipID);
            const QString ownerB = uuidOrderString(b.ownerScreenClipID);
            if (ownerA != ownerB)
                return ownerA < ownerB;
            return uuidOrderString(a.annotation.id) < uuidOrderString(b.annotation.id);
        });
    return owned;
}

std::optional<TimelineOwnedAnnotation>
timelineOwnedAnnotation(const TimelineEditingContext& context, const QUuid& annotationID)
{
    // The list is a temporary of this call, so the match can be moved out of it.
    for (TimelineOwnedAnnotation& owned : timelineOwnedAnnotations(context)) {
        if (owned.annotation.id == annotationID)
            return std::move(owned);
    }
    return std::nullopt;
}

bool mutateTimelineOwnerAnnotations(TimelineEditingContext& context,
                                    const QSet<QUuid>& ownerScreenClipIDs,
                                    const OwnerAnnotationChange& change)
{
    if (ownerScreenClipIDs.isEmpty())
        return false;
    EditorTimelineState& state = context.state();
    // Edits go to this copy, and `screen` points into it. Returning early leaves the state's
    // timeline as it was.
    TimelineProject project = state.editorTimeline;
    TimelineTrack* screen = firstTrack(project, TimelineTrackKind::screen);
    if (!screen)
        return false;
    const std::optional<QUuid> owner = context.ownerScreenClipID();
    const AnnotationLayoutContext layout = context.annotationLayout();
    std::optional<std::vector<EditorAnnotation>> newLiveList;
    bool changed = false;
    for (TimelineClip& clip : screen->clips) {
        if (!ownerScreenClipIDs.contains(clip.id))
            continue;
        const bool isOwner = owner == clip.id;
        // The look the new list is written into. The owner takes the working look, so unflushed
        // edits are stored along with the annotations; a clip without a look takes the baseline,
        // or the working look when there is no baseline.
        ZelEditorState base = isOwner            ? context.currentEditorState()
                              : clip.editorState ? *clip.editorState
                              : state.currentProjectBaselineEditorState
                                  ? *state.currentProjectBaselineEditorState
                                  : context.currentEditorState();
        std::vector<EditorAnnotation> annotations = state.annotations;
        if (!isOwner)
            annotations = editorAnnotations(
                editorStateWithGlobalCanvasRatio(base, state.canvasRatioRawValue()), layout);
        // Both sides go through the same serialization, so only differences that would be stored
        // count as a change.
        const std::vector<ZelAnnotation> before = serializeAnnotations(annotations);
        change(clip.id, annotations);
        std::vector<ZelAnnotation> after = serializeAnnotations(annotations);
        if (after == before) {
            if (isOwner)
                newLiveList = std::move(annotations);
            continue;
        }
        base.canvasRatioRawValue = state.canvasRatioRawValue();
        // `base.annotations` must still hold the previous list here, because it is what entries
        // are carried over from.
        base.annotations = keepingUnreadableAnnotations(std::move(after), base.annotations);
        clip.editorState = std::move(base);
        if (isOwner)
            newLiveList = std::move(annotations);
        changed = true;
    }
    if (!changed)
        return false;
    // The timeline and the live list are both in place before the save chain runs, so the save
    // sees them together.
    state.editorTimeline = std::move(project);
    if (newLiveList) {
        assignLiveAnnotations(context, std::move(*newLiveList));
    }
    context.runSaveChain();
    return true;
}

void assignLiveAnnotations(TimelineEditingContext& context,
                           std::vector<EditorAnnotation> annotations)
{
    // Lives until the function returns, so a deselection below is announced.
    const TimelineEditingContext::SelectionWrite selectionWrite(context);
    EditorTimelineState& state = context.state();
    state.annotations = std::move(annotations);
    if (context.services().markAnnotationsChanged)
        context.services().markAnnotationsChanged();
    const auto& selected = state.selection.selectedAnnotationID;
    if (selected && std::ranges::find(state.annotations, *selected, &EditorAnnotation::id) ==
                        state.annotations.end())
        state.selection.selectedAnnotationID.reset();
}

const TimelineClip* annotationDuplicationTargetScreenClip(double startTime,
                                                          const std::vector<TimelineClip>& clips)
{
    // Negative times count as 0, for the requested start and for the clip starts alike.
    const double t = std::max(startTime, 0.0);
    for (auto it = clips.rbegin(); it != clips.rend(); ++it) {
        const double clipStart = std::max(it->startTime, 0.0);
        // A clip at 2.0 lasting 3.0 takes times from 1.9999 up to but not including 4.9999, so
        // 4.99995 already belongs to a neighbour starting at 5.0. The returned pointer refers into
        // the caller's vector.
        if (clipStart - kOwnedAnnotationTolerance <= t &&
            t < clipStart + std::max(it->duration, kMinimumClipExtent) - kOwnedAnnotationTolerance)
            return &*it;
    }
    for (const TimelineClip& clip : clips) {
        if (std::abs(std::max(clip.startTime, 0.0) - t) <= kPlayheadLookupTolerance)
            return &clip;
    }
    return nullptr;
}

} // namespace frambolt
