#pragma once

class QImage;

namespace frambolt {

// True when any pixel of the image is less than fully opaque. An image without an alpha
// channel never is, whatever its format.
bool hasTransparentPixels(const QImage& image);

} // namespace frambolt
