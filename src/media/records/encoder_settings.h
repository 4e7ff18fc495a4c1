#pragma once

// What an encoder is asked to write: the codecs and containers, and the settings of a file's
// video, its sound tracks and the file itself. Plain values, read by the encoder and by the
// module's FFmpeg internals alike.
//
// Thread contract: plain values.

#include "core/planar_picture.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace frambolt {

enum class VideoCodec { h264, hevc };
enum class ContainerFormat { mov, mp4, m4a };

struct VideoEncoderSettings {
    VideoCodec codec = VideoCodec::h264;
    QSize size{1920, 1080}; // odd sides are rounded down to even
    int32_t frameRateNumerator = 30;
    int32_t frameRateDenominator = 1;
    int64_t bitRate = 8'000'000; // bits per second
    int keyFrameInterval = 60;   // frames between key frames
    ColorStandard color = ColorStandard::bt709;
    bool fullRange = false;
    QString preset = QStringLiteral("veryfast"); // encoder speed preset
    QString profile;                             // e.g. "high"; empty: the encoder's choice
    int threads = 0;                             // 0 = automatic

    bool operator==(const VideoEncoderSettings&) const = default;
};

struct AudioEncoderSettings {
    int sampleRate = 48000;
    int channels = 2; // 1 or 2
    int64_t bitRate = 160'000;
    QString title; // track name in the file (title and handler name); may be empty

    bool operator==(const AudioEncoderSettings&) const = default;
};

struct EncoderSettings {
    QString path;
    ContainerFormat container = ContainerFormat::mp4;
    std::optional<VideoEncoderSettings> video;         // m4a allows none
    std::optional<AudioEncoderSettings> audio;         // the first audio track
    std::vector<AudioEncoderSettings> additionalAudio; // further audio tracks, in file order
    // A file that grows while the user works (a recording): MOV and MP4 are written in
    // fragments of at most a second, each playable once it is on disk, so a kill, a crash or a
    // full disk leaves every fragment written before it; finish() then lays the file out as
    // usual (completeGrowingFile). A failed write keeps what was written.
    bool growing = false;

    bool operator==(const EncoderSettings&) const = default;
};

} // namespace frambolt
