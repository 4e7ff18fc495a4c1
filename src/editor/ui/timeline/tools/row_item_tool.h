#pragma once

// A press on a camera, audio or annotation row: the item under the press is hovered, and a
// release within 3 points of the press selects it (the playhead at its start). The start drag
// tools build on it: a horizontal move of 3 points or more carries the item instead, one undo
// step for the whole drag, each new whole-point translation applied without saving, one save
// at the release. Audio items are not carried.

#include "editor/model/timeline/timeline_drag.h"
#include "editor/ui/timeline/tools/timeline_tool.h"

namespace frambolt {

class RowItemTool : public TimelineTool {
public:
    explicit RowItemTool(TimelineToolContext& context) : m_context(context) {}

    void press(const TimelineCanvasHit& hit, const TimelinePointer& pointer) override;
    void move(const TimelinePointer& pointer) override;
    void release(const TimelinePointer& pointer) override;

    // The running start drag (none between gestures and for a click).
    const std::optional<TimelineStartDrag>& drag() const { return m_drag; }

protected:
    // The drag of the pressed item, and what it selects; none: the item is not carried.
    struct DragStart {
        TimelineStartDrag drag;
        std::optional<EditorTimelineSelectionTarget> selection;
    };
    virtual std::optional<DragStart> dragStart(const EditorTimelineClipItem&) const
    {
        return std::nullopt;
    }
    // Applies a new whole-point translation `q` on a track this wide (points).
    virtual void applyDrag(const TimelineStartDrag&, double, double) {}

    TimelineToolContext& m_context;

private:
    // Begins the drag of the item (nothing while one runs); then the translation, when new.
    void beginDragIfNeeded(const EditorTimelineClipItem& item);
    void updateDrag(double translationX);
    void endDrag();

    int m_rowIndex = 0;
    double m_pressX = 0; // track points
    std::optional<EditorTimelineClipItem> m_item;
    std::optional<TimelineStartDrag> m_drag;
};

} // namespace frambolt
