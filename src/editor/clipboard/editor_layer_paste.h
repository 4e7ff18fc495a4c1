#pragma once

// Pasting a copied layer into the timeline. Each paste is one undo step holding the timeline
// before it, gives the pasted clips and annotations new IDs, selects what it pasted, moves the
// playhead into it and saves. It returns false, changing nothing, when the document lacks its
// layer, the layer's media file is gone or the timeline has no place for it; the paste
// command then tries a media paste.
//
// Thread contract: main thread only.

#include "editor/model/clipboard/editor_layer_clipboard_payload.h"
#include "editor/editing_context/timeline_editing_context.h"

#include <optional>
#include <vector>

namespace frambolt {

// The screen segment that receives a camera clip, annotation or keyframe: the selected one,
// else the one at the playhead; nothing without segments. Its look is left out.
std::optional<TimelineClip> layerPasteTargetScreenClip(const TimelineEditingContext& context);

bool pasteCameraLayer(TimelineEditingContext& context, const EditorLayerPasteboardPayload& payload);
bool pasteAnnotationLayer(TimelineEditingContext& context,
                          const EditorLayerPasteboardPayload& payload);

// A keyframe ready to be added to its target segment's zoom, and the playhead after it.
struct ZoomKeyframePastePlan {
    TimelineClip target;
    ZelZoomKeyframe keyframe; // new ID, time on the target's zoom time line
    double playbackTime = 0;
};
std::optional<ZoomKeyframePastePlan>
zoomKeyframePastePlan(const TimelineEditingContext& context,
                      const EditorLayerPasteboardPayload& payload);

// Inserts the layer after the segment under the playhead; later segments move right by its
// length. Its camera clips land on it at their copied offsets; its annotations and those of
// its camera clips are made anew, and captions of the copied clips follow their copies.
bool pasteScreenLayer(TimelineEditingContext& context, const EditorLayerPasteboardPayload& payload);

// Places the clip at the playhead, never past the timeline's end nor the media's; re-creates
// its captions, trimmed to what plays with it, in the segment each then overlaps most.
bool pasteAudioLayer(TimelineEditingContext& context, const EditorLayerPasteboardPayload& payload);

// The caption step of an audio paste, on a working copy of the timeline: adds the copied
// captions of `originalSourceClipID`, moved and trimmed, as captions of the pasted clip.
// Returns the new live list when the segment the editor shows received captions.
std::optional<std::vector<EditorAnnotation>> appendPastedAudioCaptionAnnotations(
    const TimelineEditingContext& context,
    const std::vector<EditorLayerPasteboardCaptionOwner>& captionOwners,
    const QUuid& originalSourceClipID, const QUuid& pastedSourceClipID, double sourceTimelineStart,
    double targetTimelineStart, double pastedDuration, TimelineProject& project);

} // namespace frambolt
