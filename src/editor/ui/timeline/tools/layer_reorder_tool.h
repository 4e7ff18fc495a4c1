#pragma once

// A press on the screen row: a click selects the layer under it, a horizontal drag carries the
// layer to another slot of the layer list. While it is carried the row draws its ghost under
// the pointer and a marker at the slot it would drop into; the release moves it there as one
// undo step and one save (its own slot changes nothing).

#include "editor/ui/timeline/tools/timeline_tool.h"

#include <QUuid>

namespace frambolt {

// A screen layer being carried: the pointer's x on the track and the slot it would drop into,
// counted in the unchanged layer list (k: before layer k; n: after the last).
struct ScreenLayerDragPreviewState {
    QUuid sourceClipID;
    double currentX = 0; // points
    int insertionIndex = 0;
    bool operator==(const ScreenLayerDragPreviewState&) const = default;
};

class LayerReorderTool : public TimelineTool {
public:
    explicit LayerReorderTool(TimelineToolContext& context) : m_context(context) {}

    void press(const TimelineCanvasHit& hit, const TimelinePointer& pointer) override;
    void move(const TimelinePointer& pointer) override;
    void release(const TimelinePointer& pointer) override;

    // What the screen row draws of a reorder (none while no layer is carried).
    const std::optional<ScreenLayerDragPreviewState>& preview() const { return m_preview; }

private:
    const EditorTimelineTrackRow& row() const;
    void setPreview(const std::optional<ScreenLayerDragPreviewState>& preview);

    TimelineToolContext& m_context;
    int m_rowIndex = 0;
    QPointF m_press;               // track points
    std::optional<QUuid> m_source; // the layer the drag carries
    bool m_didTriggerReorder = false;
    std::optional<ScreenLayerDragPreviewState> m_preview;
};

} // namespace frambolt
