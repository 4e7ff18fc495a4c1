/*
 * Runs a loop on its own thread that moves items from the shared queue into the encoder. Each pass
 * takes one item under the core's mutex, encodes it with the mutex released so that the capture
 * threads can keep queueing, then locks again to publish the outcome. Joining before encoderExit
 * is set blocks until it is, because the loop has no other normal way to end.
 */
#include "capture/camera/camera_frame_encoder.h"

#include "capture/camera/camera_recording_core.h"
#include "capture/camera/camera_recording_devices.h"
#include "core/media_time.h"
#include "core/real_time_thread_priority.h"

#include <pthread.h>

namespace frambolt::camera_recording {

FrameEncoder::FrameEncoder(Core& core) : m_core(core) {}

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
    constexpr int audioRate = CameraRecordingDevices::audioRate;
    constexpr int audioChannels = CameraRecordingDevices::audioChannels;
    Core& c = m_core;
    raiseCurrentThreadForRealTimeWork();
    pthread_setname_np(pthread_self(), "camera-encode");
    while (true) {
        Item item;
        {
            std::unique_lock lock(c.mutex);
            c.changed.wait(lock, [&] { return c.encoderExit || !c.queue.empty(); });
            // An empty queue here means encoderExit was set; whatever was still queued at that
            // point is handled first.
            if (c.queue.empty())
                return;
            item = std::move(c.queue.front());
            c.queue.pop_front();
            if (item.isPicture())
                --c.queuedVideo;
            // After a failed write, items are still popped but discarded, so the queue and
            // queuedVideo keep going down.
            if (c.writingError)
                continue;
        }
        std::expected<void, MediaError> written;
        if (item.isPicture()) {
            written = c.encoder->appendVideoPlanes(item.picture,
                                                   MediaTime::fromSeconds(item.time, 90000));
        } else {
            std::optional<MediaTime> at;
            if (item.placeAudio)
                at = MediaTime::fromSeconds(item.time, audioRate);
            written = c.encoder->appendAudioSamples(
                item.samples.data(), std::int64_t(item.samples.size() / audioChannels), at);
        }
        const EncoderWorkTimes times = c.encoder->workTimes();
        std::lock_guard lock(c.mutex);
        c.stats.encoderTimes = times;
        // Only the first error message is kept, and a failed item adds to neither counter.
        if (!written && !c.writingError)
            c.writingError = written.error().message;
        else if (written && item.isPicture())
            ++c.stats.framesWritten;
        else if (written)
            c.stats.audioFramesWritten += std::int64_t(item.samples.size() / audioChannels);
    }
}

} // namespace frambolt::camera_recording
