#pragma once

// The caption layers of one source clip: finding them in their owner segments, choosing the
// owner of a standalone audio clip, and the timelines that replace or remove them. Captions
// are text annotations with the caption role in the look of a screen segment; the segment on
// screen is read from its live list, every other one from its stored look.
//
// Thread contract: main thread only.

#include "editor/model/canvas/editor_annotation.h"
#include "editor/editing_context/timeline_editing_context.h"

#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

// The owner's captions of that source, in the owner's order; empty when the owner is not a
// clip of the first screen track.
std::vector<EditorAnnotation> captionAnnotations(const TimelineEditingContext& context,
                                                 const QUuid& sourceClipID,
                                                 const QUuid& ownerScreenClipID);

// The source's captions from every owner segment, in caption order.
std::vector<EditorAnnotation> captionAnnotationsForAnyOwner(const TimelineEditingContext& context,
                                                            const QUuid& sourceClipID);

// The segment that receives a standalone audio clip's captions: the one segment that owns
// some already, else the only segment, else the only segment the clip overlaps (lengths
// counted at least 0.05 s); none when that leaves none or several.
std::optional<TimelineClip> captionOwnerScreenClip(const TimelineEditingContext& context,
                                                   const TimelineClip& audioClip);

// Ascending start (absent counts as 0); starts within 0.0001 s ordered by ID string. Stable.
void sortIntoCaptionOrder(std::vector<EditorAnnotation>& annotations);

// A caption change ready to commit: the new timeline and, when the segment on screen
// changed, its new live list.
struct CaptionLayerChange {
    TimelineProject timeline;
    std::optional<std::vector<EditorAnnotation>> liveAnnotations;
};

// The timeline with the source's captions in one owner segment replaced by `captions`
// (fitted into the source clip's range when it is still on the timeline, sorted into caption
// order with the owner's other annotations); an empty list removes them. Other owners are
// left alone. None when the owner is not a clip of the first screen track.
std::optional<CaptionLayerChange> replacedCaptionLayers(const TimelineEditingContext& context,
                                                        std::vector<EditorAnnotation> captions,
                                                        const QUuid& sourceClipID,
                                                        const QUuid& ownerScreenClipID);

// The timeline without the source's captions in any owner segment; none when no segment owns
// one.
std::optional<CaptionLayerChange>
removedCaptionLayersFromAllOwners(const TimelineEditingContext& context, const QUuid& sourceClipID);

} // namespace frambolt
