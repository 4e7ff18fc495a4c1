#pragma once

// Points the zoom keyframe editor at the segment whose keyframes the editor shows, as the
// timeline, the selection and the playhead stand now. The editor takes the segment when a look
// is applied; a later seek, a selection of the segment already shown or a new rate of it
// changes none of that, so an inspector edit refreshes it first.
//
// Thread contract: main thread only.

class QUuid;

namespace frambolt {

class TimelineEditingContext;

void refreshZoomEditContext(TimelineEditingContext& context);

// Selects a keyframe of the segment on show and loads it into the zoom inspector's working
// values, read at that segment's rate as it stands now; nothing when the segment has no such
// keyframe. The zoom tab's chips and the timeline's markers both select through here.
void selectZoomKeyframeForInspector(TimelineEditingContext& context, const QUuid& keyframeID);

} // namespace frambolt
