#pragma once

#include "capture/camera/camera_backend.h"

namespace frambolt {

// Cameras of the V4L2 device folder (normally /dev), read through the media module's V4L2
// reader: the largest mode within the profile's limits, motion JPEG or YUYV, decoded.
CameraDeviceLister v4l2CameraLister(const QString& deviceFolder = QStringLiteral("/dev"));
CameraBackendOpener v4l2CameraOpener();

} // namespace frambolt
