#pragma once

// The end trim handle of a camera clip, standalone audio clip or annotation: the press selects
// the item (the playhead at its start) and pushes one timeline undo step, each new whole-point
// translation applies the range the trim rules give without saving, the release saves once.

#include "editor/model/timeline/timeline_drag.h"
#include "editor/ui/timeline/tools/timeline_tool.h"

namespace frambolt {

class EdgeTrimTool : public TimelineTool {
public:
    explicit EdgeTrimTool(TimelineToolContext& context) : m_context(context) {}

    void press(const TimelineCanvasHit& hit, const TimelinePointer& pointer) override;
    void move(const TimelinePointer& pointer) override;
    void release(const TimelinePointer& pointer) override;
    void addInteraction(TimelineItemInteraction& interaction) const override;

    // Begins a trim of the item's edge; nothing while a trim runs or the item is gone.
    void begin(const EditorTimelineClipItem& item, TrimHandle handle);
    // The whole translation of the pointer since the press on a track this wide (points).
    void update(double translationX, double trackWidth);
    void end();

    // The running trim (none between gestures).
    const std::optional<TimelineClipTrimDragState>& drag() const { return m_drag; }

private:
    TimelineToolContext& m_context;
    std::optional<TimelineClipTrimDragState> m_drag;
    double m_lastQuantizedTranslationX = kNoQuantizedDragPosition;
};

} // namespace frambolt
