/*
 * Drains the core's queue on one thread, so pictures and sound reach their file in the order they
 * were queued. Each item is popped under the core's mutex but written without it, so the grabber
 * can go on queueing during a slow write. An output's pending count falls only after the item is
 * written or dropped, which is what lets finishOutput wait for zero before it completes the file.
 */
#include "capture/screen/screen_frame_encoder.h"

#include "capture/screen/screen_frame_pool.h"
#include "capture/screen/screen_stream_core.h"
#include "capture/screen/screen_stream_output.h"
#include "core/real_time_thread_priority.h"

#include <algorithm>

namespace frambolt::screen_stream {

FrameEncoder::FrameEncoder(Core& core, FramePool& pool) : m_core(core), m_pool(pool) {}

FrameEncoder::~FrameEncoder()
{
    join();
}

void FrameEncoder::start()
{
    m_thread = std::thread([this] { run(); });
}

void FrameEncoder::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void FrameEncoder::run()
{
    raiseCurrentThreadForRealTimeWork();
    while (true) {
        Item item;
        {
            std::unique_lock lock(m_core.mutex);
            m_core.changed.wait(lock, [&] { return m_core.encoderExit || !m_core.queue.empty(); });
            if (m_core.queue.empty())
                return;
            item = std::move(m_core.queue.front());
            m_core.queue.pop_front();
            // Sound does not count here: the grabber compares queuedVideo with queueDepth, so
            // waiting sound never causes a picture to be dropped.
            if (item.audioSource < 0)
                --m_core.queuedVideo;
        }
        Output& out = *item.output;
        if (item.audioSource >= 0) {
            out.sound.add(out, item);
        } else if (out.failed) {
            std::lock_guard lock(m_core.mutex);
            ++m_core.stats.framesDropped; // queued before the file failed
        } else {
            encodeVideo(out, item);
        }
        // Fresh frame-sized buffers cost the grabber page faults; hand this one back.
        m_pool.giveBack(std::move(item.image));
        item.image = QImage();
        std::lock_guard lock(m_core.mutex);
        // The item still shares ownership of the output, so the reference stays valid even after
        // finishOutput has detached it from the core.
        --out.pending;
        m_core.changed.notify_all();
    }
}

void FrameEncoder::encodeVideo(Output& out, Item& frame)
{
    bool firstFrame = false;
    if (!out.firstFrameAt) {
        out.firstFrameAt = frame.grabbedAt;
        out.firstSlot = frame.slot;
        firstFrame = true;
    }
    // Dropped slots leave a gap instead of moving later pictures: with firstSlot 120, slot 123
    // becomes frame 3 even if 122 was dropped, and videoEnd becomes 4.
    const std::int64_t index = frame.slot - out.firstSlot;
    auto appended =
        out.encoder->appendVideoFrame(frame.image, MediaTime::ofFrame(index, m_core.fps));
    if (!appended) {
        {
            std::lock_guard lock(m_core.mutex);
            ++m_core.stats.framesDropped;
        }
        m_core.reportWriteFailure(out, appended.error().message);
    } else {
        {
            std::lock_guard lock(m_core.mutex);
            ++m_core.stats.framesWritten;
        }
        out.videoEnd = std::max(out.videoEnd, index + 1);
        out.sound.keepLostTracksUp(out);
    }
    // Tested after the append, so a file already marked failed is not announced as started.
    if (firstFrame && !out.failed && m_core.events.outputStarted)
        m_core.events.outputStarted(frame.grabbedAtWall.toLocalTime());
}

} // namespace frambolt::screen_stream
