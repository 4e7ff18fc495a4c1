#pragma once

// The tools of one timeline bar and the pointer's way to them: a press on the track canvas
// goes to the tool of what it met (a trim handle to the edge trim, a zoom cue marker to the
// zoom cue tool, a screen layer to the reorder, a camera or annotation item to its start drag,
// anything else of a row to the row click) and that tool takes every move and the release of
// the gesture. Without a button held the hover follows the pointer. The ruler's scrub is the
// scrub strip's own.
//
// Thread contract: main thread only.

#include "editor/ui/timeline/tools/annotation_start_drag_tool.h"
#include "editor/ui/timeline/tools/camera_start_drag_tool.h"
#include "editor/ui/timeline/tools/edge_trim_tool.h"
#include "editor/ui/timeline/tools/layer_reorder_tool.h"
#include "editor/ui/timeline/tools/row_item_tool.h"
#include "editor/ui/timeline/tools/ruler_scrub_tool.h"
#include "editor/ui/timeline/tools/timeline_hover_tool.h"
#include "editor/ui/timeline/tools/zoom_cue_tool.h"

namespace frambolt {

class TimelineTools {
public:
    // `rowItemAt` picks a row's item at a track x; `changed` rebuilds and redraws the rows.
    TimelineTools(const EditorReadPort& reads, TimelineController& timeline,
                  const WorkspaceController& workspace, PreviewController& preview,
                  const TimelineBarFrame& frame,
                  std::function<std::optional<EditorTimelineClipItem>(int, double)> rowItemAt,
                  std::function<void()> changed);
    TimelineTools(const TimelineTools&) = delete;
    TimelineTools& operator=(const TimelineTools&) = delete;

    // A gesture of the track canvas (track coordinates): the press picks its tool.
    void press(const TimelineCanvasHit& hit, QPointF location);
    void move(QPointF location);
    void release(QPointF location);
    bool isPressed() const { return m_active != nullptr; }
    TimelineTool* activeTool() const { return m_active; }

    // The editor's interaction with what the pointer adds: the hovered item and the item a
    // running gesture trims or carries.
    TimelineItemInteraction interaction(TimelineItemInteraction editorInteraction) const;

    TimelineHoverTool& hover() { return m_hover; }
    const TimelineHoverTool& hover() const { return m_hover; }
    EdgeTrimTool& edgeTrim() { return m_edgeTrim; }
    const EdgeTrimTool& edgeTrim() const { return m_edgeTrim; }
    AnnotationStartDragTool& annotationStartDrag() { return m_annotationStartDrag; }
    CameraStartDragTool& cameraStartDrag() { return m_cameraStartDrag; }
    RowItemTool& rowClick() { return m_rowClick; }
    LayerReorderTool& layerReorder() { return m_layerReorder; }
    const LayerReorderTool& layerReorder() const { return m_layerReorder; }
    ZoomCueTool& zoomCue() { return m_zoomCue; }
    RulerScrubTool& rulerScrub() { return m_rulerScrub; }

private:
    TimelineTool& toolFor(const TimelineCanvasHit& hit, QPointF location);

    TimelineHoverTool m_hover;
    TimelineToolContext m_context;
    EdgeTrimTool m_edgeTrim{m_context};
    AnnotationStartDragTool m_annotationStartDrag{m_context};
    CameraStartDragTool m_cameraStartDrag{m_context};
    RowItemTool m_rowClick{m_context};
    LayerReorderTool m_layerReorder{m_context};
    ZoomCueTool m_zoomCue{m_context};
    RulerScrubTool m_rulerScrub{m_context};
    TimelineTool* m_active = nullptr;
    QPointF m_pressLocation;
};

} // namespace frambolt
