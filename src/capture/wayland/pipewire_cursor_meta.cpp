#include "capture/wayland/pipewire_cursor_meta.h"

#include <spa/buffer/meta.h>
#include <spa/param/video/raw.h>

#include <cstring>

namespace frambolt {
namespace {

// The largest pointer shape taken; a larger one is no pointer.
constexpr std::uint32_t largestShapeSide = 1024;

// The shape's pixels as ARGB32 premultiplied; null for a format that is none of the four.
QImage shapeOf(const spa_meta_bitmap& bitmap, const std::uint8_t* pixels)
{
    const int w = int(bitmap.size.width);
    const int h = int(bitmap.size.height);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = pixels + std::size_t(y) * bitmap.stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = row + std::size_t(x) * 4;
            std::uint8_t r = 0, g = 0, b = 0, a = 0;
            switch (bitmap.format) {
            case SPA_VIDEO_FORMAT_BGRA: b = p[0], g = p[1], r = p[2], a = p[3]; break;
            case SPA_VIDEO_FORMAT_RGBA: r = p[0], g = p[1], b = p[2], a = p[3]; break;
            case SPA_VIDEO_FORMAT_ARGB: a = p[0], r = p[1], g = p[2], b = p[3]; break;
            case SPA_VIDEO_FORMAT_ABGR: a = p[0], b = p[1], g = p[2], r = p[3]; break;
            default: return {};
            }
            // Desktops send straight alpha; the premultiplied form never lets colour pass it.
            out[x] = qPremultiply(qRgba(r, g, b, a));
        }
    }
    return image;
}

} // namespace

std::optional<PipeWireCursor> decodePipeWireCursor(const std::uint8_t* block, std::size_t size)
{
    if (!block || size < sizeof(spa_meta_cursor))
        return std::nullopt;
    spa_meta_cursor cursor;
    std::memcpy(&cursor, block, sizeof(cursor));
    if (cursor.id == 0)
        return std::nullopt;
    PipeWireCursor decoded;
    decoded.visible = true;
    decoded.position = QPoint(cursor.position.x, cursor.position.y);
    decoded.hotspot = QPoint(cursor.hotspot.x, cursor.hotspot.y);
    const std::size_t bitmapAt = cursor.bitmap_offset;
    if (bitmapAt < sizeof(spa_meta_cursor) || bitmapAt > size ||
        size - bitmapAt < sizeof(spa_meta_bitmap))
        return decoded;
    spa_meta_bitmap bitmap;
    std::memcpy(&bitmap, block + bitmapAt, sizeof(bitmap));
    const std::uint64_t w = bitmap.size.width;
    const std::uint64_t h = bitmap.size.height;
    // A negative stride would put the rows below the first before the pixels.
    if (w == 0 || h == 0 || w > largestShapeSide || h > largestShapeSide || bitmap.stride < 0 ||
        std::uint64_t(bitmap.stride) < w * 4 || bitmap.offset < sizeof(spa_meta_bitmap))
        return decoded;
    const std::uint64_t pixelsAt = std::uint64_t(bitmapAt) + bitmap.offset;
    const std::uint64_t pixelBytes = std::uint64_t(bitmap.stride) * (h - 1) + w * 4;
    if (pixelsAt > size || size - pixelsAt < pixelBytes)
        return decoded;
    decoded.shape = shapeOf(bitmap, block + pixelsAt);
    return decoded;
}

} // namespace frambolt
