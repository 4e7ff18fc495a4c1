#pragma once

// The named poses of a zoomed recording: each turns, tilts and rolls the picture by fixed
// degrees with a fixed perspective and centres it (both offsets 0). Flat is the neutral pose,
// the values "Reset Pose" writes.
//
// Thread contract: pure functions.

#include "render/editor_options.h"

#include <QString>

namespace frambolt {

struct ZoomPerspectivePose {
    double rotationXDegrees = 0;
    double rotationYDegrees = 0;
    double rotationZDegrees = 0;
    double perspectiveAmount = 0.5;
    bool operator==(const ZoomPerspectivePose&) const = default;
};

ZoomPerspectivePose zoomPerspectivePose(ZoomPerspectivePreset preset);
// "Flat", "Subtle Left", … as the preset menu lists them.
QString title(ZoomPerspectivePreset preset);

} // namespace frambolt
