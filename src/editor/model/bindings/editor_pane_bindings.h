#pragma once

// Two-way values the editor hands to panes outside the timeline: the position slider of the
// media library's preview, the tab control of the screen-layer inspector and the inspector's
// rows (editor/bindings/). A binding is a getter and a setter over the editor's live state,
// asked for afresh each time a control is built.
//
// Thread contract: main thread only.

#include "render/editor_options.h"

#include <functional>

namespace frambolt {

template <class T>
struct EditorBinding {
    std::function<T()> get;
    std::function<void(T)> set;
    // A continuous gesture (a slider drag): the control calls `beginGesture` before its first
    // value and `endGesture` after its last, and every value in between shows at once but
    // lands as one undo step and one save. Every begin is matched by an end (the save waits
    // for it). Unset where each value is an edit of its own.
    std::function<void()> beginGesture = {};
    std::function<void()> endGesture = {};
};

// The transport of the media library's preview: the player's position, the position while
// the slider is dragged, and whether a drag runs (seconds).
struct MediaGalleryPreviewTransportState {
    double mediaGalleryPreviewCurrentTime = 0;
    double mediaGalleryPreviewScrubTime = 0;
    bool isMediaGalleryPreviewScrubbing = false;
};

// The slider's value: the scrub position during a drag, else the player's, clamped to
// 0 … `resolvedDuration` (a negative or not-a-number value counts as 0).
double mediaGalleryPreviewScrubberValue(const MediaGalleryPreviewTransportState& transport,
                                        double resolvedDuration);
// A value from the slider, clamped the same way, written into both positions; the player is
// neither moved nor paused (the seek follows when the drag ends).
void setMediaGalleryPreviewScrubberValue(MediaGalleryPreviewTransportState& transport,
                                         double resolvedDuration, double value);

// The tab a stored raw value names (whole string, case-sensitive), else the layout tab.
ScreenLayerInspectorTab screenInspectorTabFromRawValue(const QString& rawValue);

} // namespace frambolt
