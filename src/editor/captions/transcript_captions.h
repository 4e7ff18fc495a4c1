#pragma once

// A transcript's speech segments turned into caption layers of one source clip: timed from
// the exported audio's seconds onto the timeline (one second of audio lasts 1 / rate on the
// timeline), placed at the bottom centre in the owner segment's caption style, shown word by
// word when the words are timed, tidied so that they follow one another inside the clip and,
// with a canvas-anchored style, sharing one bottom line.
//
// Thread contract: pure functions of their arguments (text measurement uses fonts: main thread).

#include "cloud/captions/caption_segment.h"
#include "editor/model/canvas/editor_annotation.h"
#include "editor/captions/caption_style_propagation.h"
#include "project/timeline_model.h"
#include "render/caption_style.h"

#include <vector>

namespace frambolt {

// Shortest caption unless the clip itself is shorter.
inline constexpr double kMinimumGeneratedCaptionDuration = 1.0;
// Raises the caption above 0.88 of the canvas height, in points of a 1080-point canvas.
inline constexpr double kDefaultCaptionVerticalOffsetPoints = 100;

struct TranscriptCaptionInputs {
    TimelineClip sourceClip; // its id, startTime and duration are used
    double playbackRate = 1; // of the caption audio descriptor
    CaptionStyleSettings style;
    CaptionLayout layout; // for the shared bottom anchor
};

// Segments in the order returned; the result is tidied and may be empty.
std::vector<EditorAnnotation>
captionAnnotationsFromTranscript(const std::vector<GeminiCaptionSegment>& segments,
                                 const TranscriptCaptionInputs& inputs);

} // namespace frambolt
