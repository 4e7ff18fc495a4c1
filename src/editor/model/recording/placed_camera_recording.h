#pragma once

// A camera recording placed on the timeline, with the microphone clip when one was placed.

#include <QUuid>

#include <optional>

namespace frambolt {

struct PlacedCameraRecording {
    QUuid cameraClipID;
    std::optional<QUuid> audioClipID;
};

} // namespace frambolt
