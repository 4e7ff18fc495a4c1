#pragma once

#include "project/mouse_trace_file.h"

#include <QPointF>
#include <QRectF>

#include <memory>
#include <optional>
#include <vector>

namespace frambolt {

// What the mouse-trace recorder reads of the live pointer. Coordinates are screen space:
// global X11 pixels with y growing upward (see screen_geometry.h). Called on the main thread.
class PointerSource {
public:
    virtual ~PointerSource() = default;
    // The pointer position, or none when it cannot be read.
    virtual std::optional<QPointF> pointerLocation() = 0;
    // The cursor shape showing now; always one of the kinds (arrow as the last resort).
    virtual MouseTraceCursorKind currentSystemCursorKind() = 0;
    // The frames of all monitors.
    virtual std::vector<QRectF> screenFrames() = 0;
};

// The X server's pointer through a connection of its own (XFixes for the cursor, RandR for
// the monitors). None when no X server with XFixes 2 can be reached.
std::unique_ptr<PointerSource> makeX11PointerSource();

} // namespace frambolt
