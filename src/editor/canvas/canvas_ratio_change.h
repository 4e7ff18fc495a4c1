#pragma once

// A change of the project's canvas ratio: every segment's look (and the looks of camera and
// overlay clips) rewritten for the new stage, the main media window, the camera's
// picture-in-picture size and canvas-anchored text kept where they were on screen. One
// whole-timeline undo step and one save; choosing the ratio in force does nothing.
//
// Thread contract: main thread only (probes the owner's source size from disk).

#include "editor/editor_commit_port.h"

namespace frambolt {

class EditorStateTracker;
class SegmentEditorState;

void changeCanvasRatio(EditorCommitPort& editor, SegmentEditorState& segment,
                       const EditorStateTracker& tracker, EditorCanvasRatio next);

} // namespace frambolt
