/*
 * Hands out 32-bit images over pooled memory blocks and takes each block back through the image's
 * cleanup callback. A request reuses an idle block of exactly the needed byte count, or allocates
 * one. While in use, a block is owned by its image and holds a reference to the pool; idle ones
 * sit in a list under the mutex.
 */
#include "media/detail/recycled_images.h"

#include <cstdlib>

namespace frambolt::detail {

// One block of pixel memory and the pool it goes back to.
struct RecycledImages::Block {
    struct Free {
        void operator()(unsigned char* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<unsigned char, Free> bytes;
    std::size_t size = 0;
    std::shared_ptr<RecycledImages> pool; // set while an image uses the block
};

std::shared_ptr<RecycledImages> RecycledImages::create(std::size_t kept)
{
    return std::shared_ptr<RecycledImages>(new RecycledImages(kept));
}

RecycledImages::RecycledImages(std::size_t kept) : m_kept(kept) {}

// Defined here because destroying the idle list needs the complete Block type.
RecycledImages::~RecycledImages() = default;

QImage RecycledImages::image(QSize size, QImage::Format format)
{
    if (size.isEmpty() || QImage::toPixelFormat(format).bitsPerPixel() != 32)
        return {};
    // Lines start 64-byte aligned, as the converters' vector code likes them.
    const qsizetype bytesPerLine = (qsizetype(size.width()) * 4 + 63) / 64 * 64;
    // A width of 100 gives 400 bytes, rounded up to 448 per line; the total is thus a multiple of
    // 64, as aligned_alloc requires.
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
    std::unique_ptr<Block> block;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
            if ((*it)->size == bytes) {
                block = std::move(*it);
                m_idle.erase(it);
                break;
            }
        }
    }
    if (!block) {
        block = std::make_unique<Block>();
        block->bytes.reset(static_cast<unsigned char*>(std::aligned_alloc(64, bytes)));
        if (!block->bytes)
            return {};
        block->size = bytes;
    }
    // Set only on handing out: an idle block pointing at its pool would form a cycle that keeps
    // both alive.
    block->pool = shared_from_this();
    unsigned char* pixels = block->bytes.get();
    Block* handed = block.release();
    QImage image(pixels, size.width(), size.height(), bytesPerLine, format, &giveBack, handed);
    if (image.isNull())
        giveBack(handed);
    return image;
}

std::size_t RecycledImages::idleCount() const
{
    std::lock_guard lock(m_mutex);
    return m_idle.size();
}

void RecycledImages::giveBack(void* handed)
{
    std::unique_ptr<Block> block(static_cast<Block*>(handed));
    // Declared before the lock, so the mutex is released before this possibly last reference
    // destroys the pool.
    const std::shared_ptr<RecycledImages> pool = std::move(block->pool);
    std::lock_guard lock(pool->m_mutex);
    if (pool->m_idle.size() < pool->m_kept)
        pool->m_idle.push_back(std::move(block));
}

} // namespace frambolt::detail
