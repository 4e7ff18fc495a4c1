#pragma once

// What the recording optimiser answers for one file: how it was handled, the sizes before and
// after, or why it failed. The optimiser's interface (video_optimizer.h) and the ffmpeg
// optimiser (app/services/video_optimization_service.h) both pass these.

#include <QString>
#include <QUrl>

#include <cstdint>

namespace frambolt {

enum class VideoOptimizationMethod { ffmpeg, avFoundation, skipped };
// "ffmpeg", "avfoundation", "skipped".
QString rawValue(VideoOptimizationMethod method);

struct VideoOptimizationResult {
    QUrl url; // the standardized original location, which now holds the recording
    std::int64_t originalSizeBytes = 0;
    std::int64_t optimizedSizeBytes = 0; // equals originalSizeBytes when nothing was replaced
    bool didReplaceOriginal = false;
    VideoOptimizationMethod method = VideoOptimizationMethod::skipped;

    bool operator==(const VideoOptimizationResult&) const = default;
};

struct VideoOptimizationError {
    enum class Code {
        exportFailed,
        sourceNotFound,
        exportSessionUnavailable,
        noCompatiblePreset,
        noSupportedFileType,
        stopped, // the run was asked to stop (the application quit) before it ended
    };
    Code code = Code::exportFailed;
    QString message; // only read for exportFailed

    QString description() const;
    bool operator==(const VideoOptimizationError&) const = default;
};

} // namespace frambolt
