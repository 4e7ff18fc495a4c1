#pragma once

#include "media/records/media_error.h"

#include <QString>

#include <expected>
#include <optional>

namespace frambolt {

// What a movie's first video stream holds, read from its packets without decoding them.
struct VideoPacketStatistics {
    double nominalFrameRate = 0; // the stream's declared rate; 0 when unknown
    double minFrameDuration = 0; // seconds; the shortest gap between frame times, 0 if none
    int64_t packetCount = 0;     // video packets (one per frame)
    double durationSeconds = 0;  // of the whole file; NaN when the file does not say
    // Where the last video packet ends, from the stream's start (seconds; 0 without packets):
    // what the file really plays, shorter than durationSeconds in a file cut short.
    double packetsEndSeconds = 0;
};

// What an import says of a movie whose picture ends well before the length its header gives
// ("take.mp4 holds only 0:00.33 of picture of the 0:24.00 its header gives."): its video
// packets end more than a second and more than 5 % before the header's duration (its sound
// or a damaged stream may make up the rest). None otherwise, and none when the header gives
// no duration.
std::optional<QString> shortenedMovieNote(const QString& fileName,
                                          const VideoPacketStatistics& statistics);

// Fails with MediaErrorCode::noVideo for a file without a video stream, and with the reading
// error for a file that cannot be opened or read. Blocks while it reads the whole file.
std::expected<VideoPacketStatistics, MediaError> videoPacketStatistics(const QString& path);

} // namespace frambolt
