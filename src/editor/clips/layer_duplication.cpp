/*
 * Copies the selected annotation to the moment its display ends, and computes where a zoom
 * keyframe lands one timeline second later. The annotation path resolves selection, stored
 * annotation, owner and receiving segment first, and pushes its undo entry, writes and selects
 * only once all of them exist. The keyframe function is plain arithmetic between timeline seconds
 * and the clip's zoom reference and changes no editor state.
 */
#include "editor/clips/layer_duplication.h"

#include "editor/model/canvas/editor_annotation.h"
#include "editor/model/timeline/editor_timeline.h"
#include "editor/editing_context/timeline_owned_annotations.h"
#include "editor/editing_context/timeline_selection.h"
#include "editor/clips/screen_track_commit.h"
#include "project/timeline_queries.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kMinimumSpan = 0.05;
constexpr double kDuplicateTimeTolerance = 0.0001;

} // namespace

bool duplicateSelectedAnnotationAtEnd(TimelineEditingContext& context)
{
    const std::optional<QUuid> selectedID = context.state().selection.selectedAnnotationID;
    if (!selectedID)
        return false;
    const std::optional<TimelineOwnedAnnotation> owned =
        timelineOwnedAnnotation(context, *selectedID);
    if (!owned)
        return false;
    // Owner and target below point into this local list, so it has to outlive both.
    const std::vector<TimelineClip> clips = screenSegments(context.timeline());
    const TimelineClip* owner = findClip(clips, owned->ownerScreenClipID);
    std::optional<EditorAnnotation> copy = deserializeAnnotation(owned->annotation);
    if (!owner || !copy)
        return false;

    const double timelineLength = std::max(context.timelineDuration(), 0.0);
    const AnnotationResolvedTiming timing = resolvedAnnotationTiming(*copy, timelineLength);
    const TimelineDisplayRange shown =
        timelineDisplayRange(timelineLength, owner, timing.start, timing.duration);
    // Shown from 2.0 for 3.0 on a 10 s timeline, the copy is wanted at 5.0.
    const double wanted =
        std::clamp(shown.start + std::max(shown.duration, kMinimumSpan), 0.0, timelineLength);
    const TimelineClip* target = annotationDuplicationTargetScreenClip(wanted, clips);
    if (!target)
        return false;
    const double targetStart = std::max(target->startTime, 0.0);
    const double targetEnd = std::min(targetStart + std::max(target->duration, kMinimumSpan),
                                      std::max(timelineLength, kMinimumSpan));
    const double start = std::max(wanted, targetStart);
    // For a segment ending at 8.0 the latest start accepted is 7.9501; the tolerance lets a start
    // of 7.95 through despite rounding.
    if (start > targetEnd - kMinimumSpan + kDuplicateTimeTolerance)
        return false;

    copy->id = QUuid::createUuid();
    copy->startTime = start;
    copy->duration = std::min(std::max(targetEnd - start, kMinimumSpan),
                              std::max(timing.duration, kMinimumSpan));
    // A link to the old owner moves to the receiving segment; a link to another clip is kept.
    if (copy->sourceClipID == owner->id)
        copy->sourceClipID = target->id;
    const QUuid targetID = target->id;

    // The undo step only when the copy lands.
    pushTimelineUndoEntry(context);
    const bool changed = mutateTimelineOwnerAnnotations(
        context, {targetID}, [&](const QUuid&, std::vector<EditorAnnotation>& annotations) {
            annotations.push_back(*copy);
            sortAnnotationsInTimelineOrder(annotations);
        });
    if (!changed) {
        context.history().popUndo();
        return false;
    }
    selectTimelineClip(context, selection::Annotation{targetID, copy->id}, true);
    return true;
}

double zoomKeyframeTimeOneSecondLater(double time, const std::optional<TimelineClip>& clip)
{
    if (!clip)
        return std::max(time + 1, 0.0);
    const double reference = std::max(
        clip->zoomReferenceDuration.value_or(std::max(clip->duration, kMinimumSpan)), kMinimumSpan);
    const std::optional<double> offset = clip->zoomReferenceStartOffset;
    // A missing or negative offset counts as 0, and a large one is held back so that 0.05 of the
    // reference remains.
    const double referenceStart =
        offset && *offset >= 0 ? std::min(std::max(reference - kMinimumSpan, 0.0), *offset) : 0.0;
    const double rate = clampedPlaybackRate(clip->zoomPlaybackRate);
    const double clipLength = std::max(clip->duration, kMinimumSpan);
    const double place = time - referenceStart < 0 ? 0.0 : (time - referenceStart) / rate;
    const double later = std::max(std::min(clipLength, place + 1), 0.0);
    // With reference 10, start 2, rate 2 and a 4 s clip, time 4 is at place 1, moves to 2 and
    // returns 6; time 9 is at 3.5, stops at the clip's end 4 and returns 10.
    return std::min(reference, std::max(referenceStart + rate * later, 0.0));
}

} // namespace frambolt
