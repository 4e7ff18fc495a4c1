#pragma once

#include "capture/capture_device.h"
#include "core/planar_picture.h"

#include <QSize>
#include <QString>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <vector>

namespace frambolt {

// What a camera is opened for: the recording bar's preview (at most 640 × 480) or a
// recording (at most 1920 × 1080); both at most 30 frames a second. A recording outranks a
// preview: a camera opened for one serves the other too.
enum class CameraProfile { preview, recording };

QSize maximumCameraFrameSize(CameraProfile profile);
inline constexpr double maximumCameraFrameRate = 30;

// A picture and the moment it shows, on the steady clock. Cameras deliver YUV, so pictures
// travel in YUV 4:2:0 planes of the camera's colours as far as the encoder; what shows them
// makes their 32-bit pixels (the planes' `image`, or CameraFrame::image).
struct CameraPicture {
    PlanarPicture picture;
    std::chrono::steady_clock::time_point capturedAt;
};

// One way of getting camera pictures: a V4L2 device, or a generated picture for tests.
//
// Thread contract: readFrame() on one thread at a time; interrupt() from any thread.
class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    // Blocks until the next picture is there; fails when the camera broke or after
    // interrupt(). The picture's moment is taken where it is made or read, so that time spent
    // converting or waiting for the processor afterwards does not move it.
    virtual std::expected<CameraPicture, QString> readFrame() = 0;
    virtual void interrupt() = 0;
    virtual QSize frameSize() const = 0;
    virtual double frameRate() const = 0;
    virtual YuvColours colours() const = 0; // of the pictures it delivers
};

// The cameras attached now (default first) and how to open one of them for a profile.
using CameraDeviceLister = std::function<std::vector<CaptureDevice>()>;
using CameraBackendOpener = std::function<std::expected<std::unique_ptr<CameraBackend>, QString>(
    const CaptureDevice&, CameraProfile)>;

} // namespace frambolt
