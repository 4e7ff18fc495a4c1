#pragma once

// The layer documents of the copy and cut commands: what each kind of layer puts on the
// clipboard (the layer as stored, where it started on the timeline, how long it is there and
// where it sits in its owner screen clip), the captions an audio clip takes along, and the
// removal of those captions once the clip is cut.
//
// Thread contract: main thread only.

#include "editor/model/clipboard/editor_layer_clipboard_payload.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "editor/model/timeline/timeline_support_types.h"

#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

// The selected zoom keyframe, its times converted to its owner clip's playback time (the
// selected segment, else the one the editor shows, else the one at the playhead). Nothing
// without a selected keyframe.
std::optional<EditorLayerPasteboardPayload>
zoomKeyframeCopyPayload(const TimelineEditingContext& context);

// A screen segment with its look (live edits stored first) and the camera clips on it.
std::optional<EditorLayerPasteboardPayload> screenClipCopyPayload(TimelineEditingContext& context,
                                                                  const QUuid& clipID);

EditorLayerPasteboardPayload cameraClipCopyPayload(const TimelineEditingContext& context,
                                                   const TimelineClip& clip);

// A standalone audio clip with its captions; nothing for a linked or unknown clip.
std::optional<EditorLayerPasteboardPayload>
audioClipCopyPayload(const TimelineEditingContext& context, const QUuid& clipID);

// Nothing for a record this build cannot read.
std::optional<EditorLayerPasteboardPayload>
annotationCopyPayload(const TimelineEditingContext& context, const TimelineOwnedAnnotation& item);

// The captions of a source clip, grouped by the screen segment holding them (track order);
// segments without one are left out.
std::vector<EditorLayerPasteboardCaptionOwner>
captionPasteboardOwners(const TimelineEditingContext& context, const QUuid& sourceClipID);

// Takes the captions of a cut audio clip out of every segment, keeping everything else
// (records this build cannot read included). No undo entry, no save.
void removeCaptionAnnotationsForCutAudioClip(TimelineEditingContext& context,
                                             const QUuid& sourceClipID);

} // namespace frambolt
