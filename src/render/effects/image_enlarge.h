#pragma once

// Bilinear enlargement of a small ARGB32 premultiplied picture, for soft layers drawn at a
// reduced resolution and shown at full size. The raster engine's smooth scaling works out the
// horizontal mix again for every target row (with gathers, slow on many processors); here
// each row of the small picture is widened once and every target row is a straight mix of
// two widened rows, which the compiler vectorises.
//
// Thread contract: pure functions, callable from any thread.

#include <QImage>
#include <QSize>

namespace frambolt {

// `small` enlarged to `size`, sampled at pixel centres as the raster engine's smooth scaling
// samples them (edges clamped), written into `out` (made or reused at `size`, ARGB32
// premultiplied). A null `small` or an empty `size` leaves `out` null.
void enlargeBilinear(const QImage& small, QSize size, QImage& out);

} // namespace frambolt
