#pragma once

// Undo and redo of the editor's one linear history. A timeline step swaps the whole timeline
// and repairs selection and playhead, then saves; a look step restores one segment's look,
// then saves.
//
// Thread contract: main thread only.

#include "editor/editing_context/timeline_editing_context.h"
#include "editor/editor_change.h"

namespace frambolt {

// Reverts the newest step; nothing on an empty stack. Returns the kinds the restored step
// changed: a timeline step the timeline, the selection, the playhead's time and the look; a look
// step the look and the timeline that stores it; none on an empty stack.
EditorChange undo(TimelineEditingContext& context);
// Repeats the newest undone step, with the same kinds; nothing on an empty stack.
EditorChange redo(TimelineEditingContext& context);
// The working look (live annotations included) shows its segment's stored look again after the
// timeline was replaced, so that the next save cannot write the old look back over it.
void reloadShownSegmentLook(TimelineEditingContext& context);

} // namespace frambolt
