#pragma once

// The parts of a running camera recording and what they share. The camera capture service owns
// them:
//   CameraRecordingDevices (main thread)            the camera and microphone it records from
//   Intake  (camera source's and sound server's threads) pictures and sound, placed on the
//                                                   recording's timeline and queued
//   FrameEncoder (encode thread)                    what the queue holds, written to the file

#include "capture/camera/camera_recording_records.h"
#include "core/planar_picture.h"
#include "media/encoder.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace frambolt::camera_recording {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::duration span)
{
    return std::chrono::duration<double>(span).count();
}

// A picture or a chunk of sound on its way to the encode thread.
struct Item {
    PlanarPicture picture;      // a picture, or else
    std::vector<float> samples; // a chunk of sound
    double time = 0;            // seconds on the recording's own timeline
    bool placeAudio = false;    // the chunk starts at `time` (after the start or a resume)

    bool isPicture() const { return picture.owner != nullptr; }
};

// The running recording as its threads share it.
//
// Thread contract: every field is guarded by `mutex`, and `changed` is notified whenever one
// changes that a thread may wait for; `encoder` is used by the encode thread without the lock
// while that runs, and handed over under it before and after. The camera source holds its own
// lock while it hands a picture to the intake, which then takes `mutex`: so nothing holding
// `mutex` calls into the camera source (the frame rate is read once, into `frameInterval`).
struct Core {
    mutable std::mutex mutex;
    std::condition_variable changed;
    bool recording = false;
    bool paused = false;
    Clock::time_point pausedAt;
    Clock::duration pausedTotal{};
    std::optional<Clock::time_point> firstFrameAt;
    Clock::time_point requestedAt; // a picture taken before the start is not recorded
    std::optional<QDateTime> requestedRecordingStartedAt;
    std::optional<QDateTime> recordingStartedAt;
    std::optional<QString> writingError;
    bool placeNextAudio = true;
    bool draining = false;          // stopped; sound captured before the stop still comes in
    double audioUntil = 0;          // while draining: where the pictures ended
    Clock::time_point coveredUntil; // the sound that arrived was captured up to this moment
    // The pauses since the first picture, by when they began and ended (the last one ends at
    // the clock's end while it lasts).
    std::vector<std::pair<Clock::time_point, Clock::time_point>> pauses;
    double lastVideoTime = -1;
    std::deque<Item> queue;
    std::size_t queuedVideo = 0;
    bool encoderExit = false;
    CameraRecordingStats stats;
    std::unique_ptr<Encoder> encoder;
    bool withAudio = false;
    double frameInterval = 1.0 / 30; // seconds between the camera's pictures, read at the start
    // Gone during this recording: the camera's picture holds `lastPicture`, the microphone's
    // track is silent, each from then to the end.
    bool cameraLost = false;
    bool microphoneLost = false;
    PlanarPicture lastPicture;
    bool microphoneGone = false; // the open microphone's stream ended; the next preparation
                                 // opens it again

    // Seconds on the recording's timeline of a moment outside the pauses: since the first
    // picture, less the pauses that ended before it. Caller holds the lock.
    double recordingTime(Clock::time_point moment) const
    {
        Clock::duration paused{};
        for (const auto& [begin, end] : pauses)
            if (end <= moment)
                paused += end - begin;
        return seconds(moment - *firstFrameAt - paused);
    }
};

} // namespace frambolt::camera_recording
