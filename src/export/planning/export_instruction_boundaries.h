#pragma once

// Where export planning cuts a screen segment into slices. A slice must start and end wherever
// the annotation picture or the visible camera clip changes, because both are fixed for a
// slice; annotation transitions change the picture every frame and word-by-word captions at
// every word. What the compositor computes per frame (layer transitions, zoom, pointer,
// background video) needs no cut.
//
// Times are seconds on the timeline, which is also the composition clock of the export.
//
// Thread contract: pure functions, callable from any thread.

#include "export/planning/export_time.h"
#include "project/timeline_model.h"
#include "project/zel_annotation.h"

#include <vector>

namespace frambolt {

// The slices of `range` (one segment's part of the export): cut at the spans of the
// annotations and camera clips that are not hidden and at the extra boundaries that fall
// inside. Slice edges are at timescale 600. Without annotations and cameras the range itself
// is the only slice; extra boundaries alone never cut it. A range without duration gives none.
std::vector<ExportTimeRange>
annotationInstructionRanges(const ExportTimeRange& range,
                            const std::vector<ZelAnnotation>& annotations,
                            const std::vector<TimelineClip>& cameraClips,
                            const std::vector<double>& extraBoundaries, double timelineDuration);

// The edges of an annotation's intro and outro, and every frame step inside them (a step is
// at least 1/120 s).
std::vector<double> annotationTransitionBoundaries(const ZelAnnotation& annotation,
                                                   double timelineDuration, double frameDuration);

// The start and end of every word of a visible word-by-word text annotation.
std::vector<double> annotationWordAnimationBoundaries(const ZelAnnotation& annotation,
                                                      double timelineDuration);

} // namespace frambolt
