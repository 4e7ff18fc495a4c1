#pragma once

#include "capture/capture_device.h"

#include <QString>

#include <expected>
#include <vector>

namespace frambolt {

// The video capture nodes ("video*") in `deviceFolder` that answer VIDIOC_QUERYCAP with the
// video-capture capability, in node-number order; metadata and output nodes are left out.
// Each is named by its card name and identified by its link in `deviceFolder`/v4l/by-id, else
// in v4l/by-path, else by its node path. A missing folder or one without cameras gives an
// empty list.
//
// Thread contract: any thread; opens each node briefly.
std::vector<CaptureDevice> listV4L2Cameras(const QString& deviceFolder = QStringLiteral("/dev"));

// Whether the node opens and answers as a video capture device. Fails with "Camera
// permission denied" when the user may not open it, else with a sentence naming the cause.
std::expected<bool, QString> probeV4L2Camera(const QString& nodePath);

} // namespace frambolt
