#pragma once

// Pictures in 8-bit YUV 4:2:0 planes, as decoders hand them out and video encoders take them:
// luma at full size, the two chroma planes at half the width and height (rounded up). Drawing
// a decoded frame straight into an encoder's picture this way skips the conversions to and
// from 32-bit pixels.

#include <QImage>
#include <QSize>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace frambolt {

// Colour description of a stream (and the matrix between RGB and YUV).
enum class ColorStandard { bt709, bt601, bt2020 };

// How a picture's YUV values stand for colours: the matrix and whether they use the full
// 0…255 range or the studio range (luma 16…235, chroma 16…240).
struct YuvColours {
    ColorStandard standard = ColorStandard::bt709;
    bool fullRange = false;

    bool operator==(const YuvColours&) const = default;
};

// A decoded picture's planes, read only. `owner` keeps their memory; `image` makes the same
// picture as ARGB32 premultiplied pixels for the drawing that needs them (called on the
// drawing thread; may return a null image when memory runs out).
struct PlanarPicture {
    std::array<const std::uint8_t*, 3> planes{}; // Y, Cb, Cr
    std::array<int, 3> strides{};
    QSize size;
    YuvColours colours;
    std::shared_ptr<const void> owner;
    std::function<QImage()> image;
};

// Planes to draw into, owned by the caller.
struct PlanarTarget {
    std::array<std::uint8_t*, 3> planes{}; // Y, Cb, Cr
    std::array<int, 3> strides{};
    QSize size;
    YuvColours colours;
};

} // namespace frambolt
