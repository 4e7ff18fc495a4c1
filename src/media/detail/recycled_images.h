#pragma once

// Images whose memory is used again: a reader that hands out a large picture per frame
// draws each into memory that an earlier, dropped picture gave back, instead of fresh memory
// that the system has to clear page by page. Internal to the media module.
//
// Thread contract: thread-safe. The pool lives as long as any image made from it; an image
// gives its memory back from whichever thread drops its last copy.

#include <QImage>
#include <QSize>

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace frambolt::detail {

class RecycledImages : public std::enable_shared_from_this<RecycledImages> {
public:
    // Keeps at most `kept` unused blocks of memory.
    static std::shared_ptr<RecycledImages> create(std::size_t kept = 3);
    ~RecycledImages();

    // An image of `size` and `format` (32-bit formats), its pixels undefined; null when the
    // memory cannot be had.
    QImage image(QSize size, QImage::Format format);

    // Unused blocks held now.
    std::size_t idleCount() const;

private:
    explicit RecycledImages(std::size_t kept);
    struct Block;
    static void giveBack(void* block);

    std::size_t m_kept;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<Block>> m_idle; // guarded by m_mutex
};

} // namespace frambolt::detail
