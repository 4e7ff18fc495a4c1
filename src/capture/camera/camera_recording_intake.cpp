/*
 * Turns capture moments into positions on the recording's timeline and queues the results under
 * the core's mutex. The first accepted picture sets zero, and sound arriving before it is
 * discarded. Pictures are placed by subtracting pausedTotal, while sound is cut against the list
 * of pauses, because one chunk can span a pause or arrive after it ended. A run of sound is marked
 * for placement only at the start or after a pause; later runs follow on from it.
 */
#include "capture/camera/camera_recording_intake.h"

#include "capture/camera/camera_recording_core.h"
#include "capture/camera/camera_recording_devices.h"
#include "capture/camera/camera_source.h"
#include "capture/capture_log.h"

#include <algorithm>
#include <cmath>

namespace frambolt::camera_recording {
namespace {

constexpr int audioRate = CameraRecordingDevices::audioRate;
constexpr int audioChannels = CameraRecordingDevices::audioChannels;
constexpr std::size_t queueDepth = 8; // pictures waiting for the encoder

} // namespace

// The callback is held by reference, so one assigned after construction is still used.
Intake::Intake(Core& core, const std::function<void(const RecordingDeviceLoss&)>& onDeviceLost)
    : m_core(core), m_onDeviceLost(onDeviceLost)
{
}

void Intake::frameArrived(const CameraFrame& frame)
{
    Core& c = m_core;
    std::lock_guard lock(c.mutex);
    if (!c.recording || c.paused || c.writingError || frame.capturedAt < c.requestedAt)
        return;
    if (!c.firstFrameAt) {
        c.firstFrameAt = frame.capturedAt;
        c.recordingStartedAt = frame.capturedAtWall.toLocalTime();
    }
    const double time = seconds(frame.capturedAt - *c.firstFrameAt - c.pausedTotal);
    // Picture times must strictly increase; lastVideoTime starts at -1, so the first picture, at
    // 0, passes.
    if (time <= c.lastVideoTime)
        return;
    if (c.queuedVideo >= queueDepth) {
        ++c.stats.framesDropped;
        return;
    }
    c.lastVideoTime = time;
    c.lastPicture = frame.picture;
    c.queue.push_back({frame.picture, {}, time, false});
    ++c.queuedVideo;
    c.changed.notify_all();
}

// A chunk of sound captured from `capturedAt` on; the stop waits for sound captured before it.
void Intake::samplesArrived(const float* samples, int frames, Clock::time_point capturedAt)
{
    Core& c = m_core;
    std::lock_guard lock(c.mutex);
    if (!(c.recording || c.draining) || c.writingError || !c.firstFrameAt || !c.withAudio)
        return;
    const auto at = [&](int index) {
        return capturedAt +
               std::chrono::nanoseconds(std::int64_t(index) * 1'000'000'000 / audioRate);
    };
    const auto indexAt = [&](Clock::time_point moment) {
        const double index = std::ceil(seconds(moment - capturedAt) * audioRate);
        return int(std::clamp(index, 0.0, double(frames)));
    };
    // Updated before any trimming, so sound that falls in a pause still moves it forward.
    c.coveredUntil = std::max(c.coveredUntil, at(frames));
    c.changed.notify_all();
    int index = 0;
    while (index < frames) {
        // Skip samples captured during a pause.
        bool inPause = false;
        for (const auto& [begin, end] : c.pauses)
            if (at(index) >= begin && at(index) < end) {
                // A pause still running ends at the clock's end, so indexAt() clamps to `frames`
                // and the rest of the chunk is dropped. The index + 1 guarantees progress if
                // rounding returns the same index.
                index = std::max(index + 1, indexAt(end));
                c.placeNextAudio = true;
                inPause = true;
                break;
            }
        if (inPause)
            continue;
        // The run up to the next pause.
        int runEnd = frames;
        // For a 480-frame chunk with a pause beginning 5 ms in, the run is samples 0 to 239.
        for (const auto& [begin, end] : c.pauses)
            if (begin > at(index))
                runEnd = std::min(runEnd, std::max(index + 1, indexAt(begin)));
        appendRun(samples, index, runEnd, at(index));
        index = runEnd;
    }
}

// Queues samples [from, to) of a chunk, the first captured at `startMoment`; the caller holds
// the lock.
void Intake::appendRun(const float* samples, int from, int to, Clock::time_point startMoment)
{
    Core& c = m_core;
    const double start = c.recordingTime(startMoment);
    int skip = 0;
    // Cuts sound from before the first picture: a run starting at -0.0078125 s loses 375 samples.
    // A run wholly before it queues nothing and leaves placeNextAudio set for the next one.
    if (c.placeNextAudio && start < 0)
        skip = std::min(to - from, int(std::ceil(-start * audioRate)));
    int count = to - from;
    // With audioUntil at 2.5 and start at 2.25, at most 12000 samples are kept; a run starting
    // after audioUntil keeps none.
    if (c.draining)
        count = std::clamp(int(std::floor((c.audioUntil - start) * audioRate)), 0, to - from);
    if (skip >= count)
        return;
    Item item;
    item.samples.assign(samples + std::size_t(from + skip) * audioChannels,
                        samples + std::size_t(from + count) * audioChannels);
    item.time = std::max(0.0, start + double(skip) / audioRate);
    item.placeAudio = c.placeNextAudio;
    c.placeNextAudio = false;
    c.queue.push_back(std::move(item));
}

// The camera or the microphone went away: the recording goes on without it (see the service's
// class comment).
void Intake::deviceLost(RecordingDevice device, const QString& reason)
{
    Core& c = m_core;
    RecordingDeviceLoss loss{device, 0};
    {
        std::lock_guard lock(c.mutex);
        if (device == RecordingDevice::microphone)
            c.microphoneGone = true;
        bool& lost = device == RecordingDevice::camera ? c.cameraLost : c.microphoneLost;
        if (!c.recording || lost)
            return;
        lost = true;
        c.changed.notify_all(); // a stop waiting for the microphone's sound
        // While paused, pausedAt stands in for now, since recordingTime() subtracts only pauses
        // that have ended. Before the first picture the moment stays 0.
        if (c.firstFrameAt)
            loss.at = std::max(0.0, c.recordingTime(c.paused ? c.pausedAt : Clock::now()));
    }
    qCWarning(lcCapture).noquote()
        << "Camera recording lost its" << recordingDeviceTitle(device).toLower() << "at" << loss.at
        << "s:" << reason;
    // Called after the mutex is released, so the handler can use code that takes it.
    if (m_onDeviceLost)
        m_onDeviceLost(loss);
}

} // namespace frambolt::camera_recording
