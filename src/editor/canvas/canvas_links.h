#pragma once

// What the workspace calls on the canvas: the active drawing tool, whose drafts are the
// canvas's. CanvasController implements it.
//
// Thread contract: main thread only.

#include "render/editor_options.h"

namespace frambolt {

class ActiveToolSelection {
public:
    virtual void setActiveTool(EditorTool tool) = 0;

protected:
    ~ActiveToolSelection() = default;
};

} // namespace frambolt
