#pragma once

// Our own share copy, for machines without the ffmpeg tool: the source decoded frame by frame,
// fitted inside 1920 × 1080 (or 1080 × 1920 for a portrait picture) without growing, resampled
// to 30 frames per second and encoded as H.264 High ("medium" preset) at the bitrate the byte
// budget gives, with the first audio stream as stereo AAC at 44,100 Hz, in an MP4 with its
// index at the front. A failed or cancelled transcode leaves no output.
//
// Thread contract: blocks while it encodes; any thread.

#include "project/share/share_video.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>

namespace frambolt {

std::expected<void, FramboltShareServiceError>
transcodeShareCopy(const QString& sourcePath, const QString& outputPath, std::int64_t byteBudget,
                   const std::function<void(double fraction)>& progress,
                   const std::atomic<bool>* cancelled);

} // namespace frambolt
