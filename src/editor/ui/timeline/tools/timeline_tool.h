#pragma once

// The pointer tools of the timeline bar. A press on the track canvas (or the ruler) hands the
// gesture to one tool, which owns everything the gesture remembers until its release: the item
// it carries, the values it started from, the last whole-point translation it applied. A tool
// reads the editor's state and changes it only through the controllers' commands; a drag is one
// undo step pushed when it begins and one save when it ends, its steps applied without saving.
//
// Thread contract: main thread only.

#include "editor/model/timeline/timeline_support_types.h"
#include "editor/timeline/timeline_view_virtualization.h"
#include "editor/timeline/timeline_zoom_cues.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

namespace frambolt {

class EditorReadPort;
class PreviewController;
class TimelineController;
struct TimelineBarFrame;
class TimelineHoverTool;

// What a region of the track canvas hands a press to, in the order the canvas tries them.
enum class TimelineHitKind { trimHandle, zoomCueMarker, screenLayer, rowGesture };

struct TimelineCanvasHit {
    TimelineHitKind kind = TimelineHitKind::rowGesture;
    int rowIndex = 0;
    // The item under the pointer: the region's own, or for a row layer the topmost item of
    // the row there.
    std::optional<EditorTimelineClipItem> item;
    std::optional<TrimHandle> trimHandle;
    std::optional<TimelineZoomCueHitRegion> zoomCue;
};

// One pointer event of a gesture, in track coordinates (x from the track's start, y from the
// canvas top); the translation is measured from the press.
struct TimelinePointer {
    QPointF location;
    QPointF translation;
};

// What every tool of one timeline bar works with.
struct TimelineToolContext {
    const EditorReadPort& reads;
    TimelineController& timeline;
    PreviewController& preview; // the ruler's scrub
    const TimelineBarFrame& frame;
    TimelineHoverTool& hover;
    // The item of a camera, audio or annotation row a pointer at track x picks.
    std::function<std::optional<EditorTimelineClipItem>(int rowIndex, double trackX)> rowItemAt;
    // The tool's own state changed: the rows are built and drawn again.
    std::function<void()> changed;
};

class TimelineTool {
public:
    virtual ~TimelineTool() = default;

    // The press that starts the gesture, with what the canvas found under it.
    virtual void press(const TimelineCanvasHit& hit, const TimelinePointer& pointer) = 0;
    virtual void move(const TimelinePointer& pointer) = 0;
    virtual void release(const TimelinePointer& pointer) = 0;
    // What the rows show of the running gesture: the item it trims or moves stays built.
    virtual void addInteraction(TimelineItemInteraction&) const {}
};

} // namespace frambolt
