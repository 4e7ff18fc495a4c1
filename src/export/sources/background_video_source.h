#pragma once

#include "render/backgrounds/background_video_frame_provider.h"

#include <QString>

#include <memory>
#include <optional>

namespace frambolt {

class FrameReader;

// A frame provider for the background video at `path`, decoding with the media module's
// exact frame reader; nullopt when the file cannot be opened as a video.
std::optional<BackgroundVideoFrameProvider> makeBackgroundVideoFrameProvider(const QString& path);

// The same over a reader that is already open. The provider shares the reader and uses it
// from the provider's thread.
BackgroundVideoFrameProvider makeBackgroundVideoFrameProvider(std::shared_ptr<FrameReader> reader);

} // namespace frambolt
