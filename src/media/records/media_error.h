#pragma once

#include <QString>

namespace frambolt {

// What went wrong in a media call. Every failing call carries a plain sentence in
// `message` that can be shown or logged as is.
enum class MediaErrorCode {
    fileNotFound,
    notMedia, // empty, truncated or not a media file
    noVideo,
    noAudio,
    decodeFailed,
    encoderUnavailable,
    encodeFailed,
    writeFailed,
    diskFull,      // no room left where the file is written; the message names the folder
    folderMissing, // the folder a file was to be written in is gone; the message names it
    invalidArgument,
    cancelled,
};

struct MediaError {
    MediaErrorCode code = MediaErrorCode::notMedia;
    QString message;

    QString description() const { return message; }
    bool operator==(const MediaError&) const = default;
};

} // namespace frambolt
