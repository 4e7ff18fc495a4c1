#pragma once

// Carries a live annotation of the segment on show along the timeline, its length kept and its
// start inside 0 … timeline − length. The drag selects it under the screen layer that owns the
// look on show (the selected layer, else the current one, else the layer under the playhead).

#include "editor/ui/timeline/tools/row_item_tool.h"

namespace frambolt {

class AnnotationStartDragTool : public RowItemTool {
public:
    using RowItemTool::RowItemTool;

    void addInteraction(TimelineItemInteraction& interaction) const override;

protected:
    std::optional<DragStart> dragStart(const EditorTimelineClipItem& item) const override;
    void applyDrag(const TimelineStartDrag& drag, double q, double trackWidth) override;
};

} // namespace frambolt
