#pragma once

#include "capture/recording/recording_device_loss.h"

#include <QString>

#include <chrono>
#include <functional>

namespace frambolt {
struct CameraFrame;
}

namespace frambolt::camera_recording {

struct Core;

// What the camera and the microphone hand a running recording, placed on its timeline and
// queued for the encode thread. The pictures start the file; the sound runs on their
// timeline: it begins with the first picture, leaves out what was captured during a pause
// (judged by when it was captured, since some sources deliver in bursts seconds later), and
// ends where the pictures ended. A device that goes away is reported once, with its moment on
// the recording's timeline.
//
// Thread contract: frameArrived() and the camera's loss on the camera source's thread,
// samplesArrived() and the microphone's loss on the sound server's; each takes the core's
// mutex. `onDeviceLost` is the service's, set before any device is opened.
class Intake {
public:
    Intake(Core& core, const std::function<void(const RecordingDeviceLoss&)>& onDeviceLost);

    void frameArrived(const CameraFrame& frame);
    void samplesArrived(const float* samples, int frames,
                        std::chrono::steady_clock::time_point capturedAt);
    void deviceLost(RecordingDevice device, const QString& reason);

private:
    void appendRun(const float* samples, int from, int to,
                   std::chrono::steady_clock::time_point startMoment);

    Core& m_core;
    const std::function<void(const RecordingDeviceLoss&)>& m_onDeviceLost;
};

} // namespace frambolt::camera_recording
