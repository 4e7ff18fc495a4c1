#include "capture/screen/screen_frame_grabber.h"

#include "capture/screen/screen_frame_pool.h"
#include "capture/screen/screen_stream_core.h"
#include "capture/screen/screen_stream_output.h"
#include "capture/screen/screen_frame_source.h"
#include "core/real_time_thread_priority.h"

#include <algorithm>

namespace frambolt::screen_stream {

FrameGrabber::FrameGrabber(Core& core, FramePool& pool, std::shared_ptr<ScreenFrameSource> source)
    : m_core(core), m_pool(pool), m_source(std::move(source))
{
}

FrameGrabber::~FrameGrabber()
{
    join();
}

std::expected<QImage, QString> FrameGrabber::grab(QImage reuse,
                                                  Clock::time_point* pixelsReadAt) const
{
    return m_source->grab(std::move(reuse), pixelsReadAt);
}

void FrameGrabber::start(std::function<void()> sourceClosed)
{
    m_sourceClosed = std::move(sourceClosed);
    m_thread = std::thread([this] { run(); });
}

void FrameGrabber::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

// The time of a frame is fixed here, before it is queued, so a late encoder never changes it.
void FrameGrabber::run()
{
    // Above the encoder's threads: a grab that waits for a processor misses its slot.
    raiseCurrentThreadForPunctualWork();
    const int fps = m_core.fps;
    const auto startedAt = Clock::now();
    const auto slotStart = [&](std::int64_t slot) {
        return startedAt + std::chrono::nanoseconds(slot * 1'000'000'000LL / fps);
    };
    const auto slotOf = [&](Clock::time_point at) -> std::int64_t {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(at - startedAt).count() * fps /
               1'000'000'000LL;
    };
    std::int64_t slot = 0; // the first slot not yet given a picture or counted as missed
    while (true) {
        {
            std::unique_lock lock(m_core.mutex);
            if (m_core.changed.wait_until(lock, slotStart(slot),
                                          [&] { return m_core.stopRequested; }))
                return;
        }
        Clock::time_point readAt{};
        auto image = grab(m_pool.take(), &readAt);
        const auto now = Clock::now();
        if (readAt == Clock::time_point{})
            readAt = now;
        const QDateTime wall = QDateTime::currentDateTimeUtc().addMSecs(
            -std::chrono::duration_cast<std::chrono::milliseconds>(now - readAt).count());
        const std::int64_t captured = std::max(slot, slotOf(readAt));
        if (!image && m_source->isGone()) {
            // The recorded window was closed, or the desktop stopped sharing: the stream ends
            // on its own.
            if (m_core.events.streamStoppedExternally)
                m_core.events.streamStoppedExternally(image.error());
            if (m_sourceClosed)
                m_sourceClosed();
            return;
        }
        {
            std::lock_guard lock(m_core.mutex);
            // A grab the stop caught lies past the recording's last frame: it is no slot of
            // it. Without a file (paused) the slots belong to no recording either.
            if (m_core.stopRequested)
                return;
            if (const auto& output = m_core.output; output && !output->failed) {
                // Every slot of a file is a frame written or one dropped: those that passed
                // since the last grab, and this one when its grab failed or the encoder is too
                // far behind to take it.
                ScreenCaptureStreamStats& stats = m_core.stats;
                stats.ticks += captured + 1 - slot;
                stats.framesDropped += captured - slot;
                if (!image || m_core.queuedVideo >= m_core.queueDepth) {
                    ++stats.framesDropped;
                    if (image)
                        ++stats.framesQueueFull;
                } else {
                    ++output->pending;
                    Item item;
                    item.output = output;
                    item.image = std::move(*image);
                    item.grabbedAt = slotStart(captured);
                    item.slot = captured;
                    item.grabbedAtWall = wall;
                    if (!output->firstQueuedAt)
                        output->firstQueuedAt = slotStart(captured);
                    output->lastSlot = captured;
                    output->lastFrameEnd = slotStart(captured + 1);
                    m_core.queue.push_back(std::move(item));
                    ++m_core.queuedVideo;
                    m_core.changed.notify_all();
                }
            }
        }
        // A picture no file takes (the queue full, paused) leaves its buffer to the next grab,
        // as a written one does once encoded.
        if (image)
            m_pool.giveBack(std::move(*image));
        slot = captured + 1;
    }
}

} // namespace frambolt::screen_stream
