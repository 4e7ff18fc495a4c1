#pragma once

// The frame an assistant request shows the model: the editor's frame snapshot drawn at the
// playhead through the still-image compositor and encoded as a JPEG data URL (long edge at
// most 960), on a worker thread.
//
// Thread contract: call on the thread of `receiver`; `done` runs there once, unless the
// receiver is gone by then.

#include "render/compositor/frame_plan.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

class BackgroundPictures;

inline constexpr double kAssistantPreviewLongEdge = 960;

void drawAssistantPreviewFrame(std::shared_ptr<const FrameProjectSnapshot> snapshot, double time,
                               std::shared_ptr<BackgroundPictures> pictures, QObject* receiver,
                               std::function<void(std::optional<QString>)> done);

} // namespace frambolt
