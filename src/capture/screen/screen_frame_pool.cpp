/*
 * Passes frame buffers round between the grab and encode threads, while a third thread makes
 * spares ahead of need. Idle buffers sit in m_spare, and m_made also counts those out with the
 * other threads, which is what holds the spare maker to the limit. New buffers are made outside
 * the mutex, so taking or returning one does not wait for that.
 */
#include "capture/screen/screen_frame_pool.h"

#include "capture/screen/screen_frame_source.h"
#include "core/real_time_thread_priority.h"

namespace frambolt::screen_stream {

FramePool::FramePool(std::shared_ptr<ScreenFrameSource> source) : m_source(std::move(source)) {}

FramePool::~FramePool()
{
    stop();
}

void FramePool::fill(std::vector<QImage> frames, std::size_t limit)
{
    std::lock_guard lock(m_mutex);
    m_limit = limit;
    m_frameSize = frames.empty() ? QSize() : frames.front().size();
    m_made = frames.size();
    m_madeInAll = std::int64_t(frames.size());
    m_spare = std::move(frames);
}

void FramePool::start()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = false;
    }
    m_thread = std::thread([this] { makeSpares(); });
}

void FramePool::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
}

QImage FramePool::take()
{
    std::lock_guard lock(m_mutex);
    if (m_spare.empty()) {
        ++m_made; // the grab makes one
        ++m_madeInAll;
        return {};
    }
    // The buffer returned last goes out first.
    QImage frame = std::move(m_spare.back());
    m_spare.pop_back();
    m_changed.notify_all(); // the spare maker may have to make another
    return frame;
}

void FramePool::giveBack(QImage frame)
{
    if (frame.isNull())
        return;
    std::lock_guard lock(m_mutex);
    // Past the limit the buffer is let go and its count with it; the test against zero keeps the
    // unsigned count from wrapping.
    if (m_spare.size() < m_limit)
        m_spare.push_back(std::move(frame));
    else if (m_made > 0)
        --m_made;
}

void FramePool::makeSpares()
{
    constexpr std::size_t spareLowWater = 2;
    raiseCurrentThreadForRealTimeWork();
    while (true) {
        QSize size;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] {
                // With a limit of 10, 6 made and 1 spare, one more is made and the thread sleeps
                // again at 2 spare.
                return m_stopped || (m_spare.size() < spareLowWater && m_made < m_limit);
            });
            if (m_stopped)
                return;
            // Counted before it exists, so a take() meanwhile sees it in the total; a null result
            // takes the count back.
            ++m_made;
            size = m_frameSize;
        }
        QImage frame = m_source->makeBuffer(size);
        std::lock_guard lock(m_mutex);
        if (frame.isNull()) {
            --m_made; // no shared memory: the grabber makes its own
            return;
        }
        m_spare.push_back(std::move(frame));
        ++m_madeInAll;
    }
}

std::int64_t FramePool::buffersMade() const
{
    std::lock_guard lock(m_mutex);
    return m_madeInAll;
}

} // namespace frambolt::screen_stream
