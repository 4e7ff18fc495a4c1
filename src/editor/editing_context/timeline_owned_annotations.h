#pragma once

// Annotations live in the look of the screen segment that owns them. These operations find
// an annotation together with its owner and change the annotations of given owners: the
// owner segment's live list, every other segment's stored look.
//
// Thread contract: main thread only.

#include "editor/model/canvas/editor_annotation.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "editor/model/timeline/timeline_support_types.h"

#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

// Every annotation of every segment with its owner: the owner segment contributes its live
// list, the others their stored lists; by start, ties by owner ID, then annotation ID.
std::vector<TimelineOwnedAnnotation>
timelineOwnedAnnotations(const TimelineEditingContext& context);

// The first owned annotation with that ID, in that order.
std::optional<TimelineOwnedAnnotation>
timelineOwnedAnnotation(const TimelineEditingContext& context, const QUuid& annotationID);

// Calls `change` with each owner found and its list. Owners whose stored list comes out
// different get the new list (the owner segment's live list too) and the project is saved.
// True when any owner changed. Pushes no undo entry: callers push one first.
using OwnerAnnotationChange =
    std::function<void(const QUuid& ownerScreenClipID, std::vector<EditorAnnotation>& annotations)>;
bool mutateTimelineOwnerAnnotations(TimelineEditingContext& context,
                                    const QSet<QUuid>& ownerScreenClipIDs,
                                    const OwnerAnnotationChange& change);

// Makes `annotations` the owner segment's live list and redraws it; a selected annotation
// that is no longer in it is deselected.
void assignLiveAnnotations(TimelineEditingContext& context,
                           std::vector<EditorAnnotation> annotations);

// The clip (track order) that receives an annotation starting at `startTime`: the last one
// containing it, else the first starting within 1/240 s of it.
const TimelineClip* annotationDuplicationTargetScreenClip(double startTime,
                                                          const std::vector<TimelineClip>& clips);

} // namespace frambolt
