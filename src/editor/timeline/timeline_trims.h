#pragma once

// Trimming timeline items: screen clips and camera clips in their source media (the timeline
// length follows from the source length and the playback rate), standalone audio clips on
// the timeline and in their source, annotations on the timeline; the commands that trim the
// selected item's start or end to the playhead and their availability tests. What depends on
// a clip's timing follows the trim: applied audio offset, zoom reference and keyframes, owned
// annotations and the captions transcribed from it.
//
// The trims push no undo entry (drag callers push one per gesture); the playhead commands
// push one each.
//
// Thread contract: main thread only; media durations are read through MediaProbe's cache.

#include "editor/model/canvas/editor_annotation.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "project/timeline_model.h"

#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

namespace frambolt {

// (inEnd, outStart): one second in and out for clips of 2 s or more, else the middle.
std::pair<double, double> defaultZoomTransitionNormalizedBounds(double clipDuration);
// A look's zoom made neutral for a clip of that length: no keyframes, 100 % at the centre,
// the default transition bounds, no pan, rotation or tilt.
void resetZoomFields(ZelEditorState& state, double clipDuration);

// Trims a screen clip to trimStart … trimEnd of its source (seconds). A drag passes the
// clip, annotations and camera clips as they were when it began, so that every step starts
// from there. Commits through the screen track commit unless nothing changed.
void applyTrimRangeToScreenClip(
    TimelineEditingContext& context, const QUuid& clipID, double sourceDuration, double trimStart,
    double trimEnd, bool shouldAutosave, const std::optional<TimelineClip>& baseClip = {},
    const std::optional<std::vector<EditorAnnotation>>& baseAnnotations = {},
    const std::optional<std::vector<TimelineClip>>& baseCameraClips = {});

void applyTrimRangeToCameraClip(TimelineEditingContext& context, const QUuid& clipID,
                                double sourceDuration, double trimStart, double trimEnd,
                                bool shouldAutosave);
void applyTimelineTrimToAudioClip(TimelineEditingContext& context, const QUuid& clipID,
                                  double sourceDuration, double startTime, double duration,
                                  double sourceStartOffset, bool shouldAutosave);
// What a trim does to a timed caption whose new range keeps none of its words. A one-shot
// command (trim to the playhead) removes the caption, as cutting away all its speech would.
// Every drag (the inspector's range rows, the timeline's edge trims and moves) refuses the
// range and leaves the caption where the drag last kept a word: a drag passing between two
// words must not delete the layer under the pointer, which moving back could not restore.
enum class WordlessCaptionTrim { remove, refuse };

// Returns false only when the range was refused; a range equal to the current one counts as
// applied.
bool applyTrimRangeToAnnotation(TimelineEditingContext& context, const QUuid& annotationID,
                                double timelineDuration, double trimStart, double trimEnd,
                                bool shouldAutosave,
                                WordlessCaptionTrim wordless = WordlessCaptionTrim::remove);

enum class TrimEdge { start, end };

// Whether the trim-to-playhead command of that edge would trim the selected item.
bool canTrimSelectedTimelineClipToPlayhead(const TimelineEditingContext& context, TrimEdge edge);
// Trims the selected item's start or end to the playhead as one undo step; false when
// nothing was trimmed.
bool trimSelectedTimelineClipToPlayhead(TimelineEditingContext& context, TrimEdge edge);

} // namespace frambolt
