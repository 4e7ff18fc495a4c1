#include "capture/wayland/pipewire_frame_layout.h"

#include <spa/param/video/raw.h>

#include <algorithm>
#include <cstring>

namespace frambolt {

std::optional<PipeWireFrameLayout> pipeWireFrameLayout(QSize streamSize, std::uint32_t offset,
                                                       std::int32_t stride, std::uint32_t chunkSize,
                                                       std::uint32_t maxSize,
                                                       std::optional<QRect> crop)
{
    if (streamSize.width() <= 0 || streamSize.height() <= 0 || stride < 0)
        return std::nullopt;
    const std::uint64_t row = std::uint64_t(streamSize.width()) * 4;
    const std::uint64_t step = stride == 0 ? row : std::uint64_t(stride);
    if (step < row)
        return std::nullopt;
    const QRect whole(QPoint(0, 0), streamSize);
    const QRect picture = crop ? crop->intersected(whole) : whole;
    if (picture.isEmpty())
        return std::nullopt;
    const std::uint64_t first =
        std::uint64_t(offset) + std::uint64_t(picture.y()) * step + std::uint64_t(picture.x()) * 4;
    const std::uint64_t end =
        first + std::uint64_t(picture.height() - 1) * step + std::uint64_t(picture.width()) * 4;
    // The chunk may say less than the rows span (its size is the producer's word), never more
    // than the buffer holds: the buffer's own size is the bound.
    (void)chunkSize;
    if (end > maxSize)
        return std::nullopt;
    return PipeWireFrameLayout{picture, std::size_t(first), std::size_t(step)};
}

std::optional<QRect> pipeWireCropRegion(std::int32_t x, std::int32_t y, std::uint32_t width,
                                        std::uint32_t height, QSize streamSize)
{
    if (width == 0 || height == 0 || streamSize.isEmpty())
        return std::nullopt;
    // In 64 bits: the sum of a peer's position and size may pass what an int holds.
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(x) + width, streamSize.width());
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t(y) + height, streamSize.height());
    if (right <= left || bottom <= top)
        return std::nullopt;
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

void copyPipeWireRows(const std::uint8_t* source, std::size_t stride, std::uint32_t format,
                      QImage& target)
{
    const int w = target.width();
    const bool swap = format == SPA_VIDEO_FORMAT_RGBx || format == SPA_VIDEO_FORMAT_RGBA;
    for (int y = 0; y < target.height(); ++y) {
        const std::uint8_t* in = source + std::size_t(y) * stride;
        auto* out = reinterpret_cast<std::uint32_t*>(target.scanLine(y));
        if (!swap) {
            // BGRx in memory is Format_RGB32 on a little-endian machine: the alpha byte is set.
            std::memcpy(out, in, std::size_t(w) * 4);
            for (int x = 0; x < w; ++x)
                out[x] |= 0xff000000u;
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = in + std::size_t(x) * 4;
            out[x] = 0xff000000u | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) |
                     std::uint32_t(p[2]);
        }
    }
}

} // namespace frambolt
