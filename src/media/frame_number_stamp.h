#pragma once

#include "core/planar_picture.h"

#include <QImage>

#include <optional>

namespace frambolt {

// A frame number drawn so that it survives lossy encoding and scaling: 16 large black and
// white blocks across the top sixth of the picture hold it in binary, most significant bit
// first. Generated test pictures carry it so that a recording can be checked frame by frame.

// Draws `number` (its low 16 bits) over the top of `image`.
void stampFrameNumber(QImage& image, int number);
// The same, into YUV 4:2:0 planes.
void stampFrameNumber(const PlanarTarget& target, int number);

// The number stamped in `frame`, or none when the blocks cannot be told apart.
std::optional<int> readFrameNumberStamp(const QImage& frame);

} // namespace frambolt
