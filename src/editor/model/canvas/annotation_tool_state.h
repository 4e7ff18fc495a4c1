#pragma once

// The drawing tools of the stage's canvas. A group of EditorViewState; written only
// through the commands of the controller that owns it.
//
// Thread contract: main thread only.

#include "project/zel_records.h"
#include "render/editor_options.h"

#include <QPointF>
#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

// The active tool, what new layers start with, and drawing on the canvas. The live annotation
// list, the selected annotation, the inspector's colour and text controls and the selection
// drag are part of EditorTimelineState.
struct AnnotationToolState {
    EditorTool activeTool = EditorTool::select;
    RGBAColorData selectedTextBackgroundPickerColor{0, 0, 0, 1};
    RGBAColorData selectedTextStrokePickerColor{0, 0, 0, 1};
    RGBAColorData selectedTextActiveWordBackgroundPickerColor{0, 1, 0, 1};
    RGBAColorData selectedTextActiveWordTextPickerColor{1, 1, 1, 1};
    std::optional<QUuid> selectedTextColorPickerAnnotationID;
    double annotationLineWidth = 4;
    int annotationsRevision = 0;
    std::vector<QPointF> draftPath;
    std::optional<QPointF> draftRectStart;
    std::optional<QPointF> draftRectEnd;
    std::optional<QPointF> draftRectLastPoint;
};

} // namespace frambolt
