#pragma once

// Carries a camera clip along the timeline, its length kept; its screen layer keeps it inside.

#include "editor/ui/timeline/tools/row_item_tool.h"

namespace frambolt {

class CameraStartDragTool : public RowItemTool {
public:
    using RowItemTool::RowItemTool;

    void addInteraction(TimelineItemInteraction& interaction) const override;

protected:
    std::optional<DragStart> dragStart(const EditorTimelineClipItem& item) const override;
    void applyDrag(const TimelineStartDrag& drag, double q, double trackWidth) override;
};

} // namespace frambolt
