#pragma once

#include "core/media_time.h"

#include <QSize>
#include <QString>

#include <cstdint>

namespace frambolt {

// The facts of one media file.
struct MediaInfo {
    MediaTime duration; // of the whole file, in the container's precision
    double durationSeconds = 0;
    QString containerName; // FFmpeg's demuxer name, e.g. "mov,mp4,m4a,3gp,3g2,mj2"

    bool hasVideo = false;
    QSize videoSize;   // as displayed: sides swapped for 90°/270° rotation
    QSize encodedSize; // as stored in the stream
    int rotation = 0;  // clockwise degrees from the display matrix: 0, 90, 180, 270
    int32_t frameRateNumerator = 0;
    int32_t frameRateDenominator = 1;
    QString videoCodec; // e.g. "h264", "hevc"

    bool hasAudio = false;
    QString audioCodec; // e.g. "aac"
    int audioSampleRate = 0;
    int audioChannels = 0;
    int audioTrackCount = 0;          // every audio stream of the file
    double audioDurationSeconds = -1; // of the first audio stream; -1 when it cannot be read

    double frameRate() const
    {
        return frameRateDenominator > 0 ? double(frameRateNumerator) / frameRateDenominator : 0;
    }
    bool operator==(const MediaInfo&) const = default;
};

} // namespace frambolt
