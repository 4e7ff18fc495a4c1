#pragma once

// Shrinks a finished recording in place with the ffmpeg command-line tool. The new encode is
// written as a hidden file beside the original and renamed over it only when it is smaller by
// more than `minimumImprovementBytes`; the original is never removed first, so a failure at
// any step leaves it as it was. ffmpeg runs at the lowest priority, so the editor and a
// recording keep the processors they want, and its encoder's threads keep to the processors
// this process may use.
//
// Thread contract: `optimizeVideo` blocks while ffmpeg runs and belongs on a worker thread;
// the service keeps no state between calls, so calls on different files may overlap.

#include "app/model/services/video_optimization.h"
#include "capture/capture_options.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <stop_token>

namespace frambolt {

// The encoder settings of one quality.
struct VideoOptimizationProfile {
    QString videoCodec;
    std::optional<QString> videoTag;
    int crf = 0;
    QString preset;
    QString audioBitrate;
};
VideoOptimizationProfile videoOptimizationProfile(RecordingQuality quality);
// The ffmpeg arguments that encode `input` into `output` with the profile. `x265Parameters`
// (an x265-params list, for the libx265 profile only) goes before the output when not empty.
QStringList videoOptimizationArguments(const QString& input, const QString& output,
                                       const VideoOptimizationProfile& profile,
                                       const QString& x265Parameters = {});

class VideoOptimizationService {
public:
    // Answers the ffmpeg executable to run, or none when it is not installed.
    using ExecutableLookup = std::function<std::optional<QString>()>;
    // Renames the candidate over the original (the last step); replaceable to test a failure.
    using Replacement =
        std::function<bool(const QString& candidate, const QString& original, QString* errorText)>;

    explicit VideoOptimizationService(std::int64_t minimumImprovementBytes = 16384,
                                      ExecutableLookup ffmpeg = {}, Replacement replace = {});

    // A stop request ends ffmpeg at once and answers the error `stopped`; the original stays.
    // Fails with the reason when ffmpeg is missing, cannot start, or ends in an error (a full
    // disk named as such); answers `skipped` only when the new file saves too little.
    std::expected<VideoOptimizationResult, VideoOptimizationError>
    optimizeVideo(const QUrl& url, VideoExportFormat outputFormat, RecordingQuality quality,
                  std::stop_token stop = {}) const;

    std::int64_t minimumImprovementBytes() const { return m_minimumImprovementBytes; }

    // The installed ffmpeg (/usr/local/bin, /usr/bin, else the PATH), or none.
    static std::optional<QString> installedFFmpeg();

private:
    // The result when the candidate replaced the original; none when it was not kept.
    std::expected<std::optional<VideoOptimizationResult>, VideoOptimizationError>
    finalizeOptimizationIfSmaller(const QString& original, const QString& candidate,
                                  std::int64_t originalSize) const;

    std::int64_t m_minimumImprovementBytes;
    ExecutableLookup m_ffmpeg;
    Replacement m_replace;
};

} // namespace frambolt
