#pragma once

// Re-encodes one file of the shared media library into a given output file, whose extension
// chooses the format: pictures decoded at a bounded size and encoded again (HEIC by libheif),
// movies and sounds by the ffmpeg tool. It reports the two sizes and decides nothing about
// keeping files. The output is written hidden beside its destination and renamed over it
// only after the tool succeeded and the new file was read back; a file already at the
// destination is never removed first, so the source may be the destination (in place) and a
// failure leaves every file as it was.
//
// Thread contract: each call blocks while it encodes and belongs on a worker thread; the
// service keeps no state, so calls may overlap.

#include "core/enum_cases.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

namespace frambolt {

enum class MediaOptimizationQuality { best, high, balanced, compact };
enum class MediaOptimizationResolution { original, p720, p1080, p4k };
enum class MediaOptimizationFPS { original, fps24, fps30, fps60 };
enum class MediaOptimizationAudioFormatOption { m4a, mp3, wav, aiff };
// The raw values are the options' labels.
template <>
struct EnumRawValues<MediaOptimizationQuality> {
    static constexpr auto values =
        std::to_array<std::string_view>({"Best", "High", "Balanced", "Compact"});
};
template <>
struct EnumRawValues<MediaOptimizationResolution> {
    static constexpr auto values =
        std::to_array<std::string_view>({"Original", "720p", "1080p", "4K"});
};
template <>
struct EnumRawValues<MediaOptimizationFPS> {
    static constexpr auto values =
        std::to_array<std::string_view>({"Original", "24 fps", "30 fps", "60 fps"});
};
template <>
struct EnumRawValues<MediaOptimizationAudioFormatOption> {
    static constexpr auto values = std::to_array<std::string_view>({"M4A", "MP3", "WAV", "AIFF"});
};

struct MediaOptimizationResult {
    QUrl outputURL; // standardized
    std::int64_t originalSizeBytes = 0;
    std::int64_t optimizedSizeBytes = 0;

    bool operator==(const MediaOptimizationResult&) const = default;
};

struct MediaOptimizationError {
    enum class Code {
        unsupportedImageFormat, // value: the output extension
        unsupportedAudioFormat,
        unsupportedVideoFormat,
        sourceLoadFailed, // value: the message
        outputEncodingFailed,
        toolUnavailable,
        processFailed,
        fileSystem,
    };
    Code code = Code::processFailed;
    QString value;

    QString description() const;
    bool operator==(const MediaOptimizationError&) const = default;
};

// The ffmpeg settings of a quality.
struct MediaOptimizationSettings {
    double imageCompression = 1; // JPEG and HEIC
    QString videoPreset;
    int videoCRF = 0;
    QString audioBitRate; // lossy codecs
    int audioSampleRate = 0;
    bool pcm24Bit = false;
};
MediaOptimizationSettings mediaOptimizationSettings(MediaOptimizationQuality quality);
// The longest side a resolution allows; none for the original size.
std::optional<int> longestSideLimit(MediaOptimizationResolution resolution);
// The "-vf" text: a scale capping the longest side and a frame rate; empty when both are the
// original.
QString videoFilterString(MediaOptimizationResolution resolution, MediaOptimizationFPS fps);
QStringList videoOptimizationArguments(const QString& source, const QString& output,
                                       MediaOptimizationQuality quality,
                                       MediaOptimizationResolution resolution,
                                       MediaOptimizationFPS fps);
// The codec arguments of a sound by its extension (any case).
std::expected<QStringList, MediaOptimizationError>
audioOptimizationCodecArguments(const QString& extension, MediaOptimizationQuality quality);

class MediaOptimizationService {
public:
    // Answers the ffmpeg executable to run, or none when it is not installed.
    using ExecutableLookup = std::function<std::optional<QString>()>;
    explicit MediaOptimizationService(ExecutableLookup ffmpeg = {});

    bool isFFmpegAvailable() const { return m_ffmpeg().has_value(); }

    std::expected<MediaOptimizationResult, MediaOptimizationError>
    optimizeImage(const QUrl& source, const QUrl& output, MediaOptimizationQuality quality,
                  MediaOptimizationResolution resolution) const;
    std::expected<MediaOptimizationResult, MediaOptimizationError>
    optimizeVideo(const QUrl& source, const QUrl& output, MediaOptimizationQuality quality,
                  MediaOptimizationResolution resolution, MediaOptimizationFPS fps) const;
    std::expected<MediaOptimizationResult, MediaOptimizationError>
    optimizeAudio(const QUrl& source, const QUrl& output, MediaOptimizationQuality quality) const;

private:
    ExecutableLookup m_ffmpeg;
};

} // namespace frambolt
