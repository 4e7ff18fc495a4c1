#pragma once

#include "capture/camera/camera_backend.h"

namespace frambolt {

// A camera that draws its own picture: a bar sweeping over a changing background, stamped
// with its frame number (see media/frame_number_stamp.h), at a steady rate. Frame n is
// delivered n / rate seconds after the camera was opened; frames the reader was too late
// for are skipped, so a number always tells its moment. Tests and benchmarks inject it
// where no camera is attached.
struct GeneratedCameraSettings {
    QSize size{1280, 720}; // limited by the profile the camera is opened for
    double frameRate = 30;
    QString deviceID = QStringLiteral("frambolt-generated-camera");
    QString name = QStringLiteral("Generated Camera");
};

CameraDeviceLister generatedCameraLister(const GeneratedCameraSettings& settings = {});
CameraBackendOpener generatedCameraOpener(const GeneratedCameraSettings& settings = {});

} // namespace frambolt
