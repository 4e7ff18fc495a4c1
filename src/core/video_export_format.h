#pragma once

namespace frambolt {

// The container a video is written in: chosen when capturing and when exporting.
enum class VideoExportFormat { mov, mp4 };

} // namespace frambolt
