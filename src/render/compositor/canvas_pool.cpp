/*
 * Recycles frame memory by reference count: keep() stores a copy that shares the pixels, and
 * take() hands it back once the pool's own reference is the last.
 */
#include "render/compositor/canvas_pool.h"

#include <algorithm>
#include <atomic>

namespace frambolt {

bool isFreeCanvas(const QImage& canvas, const QSize& size, QImage::Format format)
{
    // A null canvas does not count as detached, so it is refused here too.
    if (!canvas.isDetached() || canvas.size() != size || canvas.format() != format)
        return false;
    // The last other holder let go on another thread, after its last look at the pixels:
    // those looks happen before anything drawn here.
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
}

QImage CanvasPool::take(const QSize& size)
{
    const auto free = std::ranges::find_if(
        m_pictures, [&size](const QImage& picture) { return isFreeCanvas(picture, size); });
    if (free == m_pictures.end())
        return {};
    // The move passes on the pool's sole reference, so drawing on the result copies no pixels.
    QImage canvas = std::move(*free);
    m_pictures.erase(free);
    return canvas;
}

void CanvasPool::keep(const QImage& picture)
{
    if (picture.isNull() || picture.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    // Two entries sharing the same pixels would hold each other's count above one, and neither
    // would ever become free.
    std::erase_if(m_pictures, [&picture](const QImage& kept) {
        return kept.size() != picture.size() || kept.cacheKey() == picture.cacheKey();
    });
    if (m_pictures.size() >= kCapacity) {
        const auto free =
            std::ranges::find_if(m_pictures, [](const QImage& kept) { return kept.isDetached(); });
        if (free == m_pictures.end())
            return;
        m_pictures.erase(free);
    }
    m_pictures.push_back(picture);
}

} // namespace frambolt
