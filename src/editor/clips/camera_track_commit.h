#pragma once

// The commit every change of the camera clips ends in, and the test of which audio clips
// belong to a clip.
//
// Thread contract: main thread only.

#include "editor/editing_context/timeline_editing_context.h"
#include "project/timeline_model.h"

#include <vector>

namespace frambolt {

// Makes `clips` the whole camera track: each fitted into its screen segment (clips without
// one are dropped), the linked camera audio kept in step, a selection of a clip that is gone
// cleared, the preview synchronised, and the project saved when asked. Offline clips take
// part like any other. Pushes no undo entry; without a camera track nothing happens.
void applyCameraTrackClips(TimelineEditingContext& context, std::vector<TimelineClip> clips,
                           bool shouldAutosave);

// The audio clip belongs to the clip: linked to it by ID, or playing the same file over an
// overlapping span (each span counted at least 0.05 s long).
bool isAudioClipLinked(const TimelineClip& clip, const TimelineClip& audioClip);

} // namespace frambolt
