#pragma once

// Encoding a finished picture as a still-image file: PNG, JPEG and TIFF by Qt's image writers,
// HEIC by libheif.
//
// Thread contract: pure functions, callable from any thread.

#include <QByteArray>
#include <QImage>

#include <optional>

namespace frambolt {

enum class StillImageFormat { png, jpg, tiff, heic };

// The quality 0.05 … 1 (out-of-range values clamped, NaN as 1) is used by JPEG and HEIC only;
// PNG and TIFF bytes do not depend on it. Nothing when the picture cannot be encoded.
std::optional<QByteArray> encodedImageData(const QImage& image, StillImageFormat format,
                                           double quality);

// HEIC of the picture (with its alpha when it has transparency), or nothing.
std::optional<QByteArray> encodeHEIC(const QImage& image, double quality);

} // namespace frambolt
