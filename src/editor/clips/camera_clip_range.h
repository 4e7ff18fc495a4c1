#pragma once

// Moving or re-timing a camera clip on the timeline inside the screen segment that owns it:
// the start and length a drag asks for, kept in that segment, with the captions transcribed
// from the clip moving along.
//
// Thread contract: main thread only.

#include "editor/editing_context/timeline_editing_context.h"

#include <QUuid>

namespace frambolt {

// Sets the clip's start and length (its source offset stays) within its segment: the length
// at most the segment's, the start inside [segment start, segment end − length]. Nothing
// happens when the clip or its segment is missing or nothing changes by more than 0.0001 s.
// Commits the camera track, saving when asked; pushes no undo entry.
void applyTimelineRangeToCameraClip(TimelineEditingContext& context, const QUuid& clipID,
                                    double startTime, double duration, bool shouldAutosave);

} // namespace frambolt
