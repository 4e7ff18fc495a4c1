#pragma once

// The share copy of an exported video and the errors of making and sharing it. The copy is
// made by the export module and uploaded by the cloud module; both speak these records.
//
// Thread contract: value types; any thread.

#include <QString>

#include <cstdint>
#include <expected>
#include <functional>

namespace frambolt {

// The largest share copy that may be uploaded (30 × 1,048,576 bytes).
inline constexpr std::int64_t maxShareSizeBytes = 31'457'280;
// The size the first re-encoding aims at (28 × 1,048,576 bytes).
inline constexpr std::int64_t targetShareSizeBytes = 29'360'128;

// A share copy on disk, measured after it was written.
struct PreparedShareVideo {
    QString path;                   // the copy in the temporary folder
    std::int64_t fileSizeBytes = 0; // at most maxShareSizeBytes
    double durationSeconds = 0.1;   // at least 0.1
    int width = 2;                  // displayed width in pixels, at least 2
    int height = 2;                 // displayed height in pixels, at least 2

    bool operator==(const PreparedShareVideo&) const = default;
};

// Why a share failed. Cases with a fixed sentence carry no text; `exportFailed` and `server`
// carry a message of their own; `passedOn` carries the unchanged message of another layer
// (a transport failure, the JSON reader, the file system or the media library).
struct FramboltShareServiceError {
    enum class Code {
        exportFailed,
        fileTooLarge,
        server,
        sourceMissing,
        ffmpegUnavailable,
        exportUnavailable,
        uploadFailed,
        invalidServerResponse,
        notConfigured, // no cloud project to share through
        passedOn,
    };
    Code code = Code::exportFailed;
    QString text;
    std::int64_t byteCount = 0; // the copy's size for fileTooLarge

    // The sentence the publish panel shows.
    QString description() const;
    bool operator==(const FramboltShareServiceError&) const = default;

    static FramboltShareServiceError of(Code code, QString text = {})
    {
        return {code, std::move(text), 0};
    }
    static FramboltShareServiceError tooLarge(std::int64_t bytes)
    {
        return {Code::fileTooLarge, {}, bytes};
    }
};

// Makes the share copy of `sourcePath` named for `shareID`, off the calling thread, and
// calls `done` once on the caller's thread. The export module makes copies; the share
// service of the cloud module is handed one of these by its owner.
using ShareVideoPreparer = std::function<void(
    const QString& sourcePath, const QString& shareID,
    std::function<void(std::expected<PreparedShareVideo, FramboltShareServiceError>)> done)>;

// A byte count as file sizes are shown, in decimal units (1 MB = 1,000,000 bytes): "32 MB".
QString shareFileSizeText(std::int64_t bytes);

} // namespace frambolt
