#pragma once

// Duplicating timeline items in place: an annotation copied so that it starts where it ends
// (in the screen clip there), and the time of a zoom keyframe copied one second later on the
// timeline, measured on its clip's zoom reference.
//
// Thread contract: main thread only.

#include "editor/editing_context/timeline_editing_context.h"
#include "project/timeline_model.h"

#include <QUuid>

#include <optional>

namespace frambolt {

// Copies the selected annotation to start where it ends, shortened to the clip that receives
// it, with a fresh ID, selected afterwards. One undo step and one save, none when nothing was
// copied (no selection, no clip there, or less than 0.05 s left in it).
bool duplicateSelectedAnnotationAtEnd(TimelineEditingContext& context);

// The reference time of a copy of the keyframe at `time`, one second later on the timeline
// and no later than the clip's end; without a clip simply one second later.
double zoomKeyframeTimeOneSecondLater(double time, const std::optional<TimelineClip>& clip);

} // namespace frambolt
