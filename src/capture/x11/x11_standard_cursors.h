#pragma once

#include "capture/x11/live_cursor_kind.h"

#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace frambolt {

// The X server's own cursors behind the standard X cursor names ("left_ptr", "xterm",
// "hand2", "crosshair", …): the glyph pairs of its core "cursor" font, drawn the way the
// server builds a glyph cursor (the mask glyph's box, the hotspot at the glyph origin), each
// in black on white and in white on black. Empty when the server has no cursor font.
//
// Called on the thread that owns `connection`.
std::vector<StandardCursorPicture> x11StandardCursorPictures(xcb_connection_t* connection,
                                                             std::uint32_t root);

} // namespace frambolt
