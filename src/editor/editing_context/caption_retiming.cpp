/*
 * Moves annotations along the timeline when the clip they follow is trimmed or moved, and cuts
 * them to what is left of it. retimedAnnotation does the arithmetic for one annotation, and the
 * list functions apply it to a segment's annotations. rewriteSourceCaptions walks the screen
 * segments of a project, reading the live list for the owner segment and the stored look for the
 * others, and changes only that project. The result reaches the editor when
 * storeSegmentAnnotationRewrite puts the project in place and then replaces the live list.
 */
#include "editor/editing_context/caption_retiming.h"

#include "editor/model/captions/caption_word_trim.h"
#include "editor/editing_context/timeline_owned_annotations.h"
#include "editor/model/timeline/timeline_queries.h"

#include <algorithm>

namespace frambolt {

namespace {

// Keeps the division by the rate finite when a clip reports a rate of zero or less.
constexpr double kRateFloor = 0.0001;

} // namespace

bool shouldShiftAnnotationWithScreenSourceTrim(const EditorAnnotation& annotation,
                                               const QUuid& screenClipID)
{
    // A caption without a source clip compares unequal here and stays put, while any other
    // annotation without one moves with the screen clip.
    if (annotation.isCaption())
        return annotation.sourceClipID == screenClipID;
    return !annotation.sourceClipID || *annotation.sourceClipID == screenClipID;
}

// Example at rate 1: a clip at 10 with duration 8 loses 2 s of source at its front and keeps its
// start, so its duration is 6. The shift is 0 - 2 = -2. An annotation from 11 to 14 lands on 9 to
// 12 and is cut to 10 to 12. At rate 2 the same 2 s of source fill 1 s of timeline, so the shift
// is -1.
std::optional<EditorAnnotation> retimedAnnotation(const EditorAnnotation& annotation,
                                                  const TimelineClip& previousClip,
                                                  const TimelineClip& updatedClip,
                                                  double playbackRate)
{
    const TimelineClip& p = previousClip;
    const TimelineClip& q = updatedClip;
    const double rate = std::max(playbackRate, kRateFloor);
    const double newStart = std::max(q.startTime, 0.0);
    // The end is measured from the unclamped start: a clip at -1 with duration 4 ends at 3, not at
    // 4, though its visible part begins at 0.
    const double newEnd = std::max(newStart + kShortestAnnotationSpan,
                                   q.startTime + std::max(q.duration, kShortestAnnotationSpan));
    const double shift =
        (q.startTime - p.startTime) - (q.sourceStartOffset - p.sourceStartOffset) / rate;
    const double oldEnd = p.startTime + std::max(p.duration, kShortestAnnotationSpan);
    // An annotation without a start begins with the old clip. The upper bound leaves room for the
    // shortest span, and the inner max keeps it from falling below the lower bound, which
    // std::clamp does not allow.
    const double s = std::clamp(annotation.startTime.value_or(p.startTime), p.startTime,
                                std::max(p.startTime, oldEnd - kShortestAnnotationSpan));
    const double rest = oldEnd - s;
    // Without a duration the annotation runs to the old clip's end, and a longer one is cut there
    // before it is shifted.
    const double d = std::min(std::max(annotation.duration.value_or(rest), kShortestAnnotationSpan),
                              std::max(rest, kShortestAnnotationSpan));
    const double shiftedStart = s + shift;
    // The shifted start is passed on beside the kept start: the two differ when the new clip cuts
    // off the annotation's front.
    const double keptStart = std::max(newStart, shiftedStart);
    const double keptEnd = std::min(s + d + shift, newEnd);
    return annotationPiece(annotation, shiftedStart, keptStart, keptEnd);
}

std::vector<EditorAnnotation> shiftingScreenOwnedAnnotationsAfterSourceTrim(
    const std::vector<EditorAnnotation>& annotations, const QUuid& screenClipID,
    const TimelineClip& previousClip, const TimelineClip& updatedClip, double playbackRate)
{
    std::vector<EditorAnnotation> result;
    result.reserve(annotations.size());
    for (const EditorAnnotation& annotation : annotations) {
        if (!shouldShiftAnnotationWithScreenSourceTrim(annotation, screenClipID)) {
            // Annotations that do not follow this clip pass through unchanged; a following one of
            // which too little remains is left out.
            result.push_back(annotation);
        } else if (auto moved =
                       retimedAnnotation(annotation, previousClip, updatedClip, playbackRate)) {
            result.push_back(std::move(*moved));
        }
    }
    // A shifted annotation can pass one that stayed, so the order is restored at the end.
    sortAnnotationsInTimelineOrder(result);
    return result;
}

bool isCaptionOfSource(const EditorAnnotation& annotation, const QUuid& sourceClipID)
{
    return annotation.isCaption() && annotation.sourceClipID == sourceClipID;
}

namespace {

// Tests the stored records directly, without turning them into editor annotations. The look is
// chosen in the same order as in rewriteSourceCaptions: the clip's own, then the project baseline,
// then the working look. The two must agree, or a segment that needs rewriting would be passed
// over.
bool segmentHoldsCaptionOfSource(const TimelineEditingContext& context, const TimelineClip& clip,
                                 bool isOwner, const std::vector<EditorAnnotation>& live,
                                 const QUuid& sourceClipID)
{
    if (isOwner)
        return std::ranges::any_of(
            live, [&](const EditorAnnotation& a) { return isCaptionOfSource(a, sourceClipID); });
    const auto storedTouches = [&](const ZelAnnotation& record) {
        return record.roleRawValue == QStringLiteral("caption") &&
               record.sourceClipID == sourceClipID;
    };
    const auto& baseline = context.state().currentProjectBaselineEditorState;
    const std::vector<ZelAnnotation>* records = clip.editorState ? &clip.editorState->annotations
                                                : baseline       ? &baseline->annotations
                                                                 : nullptr;
    // The working look is asked for only when neither the clip nor the baseline has one.
    return records ? std::ranges::any_of(*records, storedTouches)
                   : std::ranges::any_of(context.currentEditorState().annotations, storedTouches);
}

} // namespace

bool timelineHoldsCaptionOfSource(const TimelineEditingContext& context, const QUuid& sourceClipID)
{
    const TimelineTrack* screen = firstTrack(context.timeline(), TimelineTrackKind::screen);
    if (!screen)
        return false;
    const std::optional<QUuid> owner = context.ownerScreenClipID();
    return std::ranges::any_of(screen->clips, [&](const TimelineClip& clip) {
        // With no owner this comparison is false for every clip, so all segments are judged by
        // their stored records.
        return segmentHoldsCaptionOfSource(context, clip, owner == clip.id,
                                           context.state().annotations, sourceClipID);
    });
}

SegmentAnnotationRewrite rewriteSourceCaptions(
    const TimelineEditingContext& context, TimelineProject& project, const QUuid& sourceClipID,
    const std::function<std::vector<EditorAnnotation>(std::vector<EditorAnnotation>)>& change,
    const std::vector<EditorAnnotation>* ownerOverride)
{
    SegmentAnnotationRewrite result;
    TimelineTrack* screen = firstTrack(project, TimelineTrackKind::screen);
    if (!screen || screen->clips.empty())
        return result;
    const EditorTimelineState& state = context.state();
    const std::optional<QUuid> owner = context.ownerScreenClipID();
    const AnnotationLayoutContext layout = context.annotationLayout();
    const auto touches = [&](const EditorAnnotation& a) {
        return isCaptionOfSource(a, sourceClipID);
    };
    const std::vector<EditorAnnotation>& live = ownerOverride ? *ownerOverride : state.annotations;
    for (TimelineClip& clip : screen->clips) {
        const bool isOwner = owner == clip.id;
        // Segments without such a caption are passed over before their look is copied.
        if (!segmentHoldsCaptionOfSource(context, clip, isOwner, live, sourceClipID))
            continue;
        // A full copy of the look is needed because it is stored back on the clip below. A segment
        // that relied on the baseline gets a look of its own once its captions change.
        ZelEditorState base = isOwner            ? context.currentEditorState()
                              : clip.editorState ? *clip.editorState
                              : state.currentProjectBaselineEditorState
                                  ? *state.currentProjectBaselineEditorState
                                  : context.currentEditorState();
        // Set before the annotations are read, so they are laid out from a look with the editor's
        // present canvas ratio, and that ratio is what gets stored.
        base.canvasRatioRawValue = state.canvasRatioRawValue();
        const std::vector<EditorAnnotation> annotations =
            isOwner ? live : editorAnnotations(base, layout);
        // Asked again on the converted list, since a matching stored record may be one that could
        // not be read as an annotation.
        if (std::ranges::none_of(annotations, touches))
            continue;
        std::vector<EditorAnnotation> updated = change(annotations);
        sortAnnotationsInTimelineOrder(updated);
        std::vector<ZelAnnotation> stored = serializeAnnotations(updated);
        // Both lists are compared in their stored form, so a difference that would not be saved
        // does not count as an update.
        if (stored == serializeAnnotations(annotations))
            continue;
        // The old records are still in the look at this point; the unreadable ones are carried
        // over from them before the list is replaced.
        base.annotations = keepingUnreadableAnnotations(std::move(stored), base.annotations);
        clip.editorState = std::move(base);
        // The live list is not part of the project, so the owner's new list is handed back for the
        // caller to store.
        if (isOwner)
            result.activeOwnerAnnotations = std::move(updated);
        result.didUpdate = true;
    }
    return result;
}

SegmentAnnotationRewrite shiftCaptionAnnotationsAfterSourceTrim(
    const TimelineEditingContext& context, TimelineProject& project, const QUuid& sourceClipID,
    const TimelineClip& previousClip, const TimelineClip& updatedClip, double playbackRate,
    const std::vector<EditorAnnotation>* activeOwnerAnnotationsOverride)
{
    return rewriteSourceCaptions(
        context, project, sourceClipID,
        [&](std::vector<EditorAnnotation> annotations) {
            std::vector<EditorAnnotation> result;
            result.reserve(annotations.size());
            for (EditorAnnotation& annotation : annotations) {
                // Everything but the captions of this source keeps its place, including other
                // annotations on the trimmed segment itself.
                if (!isCaptionOfSource(annotation, sourceClipID))
                    result.push_back(std::move(annotation));
                else if (auto moved =
                             retimedAnnotation(annotation, previousClip, updatedClip, playbackRate))
                    result.push_back(std::move(*moved));
            }
            return result;
        },
        activeOwnerAnnotationsOverride);
}

void storeSegmentAnnotationRewrite(TimelineEditingContext& context, TimelineProject project,
                                   SegmentAnnotationRewrite rewrite)
{
    if (!rewrite.didUpdate)
        return;
    // The project goes in first: replacing the live list also flushes the working look into the
    // timeline held by the state, and storing the project afterwards would overwrite that.
    context.state().editorTimeline = std::move(project);
    if (rewrite.activeOwnerAnnotations)
        replaceLiveAnnotations(context, std::move(*rewrite.activeOwnerAnnotations));
}

void replaceLiveAnnotations(TimelineEditingContext& context,
                            std::vector<EditorAnnotation> annotations)
{
    assignLiveAnnotations(context, std::move(annotations));
    // The working look is read again after the assignment, so the look that is settled and the one
    // that is flushed both hold the new list.
    context.tracker().settleEditorState(context.currentEditorState());
    context.flushCurrentEditorStateToOwnedScreenClipIfNeeded();
}

} // namespace frambolt
