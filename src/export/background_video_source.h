#pragma once

#include "render/backgrounds/background_video_frame_provider.h"

#include <QString>

#include <optional>

namespace frambolt {

// A frame provider for the background video at `path`, decoding with the media module's
// exact frame reader; nullopt when the file cannot be opened as a video.
std::optional<BackgroundVideoFrameProvider> makeBackgroundVideoFrameProvider(const QString& path);

} // namespace frambolt
