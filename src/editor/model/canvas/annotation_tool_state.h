#pragma once

// The drawing tools of the stage's canvas and the text colour wells: groups of EditorViewState,
// each written only through the writer of the controller that owns it.
//
// Thread contract: main thread only.

#include "project/zel_records.h"
#include "render/editor_options.h"

#include <QPointF>
#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

// The active tool and drawing on the canvas (the canvas's). The live annotation list, the
// selected annotation, the inspector's colour, line width and text controls and the selection
// drag are part of EditorTimelineState.
struct AnnotationToolState {
    EditorTool activeTool = EditorTool::select;
    int annotationsRevision = 0;
    std::vector<QPointF> draftPath;
    std::optional<QPointF> draftRectStart;
    std::optional<QPointF> draftRectEnd;
    std::optional<QPointF> draftRectLastPoint;
};

// The text colour wells of the selected text layer's inspector (the inspector bindings'), loaded
// from the annotation they were last synced with. Straight RGBA in 0…1.
struct TextColourPickerState {
    RGBAColorData selectedTextBackgroundPickerColor{0, 0, 0, 1};
    RGBAColorData selectedTextStrokePickerColor{0, 0, 0, 1};
    RGBAColorData selectedTextActiveWordBackgroundPickerColor{0, 1, 0, 1};
    RGBAColorData selectedTextActiveWordTextPickerColor{1, 1, 1, 1};
    std::optional<QUuid> selectedTextColorPickerAnnotationID;
};

} // namespace frambolt
