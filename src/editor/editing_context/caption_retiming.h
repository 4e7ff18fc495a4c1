#pragma once

// Annotations follow the content of the clip they belong to. After a source trim or a move
// of a clip, the annotations a screen segment owns move with its content, and the captions
// transcribed from any clip (screen, camera or audio) move with their words in whichever
// segment holds them, losing the words whose speech was cut away.
//
// Thread contract: main thread only (reads the editor's live look through the context).

#include "editor/model/canvas/editor_annotation.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "project/timeline_model.h"

#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

// The annotation moves with the trimmed screen clip's content: a caption only when it was
// transcribed from that clip, anything else when it names that clip or no clip.
bool shouldShiftAnnotationWithScreenSourceTrim(const EditorAnnotation& annotation,
                                               const QUuid& screenClipID);

// The annotation moved with its clip from `previousClip` to `updatedClip` (content shifted by
// the start change less the source in-point change over the rate) and cut to the new clip;
// nothing when less than 0.0499 s remains or a timed caption keeps no word.
std::optional<EditorAnnotation> retimedAnnotation(const EditorAnnotation& annotation,
                                                  const TimelineClip& previousClip,
                                                  const TimelineClip& updatedClip,
                                                  double playbackRate);

// A segment's annotations after its own source trim, in timeline order.
std::vector<EditorAnnotation> shiftingScreenOwnedAnnotationsAfterSourceTrim(
    const std::vector<EditorAnnotation>& annotations, const QUuid& screenClipID,
    const TimelineClip& previousClip, const TimelineClip& updatedClip, double playbackRate);

struct SegmentAnnotationRewrite {
    bool didUpdate = false;
    // The new live list of the segment the editor shows, when that segment changed.
    std::optional<std::vector<EditorAnnotation>> activeOwnerAnnotations;
};

// Rewrites the captions transcribed from `sourceClipID` in the screen segments of `project`:
// each segment holding such a caption gets `change` of its list, then sorted in timeline
// order; a segment whose stored list comes out equal is left untouched, and one without such
// a caption is not even read. Records this build cannot read stay in place. The owner
// segment reads `ownerOverride` when given, else the live list; its look is the working
// look. Nothing is stored into the editor.
SegmentAnnotationRewrite rewriteSourceCaptions(
    const TimelineEditingContext& context, TimelineProject& project, const QUuid& sourceClipID,
    const std::function<std::vector<EditorAnnotation>(std::vector<EditorAnnotation>)>& change,
    const std::vector<EditorAnnotation>* ownerOverride = nullptr);

// A caption transcribed from that clip.
bool isCaptionOfSource(const EditorAnnotation& annotation, const QUuid& sourceClipID);

// Whether any segment holds a caption transcribed from that clip (the owner segment in the
// live list): without one a rewrite of its captions changes nothing.
bool timelineHoldsCaptionOfSource(const TimelineEditingContext& context, const QUuid& sourceClipID);

// The captions transcribed from the trimmed clip, in every segment, re-timed with it.
SegmentAnnotationRewrite shiftCaptionAnnotationsAfterSourceTrim(
    const TimelineEditingContext& context, TimelineProject& project, const QUuid& sourceClipID,
    const TimelineClip& previousClip, const TimelineClip& updatedClip, double playbackRate,
    const std::vector<EditorAnnotation>* activeOwnerAnnotationsOverride = nullptr);

// Stores a rewrite into the editor: the project becomes the timeline and the owner's new list
// the live annotations (no undo entry, no save; a selection that vanished is cleared).
void storeSegmentAnnotationRewrite(TimelineEditingContext& context, TimelineProject project,
                                   SegmentAnnotationRewrite rewrite);

// Makes `annotations` the owner segment's live list, taken as settled by the look's change
// pipeline (no undo step of its own) and stored on the owner; a selection that vanished is
// cleared.
void replaceLiveAnnotations(TimelineEditingContext& context,
                            std::vector<EditorAnnotation> annotations);

} // namespace frambolt
