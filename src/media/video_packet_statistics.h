#pragma once

#include "media/records/media_error.h"

#include <QString>

#include <expected>

namespace frambolt {

// What a movie's first video stream holds, read from its packets without decoding them.
struct VideoPacketStatistics {
    double nominalFrameRate = 0; // the stream's declared rate; 0 when unknown
    double minFrameDuration = 0; // seconds; the shortest gap between frame times, 0 if none
    int64_t packetCount = 0;     // video packets (one per frame)
    double durationSeconds = 0;  // of the whole file; NaN when the file does not say
};

// Fails with MediaErrorCode::noVideo for a file without a video stream, and with the reading
// error for a file that cannot be opened or read. Blocks while it reads the whole file.
std::expected<VideoPacketStatistics, MediaError> videoPacketStatistics(const QString& path);

} // namespace frambolt
