#pragma once

// Makes the share copy of an exported video: an MPEG-4 file of at most 31,457,280 bytes in
// the temporary folder, named "frambolt-share-<share ID>.mp4". The ffmpeg tool writes it when
// it is installed, aiming at a byte budget and trying once more with a smaller one; without
// the tool our own transcode (frame reader → encoder, H.264 "medium" + AAC) writes it with the
// first budget. Every share is re-encoded, whatever the source's size. The copy is measured
// (size, duration, displayed size) for the share request.
//
// Thread contract: prepare() blocks while it encodes and belongs on a worker thread; the
// object keeps no state between calls, so calls may overlap. preparer() gives the
// asynchronous form the share service takes: the work runs on a pool thread, progress and
// the result are delivered on the main thread while `context` (a main-thread object) lives.

#include "project/share/share_video.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

// What a copy measures: duration in seconds (at least 0.1) and displayed size (sides at
// least 2, swapped for a 90° or 270° rotation).
struct ShareVideoMeasurement {
    double durationSeconds = 0.1;
    int width = 2;
    int height = 2;

    bool operator==(const ShareVideoMeasurement&) const = default;
};

// Measures a video; `exportUnavailable` for a file without a video stream, the media
// library's own message (`passedOn`) when it cannot be read.
std::expected<ShareVideoMeasurement, FramboltShareServiceError>
measureShareVideo(const QString& path);

class ShareVideoPreparation {
public:
    // Answers the ffmpeg executable to run, or none when it is not installed.
    using ExecutableLookup = std::function<std::optional<QString>()>;
    // Fraction done of the whole preparation, 0 to 1.
    using Progress = std::function<void(double fraction)>;

    struct Options {
        ExecutableLookup ffmpeg; // unset: the installed tool (ffmpegExecutable())
        QString temporaryFolder; // empty: QDir::tempPath()
    };

    explicit ShareVideoPreparation(Options options = {});

    // The copy's path for a share.
    QString copyPath(const QString& shareID) const;

    // Writes and measures the copy. `cancelled`, when given, is checked between frames of our
    // own transcode and between ffmpeg attempts; a cancelled preparation fails with
    // `exportFailed` "Export cancelled." and leaves no copy.
    std::expected<PreparedShareVideo, FramboltShareServiceError>
    prepare(const QString& sourcePath, const QString& shareID, const Progress& progress = {},
            const std::atomic<bool>* cancelled = nullptr) const;

    // The asynchronous form (see the thread contract). `progress` may be empty.
    ShareVideoPreparer preparer(QObject* context, Progress progress = {}) const;

private:
    std::expected<void, FramboltShareServiceError>
    encodeWithFFmpeg(const QString& ffmpeg, const QString& source, const QString& output,
                     double durationSeconds, const Progress& progress,
                     const std::atomic<bool>* cancelled) const;

    Options m_options;
};

} // namespace frambolt
