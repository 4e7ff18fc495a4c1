#pragma once

// The clips the general pane edits: the screen segment in context and its camera clip.
//
// Thread contract: main thread only.

#include "editor/editing_context/timeline_editing_context.h"
#include "project/timeline_model.h"

#include <optional>

namespace frambolt {

// The selected segment, else the one at the playhead (1/240 s at its edges).
std::optional<TimelineClip> generalInspectorContextScreenClip(TimelineEditingContext& context);
// The selected camera clip, else the one shown at the playhead in the segment in context,
// else that segment's first (any camera clip when no segment is in context).
std::optional<TimelineClip> generalInspectorContextCameraClip(TimelineEditingContext& context);

} // namespace frambolt
