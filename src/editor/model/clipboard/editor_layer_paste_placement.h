#pragma once

// Where pasted layers go: the start of a camera clip, annotation or keyframe inside its
// target screen clip, the slot and start of a pasted screen layer, the screen clip a pasted
// caption lands in, the playhead after a screen layer paste, and the conversions of a zoom
// keyframe between a clip's zoom time line and its playback time.
//
// Times are timeline seconds. Comparisons allow 0.0001 s; a span below 0.05 s counts as
// 0.05 s; the clip at a time is found with a boundary tolerance of 1/240 s.
//
// Thread contract: pure functions of their arguments.

#include "project/timeline_model.h"
#include "project/zel_zoom_keyframe.h"

#include <QUuid>

#include <cstddef>
#include <optional>
#include <vector>

namespace frambolt {

inline constexpr double kLayerPasteMinimumDuration = 0.05;
inline constexpr double kLayerPasteSlack = 0.0001; // times this close count as equal
inline constexpr double kPastedScreenClipMinimumDuration = 0.1;
inline constexpr double kPastePlayheadStep = 0.001;

// The start of an item pasted into `clip`: the playhead when it is on the clip, else the
// clip's start plus the copied local start; always leaving `minimumDuration` before the
// clip's end.
double layerPasteStart(const TimelineClip& clip, std::optional<double> sourceLocalStart,
                       double minimumDuration, double playbackTime);

// The length of an item pasted at `start` into `clip`: its copied length, never past the
// clip's end, at least 0.05 s.
double layerPasteDuration(const TimelineClip& clip, double start, double copiedDuration);

// The playhead after pasting an item at `start` into `clip`: 1 ms in, inside the clip.
double layerPastePlaybackTime(const TimelineClip& clip, double start);

// Where a screen layer pasted with the playhead at `playbackTime` goes in `clips` (track
// order): right after the clip under the playhead; 0 for an empty list.
std::size_t screenLayerPasteInsertionIndex(const std::vector<TimelineClip>& clips,
                                           double playbackTime);

// The start of a layer inserted at `insertionIndex`: the start of the clip now there, or the
// end of the last clip (counted at least 0.1 s long); 0 for an empty list.
double screenLayerPasteStart(const std::vector<TimelineClip>& clips, std::size_t insertionIndex);

// The playhead after a screen layer paste: a quarter of the clip after its intro begins, or
// where the intro ends when that comes sooner; 1 ms after the start without an intro.
double screenLayerPastePlaybackTime(const TimelineClip& clip, const ZelEditorState& state,
                                    bool hasIncomingSceneTransition);

// The clip (in list order) a caption spanning start … end is stored in: the one it overlaps
// most, ties to the later start; with no overlap the clip at its start.
const TimelineClip* targetScreenClipForPastedCaption(double start, double end,
                                                     const std::vector<TimelineClip>& clips);

// A copied keyframe on its owner's playback time: start and animation length.
struct ZoomKeyframeLocalTiming {
    double localStart = 0;
    double localAnimationDuration = 0;
    bool operator==(const ZoomKeyframeLocalTiming&) const = default;
};
// Without an owner the keyframe's own time and animation length.
ZoomKeyframeLocalTiming zoomKeyframeLocalTiming(const ZelZoomKeyframe& keyframe,
                                                const TimelineClip* owner);
// The time on `clip`'s zoom time line at `localTime` seconds into the clip.
double zoomKeyframeReferenceTime(const TimelineClip& clip, double localTime);

// A copied clip made anew: new ID, start and length, the clip's stored clamps applied (source
// offsets not negative, rate 0.5 … 8, reference length at least 0.05, volume 0 … 1) and no
// link to another clip. Its look is kept as copied.
TimelineClip pastedClip(const TimelineClip& source, const QUuid& id, double start, double duration);

} // namespace frambolt
