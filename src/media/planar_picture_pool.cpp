/*
 * Hands out YUV 4:2:0 pictures on recycled memory, turns such a picture into 32-bit pixels and
 * paints rectangles of one colour into it. Each picture is one block from an FFmpeg buffer pool,
 * cut into three planes that the writable target and the shared picture both point at. The
 * picture's owner returns the block once its last holder lets go, and holds the pool's memory
 * until then. Conversion and filling need only the planes, strides and colours, so they keep no
 * tie to a pool.
 */
#include "media/planar_picture_pool.h"

#include "media/detail/ffmpeg_handles.h"
#include "media/detail/yuv_rows.h"

extern "C" {
#include <libavutil/buffer.h>
}

#include <algorithm>
#include <array>
#include <cstring>

namespace frambolt {

using namespace detail;

namespace {

constexpr int kPoolLineAlignment = 64;

// Rounds a line up to a multiple of 64 bytes: 1080 gives 1143 / 64 = 17 whole steps, so 1088,
// while 1920 stays 1920.
int alignedPoolLine(int width)
{
    return (width + kPoolLineAlignment - 1) / kPoolLineAlignment * kPoolLineAlignment;
}

} // namespace

// The blocks of memory; freed once the pool and every picture on it are gone.
struct PlanarPicturePool::Memory {
    struct PoolDeleter {
        void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
    };
    std::unique_ptr<AVBufferPool, PoolDeleter> buffers;
};

PlanarPicturePool::PlanarPicturePool(QSize size, YuvColours colours)
    : m_size(size), m_colours(colours), m_memory(std::make_shared<Memory>())
{
}

PlanarPicturePool::~PlanarPicturePool() = default;

std::optional<WritablePlanarPicture> PlanarPicturePool::take()
{
    if (m_size.isEmpty())
        return std::nullopt;
    // Halves round up, so an odd last column or row still has a chroma sample: 1081 wide needs
    // 541.
    const QSize chroma((m_size.width() + 1) / 2, (m_size.height() + 1) / 2);
    const std::array<int, 3> strides{alignedPoolLine(m_size.width()),
                                     alignedPoolLine(chroma.width()),
                                     alignedPoolLine(chroma.width())};
    const std::array<std::size_t, 3> planeBytes{
        std::size_t(strides[0]) * std::size_t(m_size.height()),
        std::size_t(strides[1]) * std::size_t(chroma.height()),
        std::size_t(strides[2]) * std::size_t(chroma.height())};
    // The pool is made on the first call, and one block size serves it for good because the
    // picture size never changes.
    if (!m_memory->buffers) {
        m_memory->buffers.reset(
            av_buffer_pool_init(planeBytes[0] + planeBytes[1] + planeBytes[2], nullptr));
        if (!m_memory->buffers)
            return std::nullopt;
    }
    AVBufferRef* block = av_buffer_pool_get(m_memory->buffers.get());
    if (!block)
        return std::nullopt;
    // The block goes back to the pool with the picture's last copy; the pool's memory stays as
    // long as a block of it is out.
    std::shared_ptr<const void> owner(block, [memory = m_memory](const void* held) {
        auto* ref = static_cast<AVBufferRef*>(const_cast<void*>(held));
        av_buffer_unref(&ref);
    });
    WritablePlanarPicture result;
    // The planes lie back to back. For 1080×1920 the strides are 1088, 576 and 576, so the second
    // plane starts at byte 2088960 and the third at 2641920.
    std::uint8_t* at = block->data;
    for (std::size_t i = 0; i < 3; ++i) {
        result.target.planes[i] = at;
        result.target.strides[i] = strides[i];
        result.picture.planes[i] = at;
        result.picture.strides[i] = strides[i];
        at += planeBytes[i];
    }
    result.target.size = result.picture.size = m_size;
    result.target.colours = result.picture.colours = m_colours;
    // This copy is taken before `image` is set, so the closure doesn't contain itself. It carries
    // the owner too, so the block stays out while the closure lives.
    PlanarPicture shown = result.picture;
    shown.owner = owner;
    result.picture.owner = std::move(owner);
    result.picture.image = [shown = std::move(shown)] { return planarPictureImage(shown); };
    return result;
}

QImage planarPictureImage(const PlanarPicture& picture, QSize size)
{
    if (picture.size.isEmpty() || !picture.planes[0])
        return {};
    if (size.isEmpty())
        size = picture.size;
    holdFfmpegToCpuLevel();
    // One scaler a thread, kept for the next picture of the same sizes.
    thread_local SwsPtr scaler;
    // The call reuses the scaler or frees it and makes another, so ownership is released to it and
    // the result taken back.
    scaler.reset(sws_getCachedContext(scaler.release(), picture.size.width(), picture.size.height(),
                                      AV_PIX_FMT_YUV420P, size.width(), size.height(),
                                      AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler)
        return {};
    const int* coefficients = sws_getCoefficients(swsCoefficientsOf(picture.colours.standard));
    // Set for every picture, since the cached scaler is matched by sizes and formats, not by
    // colours. Output is full range; 1 << 16 is a contrast and saturation of 1.0.
    sws_setColorspaceDetails(scaler.get(), coefficients, picture.colours.fullRange ? 1 : 0,
                             coefficients, 1, 0, 1 << 16, 1 << 16);
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const std::uint8_t* const planes[4] = {picture.planes[0], picture.planes[1], picture.planes[2],
                                           nullptr};
    const int strides[4] = {picture.strides[0], picture.strides[1], picture.strides[2], 0};
    std::uint8_t* const pixels[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int lines[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(scaler.get(), planes, strides, 0, picture.size.height(), pixels, lines);
    return image;
}

void fillPlanarRect(const PlanarTarget& target, QRect area, QColor colour)
{
    // Clipping keeps the writes below inside the planes, and makes the halved coordinates round
    // down.
    area = area.intersected(QRect(QPoint(0, 0), target.size));
    if (area.isEmpty())
        return;
    const YuvWeights w = yuvWeightsOf(target.colours.standard, target.colours.fullRange);
    const int r = colour.red(), g = colour.green(), b = colour.blue();
    const auto clamped = [](int value) { return std::uint8_t(std::clamp(value, 0, 255)); };
    const std::uint8_t y = clamped((w.yr * r + w.yg * g + w.yb * b + w.yOffset) >> 16);
    // The chroma weights apply to a 2×2 block's sum.
    const std::uint8_t cb = clamped((4 * (w.ur * r + w.ug * g + w.ub * b) + w.cOffset) >> 18);
    // Four equal pixels sum to 4 times the colour; shifting by 18 instead of 16 divides that by
    // four again.
    const std::uint8_t cr = clamped((4 * (w.vr * r + w.vg * g + w.vb * b) + w.cOffset) >> 18);
    for (int row = area.top(); row <= area.bottom(); ++row)
        std::memset(target.planes[0] + std::ptrdiff_t(row) * target.strides[0] + area.left(), y,
                    std::size_t(area.width()));
    // Both ends are inclusive: columns 3 to 6 touch chroma samples 1 to 3, hence the + 1 in the
    // lengths.
    const int left = area.left() / 2, right = area.right() / 2;
    for (int row = area.top() / 2; row <= area.bottom() / 2; ++row) {
        std::memset(target.planes[1] + std::ptrdiff_t(row) * target.strides[1] + left, cb,
                    std::size_t(right - left + 1));
        std::memset(target.planes[2] + std::ptrdiff_t(row) * target.strides[2] + left, cr,
                    std::size_t(right - left + 1));
    }
}

} // namespace frambolt
