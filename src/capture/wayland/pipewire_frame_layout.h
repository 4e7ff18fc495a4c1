#pragma once

// Where a picture lies in a PipeWire buffer, checked against the buffer: the sizes, offset and
// stride come from another process.

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace frambolt {

struct PipeWireFrameLayout {
    QRect picture;             // in stream pixels: the crop, or the whole stream
    std::size_t firstByte = 0; // of the picture's first pixel, from the buffer's start
    std::size_t stride = 0;    // bytes from one row to the next
};

// None when the picture does not lie wholly in the buffer's `maxSize` bytes, the stride is
// shorter than a row, or the crop leaves nothing of the stream. A stride of 0 is a row's bytes.
std::optional<PipeWireFrameLayout> pipeWireFrameLayout(QSize streamSize, std::uint32_t offset,
                                                       std::int32_t stride, std::uint32_t chunkSize,
                                                       std::uint32_t maxSize,
                                                       std::optional<QRect> crop);

// The part of the stream a producer's crop metadata names (SPA_META_VideoCrop: a window's region
// in a stream larger than the window), cut to the stream; none when the region is empty (no crop
// this frame) or lies wholly outside the stream.
std::optional<QRect> pipeWireCropRegion(std::int32_t x, std::int32_t y, std::uint32_t width,
                                        std::uint32_t height, QSize streamSize);

// Copies the rows of a 4-byte format (SPA_VIDEO_FORMAT_BGRx, BGRA, RGBx, RGBA) into `target`
// (Format_RGB32, the picture's size). The alpha of BGRA and RGBA is dropped: a screen is opaque.
void copyPipeWireRows(const std::uint8_t* source, std::size_t stride, std::uint32_t format,
                      QImage& target);

} // namespace frambolt
