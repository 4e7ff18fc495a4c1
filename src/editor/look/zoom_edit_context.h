#pragma once

// Points the zoom keyframe editor at the segment whose keyframes the editor shows, as the
// timeline, the selection and the playhead stand now. The editor takes the segment when a look
// is applied; a later seek, a selection of the segment already shown or a new rate of it
// changes none of that, so an inspector edit refreshes it first.
//
// Thread contract: main thread only.

namespace frambolt {

class TimelineEditingContext;

void refreshZoomEditContext(TimelineEditingContext& context);

} // namespace frambolt
