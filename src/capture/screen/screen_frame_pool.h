#pragma once

#include <QImage>
#include <QSize>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace frambolt {
class ScreenFrameSource;
}

namespace frambolt::screen_stream {

// The frame buffers a screen capture stream grabs into: the source's (memory shared with the X
// server for an X11 source). A fresh frame-sized buffer costs a round trip to attach it and a page
// fault per 4 KiB on first touch (tens of milliseconds for a 1080p frame on a busy machine, a
// missed slot), so every buffer the grabber needed once is kept for the next time the encoder falls
// behind, up to the limit, and a thread of the pool's own keeps a few spare while it falls behind,
// so that the grabber seldom has to make one itself.
//
// Thread contract: fill(), start() and stop() on the stream's caller thread, fill() before
// start(); take() on the grab thread, giveBack() on the encode thread; the spare maker runs on
// the pool's own thread. Every field is guarded by m_mutex.
class FramePool {
public:
    // At least this many buffers are kept.
    static constexpr std::size_t initialSpareFrames = 4;

    explicit FramePool(std::shared_ptr<ScreenFrameSource> source);
    ~FramePool();
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    // The buffers the first frames grab into (each of the size of the first grab), and how
    // many the pool keeps.
    void fill(std::vector<QImage> frames, std::size_t limit);
    void start();
    // Ends the spare maker and waits for it; the buffers stay.
    void stop();

    // A spare buffer; a null image when none is ready, and the grab makes one (counted as
    // made: a grab that fails with it keeps it counted, so the spare maker stops early, never
    // late).
    QImage take();
    // A buffer the encoder is done with, or one the grabber could not queue: kept while the
    // pool holds fewer than its limit.
    void giveBack(QImage frame);
    // The buffers made so far, by the grabber, the spare maker or before the start; any thread.
    std::int64_t buffersMade() const;

private:
    void makeSpares();

    std::shared_ptr<ScreenFrameSource> m_source;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<QImage> m_spare;
    std::size_t m_limit = initialSpareFrames;
    QSize m_frameSize; // of the first grab
    // Buffers made and not let go: spare, queued or being grabbed into.
    std::size_t m_made = 0;
    std::int64_t m_madeInAll = 0; // m_made's rises
    bool m_stopped = false;
    std::thread m_thread;
};

} // namespace frambolt::screen_stream
