#pragma once

// The commit of a new list of screen clips: laid out, each moved segment's annotations moved
// along, linked audio and camera clips kept in step, selection, playhead and the owner's live
// annotations repaired, the timeline written once, and the project saved.
//
// After an edit of a segment's timing, the editor shows that segment's stored look again when
// it is the one being edited.
//
// A committed edit of the timeline always runs: push one undo entry of the whole timeline
// (once per gesture), build the new lists on a copy, assign it once, repair, save.
//
// Thread contract: main thread only.

#include "editor/editing_context/timeline_editing_context.h"
#include "editor/model/timeline/screen_track_commit_options.h"
#include "editor/model/timeline/timeline_rebase.h"
#include "project/timeline_model.h"

#include <optional>
#include <vector>

namespace frambolt {

// End to end from 0 in the given order; every clip at least 0.1 s long, except `exactClipID`,
// which keeps its own length (a replaced source may leave it shorter).
std::vector<TimelineClip>
normalizedContiguousScreenClips(std::vector<TimelineClip> clips,
                                const std::optional<QUuid>& exactClipID = std::nullopt);

// The caller has pushed its undo entry. Without a screen track nothing happens. Camera and
// audio clips whose file is missing stay where they are (offline); only the user removes
// clips.
void applyScreenTrackClips(TimelineEditingContext& context, std::vector<TimelineClip> clips,
                           const ScreenTrackCommitOptions& options = {});

// Step one of every timeline edit: records the timeline as it is now for undo.
void pushTimelineUndoEntry(TimelineEditingContext& context);

// Shows the clip's stored look in the editor when it is the selected, current or owner
// segment.
void refreshStoredEditorStateForScreenClipIfNeeded(TimelineEditingContext& context,
                                                   const QUuid& clipID);

} // namespace frambolt
