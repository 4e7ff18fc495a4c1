/*
 * Gives optimization methods their raw strings and optimization errors their sentences. Each
 * switch names its values without a default, and a value that matches no case falls through to an
 * empty string.
 */
#include "app/model/services/video_optimization.h"

namespace frambolt {

QString rawValue(VideoOptimizationMethod method)
{
    switch (method) {
    case VideoOptimizationMethod::ffmpeg: return QStringLiteral("ffmpeg");
    case VideoOptimizationMethod::avFoundation: return QStringLiteral("avfoundation");
    case VideoOptimizationMethod::skipped: return QStringLiteral("skipped");
    }
    return {};
}

QString VideoOptimizationError::description() const
{
    switch (code) {
    case Code::exportFailed:
        // The one code that uses `message`: with "Disk full" the description is "Disk full", and
        // with an empty message it is the general sentence. The other codes ignore `message`, so
        // details put there do not show.
        return message.isEmpty() ? QStringLiteral("Video optimization failed.") : message;
    case Code::sourceNotFound: return QStringLiteral("Source video file was not found.");
    case Code::exportSessionUnavailable:
        return QStringLiteral("Unable to create video optimization export session.");
    case Code::noCompatiblePreset:
        return QStringLiteral("No compatible export preset available for this video.");
    case Code::noSupportedFileType:
        return QStringLiteral("No supported output format for optimized video.");
    case Code::stopped:
        return QStringLiteral("It was stopped before it ended; the recording is kept as recorded.");
    }
    return {};
}

} // namespace frambolt
