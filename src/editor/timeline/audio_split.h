#pragma once

// The standalone audio clips (the audio track's clips linked to no screen or camera clip):
// their one commit, the split of the selected one at the playhead with the captions
// transcribed from it, and the editor's split command, which splits the selected audio clip
// or else a screen segment.
//
// Thread contract: main thread only.

#include "editor/editing_context/timeline_editing_context.h"
#include "editor/timeline/timeline_split.h"
#include "project/timeline_model.h"

#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

// Replaces the standalone clips the editor lists with `clips` (starts at least 0, lengths at
// least 0.05 s, sorted); linked clips, and unlinked clips too short to be listed, stay.
// Offline clips are kept. Clears an audio selection that names no given clip, synchronises
// the preview and saves when asked. Pushes no undo entry; without an audio track nothing
// happens.
void applyStandaloneAudioTrackClips(TimelineEditingContext& context,
                                    std::vector<TimelineClip> clips, bool shouldAutosave);

// The selected standalone clip when the playhead lies more than `minimumDuration` inside it;
// the index is its position in `standaloneEditorAudioClips`.
std::optional<SplitTarget> splitTargetAudioClipAtPlayhead(const TimelineEditingContext& context,
                                                          double minimumDuration);

// Splits the selected standalone clip at the playhead with its captions, as one undo step;
// false, with nothing changed, when it cannot be split.
bool splitSelectedAudioClipAtPlayhead(TimelineEditingContext& context);

// Commits an audio split: the list, the captions of the split clip divided, the given clip
// selected, the playhead just past the split, saved.
void applyAudioSplit(TimelineEditingContext& context, std::vector<TimelineClip> audioClips,
                     const QUuid& sourceClipID, const QUuid& rightSourceClipID,
                     const QUuid& selectingAudioClipID, double splitTime);

// Divides every caption transcribed from `sourceClipID`, in every segment, at `splitTime`:
// the part before stays, the part after goes to `rightSourceClipID` under a new ID. A caption
// that cannot be cut stays whole on the side of its larger part. Stores the result in the
// editor; no undo entry, no save.
void splitCaptionAnnotationsForSourceClip(TimelineEditingContext& context,
                                          const QUuid& sourceClipID, const QUuid& rightSourceClipID,
                                          double splitTime);

// The split command: the selected audio clip when one is selected, else the screen segment.
bool splitSelectedTimelineClipAtPlayhead(TimelineEditingContext& context);

} // namespace frambolt
