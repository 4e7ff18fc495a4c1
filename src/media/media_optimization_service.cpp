/*
 * Re-encodes an image, video or audio file into a smaller one at a chosen quality. Each optimize
 * method settles the format from the destination's extension, makes the folder, writes to a
 * HiddenOutputFile, reads the result back, and hands it to finish(), which renames it over the
 * destination. Images are encoded in this process, video and audio by ffmpeg with argument lists
 * built by the free functions. An early return leaves the destination as it was, because the
 * hidden file is deleted when its object goes. That makes it possible for source and destination
 * to be the same file.
 */
#include "media/media_optimization_service.h"

#include "core/helper_programs.h"

#include "media/hidden_output_file.h"
#include "media/media_probe.h"
#include "media/still_image_encoding.h"
#include "media/thumbnail.h"
#include "core/process_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>

namespace frambolt {

namespace {

// A long movie may take a while to encode; a hung tool is still ended eventually.
constexpr std::chrono::hours kEncodeTimeout{6};

using Code = MediaOptimizationError::Code;

std::unexpected<MediaOptimizationError> failure(Code code, const QString& value)
{
    return std::unexpected(MediaOptimizationError{code, value});
}

// The path is made absolute and "." and ".." are resolved as text; symbolic links are not
// followed.
QString standardizedPath(const QUrl& url)
{
    return QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath());
}

// The extension alone decides, in any letter case; none means the format cannot be written.
std::optional<StillImageFormat> imageFormat(const QString& extension)
{
    const QString lower = extension.toLower();
    if (lower == QLatin1String("png"))
        return StillImageFormat::png;
    if (lower == QLatin1String("jpg") || lower == QLatin1String("jpeg"))
        return StillImageFormat::jpg;
    if (lower == QLatin1String("tif") || lower == QLatin1String("tiff"))
        return StillImageFormat::tiff;
    if (lower == QLatin1String("heic"))
        return StillImageFormat::heic;
    return std::nullopt;
}

// Returns the error, or none on success, the reverse of the std::expected results around it.
// mkpath also succeeds when the folder is already there. It has to run before a HiddenOutputFile
// is made, which creates its file in that folder.
std::optional<MediaOptimizationError> prepareOutputFolder(const QString& output)
{
    const QString folder = QFileInfo(output).absolutePath();
    if (!QDir().mkpath(folder))
        return MediaOptimizationError{Code::fileSystem,
                                      QStringLiteral("Could not create the folder %1.")
                                          .arg(QDir::toNativeSeparators(folder))};
    return std::nullopt;
}

// Puts a complete output in place and reports both sizes; the source's size is read first,
// as the source may be the file being replaced.
std::expected<MediaOptimizationResult, MediaOptimizationError> finish(HiddenOutputFile& output,
                                                                      const QString& source)
{
    const QFileInfo sourceInfo(source);
    // If the source vanished during a long encode, nothing is renamed and the caller's hidden file
    // is discarded.
    if (!sourceInfo.exists())
        return failure(
            Code::fileSystem,
            QStringLiteral("The file %1 is gone.").arg(QDir::toNativeSeparators(source)));
    const std::int64_t originalSize = sourceInfo.size();
    // This too must come before the rename, after which nothing is left at output.path().
    const std::int64_t optimizedSize = QFileInfo(output.path()).size();
    if (const auto replaced = output.replaceDestination(); !replaced)
        return failure(Code::fileSystem, replaced.error());
    return MediaOptimizationResult{QUrl::fromLocalFile(output.destination()), originalSize,
                                   optimizedSize};
}

// Failures come in two kinds: the run itself gave an error, described by the runner, or ffmpeg ran
// but crashed or exited non-zero, in which case its own standard error becomes the message. Both
// carry the caller's prefix.
std::expected<void, MediaOptimizationError>
runFFmpeg(const QString& program, const QStringList& arguments, const QString& failurePrefix)
{
    ProcessRequest request;
    request.program = program;
    request.arguments = arguments;
    request.environment = ProcessRunner::minimalEnvironment();
    request.timeout = kEncodeTimeout;
    const auto run = ProcessRunner::run(request);
    if (!run)
        return failure(Code::processFailed, failurePrefix + description(run.error()));
    if (run->crashed || run->exitCode != 0)
        return failure(Code::processFailed,
                       failurePrefix + QString::fromUtf8(run->standardError).trimmed());
    return {};
}

} // namespace

QString MediaOptimizationError::description() const
{
    // What value holds depends on the code: the bare extension for the three unsupported formats,
    // a finished message for the rest. There is no default label, so a compiler's switch warning
    // can point out a newly added code.
    switch (code) {
    case Code::unsupportedImageFormat:
        return QStringLiteral("Frambolt cannot replace that image format (") + value.toUpper() +
               QStringLiteral("). Use Save as New with PNG, JPG, TIFF, or HEIC.");
    case Code::unsupportedAudioFormat:
        return QStringLiteral("Frambolt cannot optimize that audio format (") + value.toUpper() +
               QStringLiteral(").");
    case Code::unsupportedVideoFormat:
        return QStringLiteral("Frambolt cannot optimize that video format (") + value.toUpper() +
               QStringLiteral(").");
    case Code::sourceLoadFailed:
    case Code::outputEncodingFailed:
    case Code::toolUnavailable:
    case Code::processFailed:
    case Code::fileSystem: return value;
    }
    return value;
}

MediaOptimizationSettings mediaOptimizationSettings(MediaOptimizationQuality quality)
{
    // The values are, in order, image compression, x264 preset, x264 constant rate factor, audio
    // bit rate, audio sample rate, and whether PCM is 24-bit. A lower rate factor means better
    // quality and a bigger file, so it climbs from 19 for best to 29 for compact.
    switch (quality) {
    case MediaOptimizationQuality::best:
        return {1.0, QStringLiteral("slow"), 19, QStringLiteral("256k"), 48000, true};
    case MediaOptimizationQuality::high:
        return {0.94, QStringLiteral("medium"), 22, QStringLiteral("160k"), 44100, true};
    case MediaOptimizationQuality::balanced:
        return {0.86, QStringLiteral("medium"), 25, QStringLiteral("128k"), 44100, false};
    case MediaOptimizationQuality::compact:
        return {0.76, QStringLiteral("faster"), 29, QStringLiteral("96k"), 32000, false};
    }
    return {};
}

// The limit applies to the longer side whatever the orientation, so p1080 gives 1920 and not 1080.
// None means no scaling.
std::optional<int> longestSideLimit(MediaOptimizationResolution resolution)
{
    switch (resolution) {
    case MediaOptimizationResolution::original: return std::nullopt;
    case MediaOptimizationResolution::p720: return 1280;
    case MediaOptimizationResolution::p1080: return 1920;
    case MediaOptimizationResolution::p4k: return 3840;
    }
    return std::nullopt;
}

QString videoFilterString(MediaOptimizationResolution resolution, MediaOptimizationFPS fps)
{
    QStringList filters;
    // With p1080 a 3840x2160 frame gets width min(3840,1920) = 1920 and height -2, which ffmpeg
    // works out as 1080. With p720 a 1080x1920 frame gets height 1280 and width 720. The single
    // quotes keep the commas inside the expressions from being read as separators between filters.
    if (const auto limit = longestSideLimit(resolution)) {
        const QString l = QString::number(*limit);
        // Landscape frames get their width capped, portrait and square ones their height;
        // the other side follows, rounded to an even number. Smaller frames stay.
        filters << QStringLiteral("scale=w='if(gt(iw,ih),min(iw,") + l +
                       QStringLiteral("),-2)':h='if(gt(iw,ih),-2,min(ih,") + l +
                       QStringLiteral("))':flags=lanczos");
    }
    switch (fps) {
    case MediaOptimizationFPS::original: break;
    case MediaOptimizationFPS::fps24: filters << QStringLiteral("fps=24"); break;
    case MediaOptimizationFPS::fps30: filters << QStringLiteral("fps=30"); break;
    case MediaOptimizationFPS::fps60: filters << QStringLiteral("fps=60"); break;
    }
    // Scaling comes before the frame rate change. With both left at original the string is empty,
    // and the caller then leaves out -vf.
    return filters.join(QLatin1Char(','));
}

namespace {

// ffmpeg's arguments up to the codecs: overwrite, the source with its metadata, and its streams.
QStringList sourceArguments(const QString& source, const QStringList& streams)
{
    // -y is needed because HiddenOutputFile has already created the output as an empty file, which
    // ffmpeg would otherwise not overwrite without asking. Options added after the source apply to
    // the output.
    QStringList arguments{QStringLiteral("-y"), QStringLiteral("-i"), source,
                          QStringLiteral("-map_metadata"), QStringLiteral("0")};
    for (const QString& stream : streams)
        arguments << QStringLiteral("-map") << stream;
    return arguments;
}

} // namespace

QStringList videoOptimizationArguments(const QString& source, const QString& output,
                                       MediaOptimizationQuality quality,
                                       MediaOptimizationResolution resolution,
                                       MediaOptimizationFPS fps)
{
    const MediaOptimizationSettings settings = mediaOptimizationSettings(quality);
    // The first video stream is required; the question mark makes audio optional, so a silent
    // movie still encodes. Explicit maps switch off ffmpeg's own choice, so subtitle and data
    // streams are left out.
    QStringList arguments =
        sourceArguments(source, {QStringLiteral("0:v:0"), QStringLiteral("0:a?")});
    if (const QString filter = videoFilterString(resolution, fps); !filter.isEmpty())
        arguments << QStringLiteral("-vf") << filter;
    // yuv420p is the pixel format players support most widely, and +faststart moves the index to
    // the front so playback can begin before the whole file has arrived. The output path must stay
    // last, since ffmpeg applies the options before it to that file.
    arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
              << settings.videoPreset << QStringLiteral("-crf")
              << QString::number(settings.videoCRF) << QStringLiteral("-pix_fmt")
              << QStringLiteral("yuv420p") << QStringLiteral("-movflags")
              << QStringLiteral("+faststart") << QStringLiteral("-c:a") << QStringLiteral("aac")
              << QStringLiteral("-b:a") << settings.audioBitRate << QStringLiteral("-ar")
              << QString::number(settings.audioSampleRate) << output;
    return arguments;
}

std::expected<QStringList, MediaOptimizationError>
audioOptimizationCodecArguments(const QString& extension, MediaOptimizationQuality quality)
{
    const MediaOptimizationSettings settings = mediaOptimizationSettings(quality);
    const QString rate = QString::number(settings.audioSampleRate);
    const QString ext = extension.toLower();
    // Lossy codecs take both a bit rate and a sample rate from the quality.
    const auto lossy = [&](const char* codec) {
        return QStringList{QStringLiteral("-c:a"), QString::fromLatin1(codec),
                           QStringLiteral("-b:a"), settings.audioBitRate,
                           QStringLiteral("-ar"),  rate};
    };
    // PCM has no bit rate to choose, so quality sets the sample depth: best and high give 24 bits,
    // balanced and compact 16. WAV and CAF get little-endian samples here, AIFF big-endian.
    const auto pcm = [&](const char* codec24, const char* codec16) {
        return QStringList{QStringLiteral("-c:a"),
                           QString::fromLatin1(settings.pcm24Bit ? codec24 : codec16),
                           QStringLiteral("-ar"), rate};
    };
    if (ext == QLatin1String("m4a") || ext == QLatin1String("aac"))
        return lossy("aac");
    if (ext == QLatin1String("mp3"))
        return lossy("libmp3lame");
    if (ext == QLatin1String("ogg") || ext == QLatin1String("oga"))
        return lossy("libvorbis");
    if (ext == QLatin1String("wav") || ext == QLatin1String("caf"))
        return pcm("pcm_s24le", "pcm_s16le");
    if (ext == QLatin1String("aif") || ext == QLatin1String("aiff"))
        return pcm("pcm_s24be", "pcm_s16be");
    // FLAC is lossless, so the quality changes just the sample rate.
    if (ext == QLatin1String("flac"))
        return QStringList{QStringLiteral("-c:a"), QStringLiteral("flac"), QStringLiteral("-ar"),
                           rate};
    return failure(Code::unsupportedAudioFormat, ext);
}

// An empty lookup falls back to ffmpegExecutable. The function is stored, not its result, and runs
// again for each video or audio job, so an ffmpeg installed meanwhile is found.
MediaOptimizationService::MediaOptimizationService(ExecutableLookup ffmpeg)
    : m_ffmpeg(ffmpeg ? std::move(ffmpeg) : ExecutableLookup(&ffmpegExecutable))
{
}

std::expected<MediaOptimizationResult, MediaOptimizationError>
MediaOptimizationService::optimizeImage(const QUrl& sourceURL, const QUrl& outputURL,
                                        MediaOptimizationQuality quality,
                                        MediaOptimizationResolution resolution) const
{
    const QString source = standardizedPath(sourceURL);
    const QString destination = standardizedPath(outputURL);
    const QString extension = QFileInfo(destination).suffix();
    const auto format = imageFormat(extension);
    if (!format)
        return failure(Code::unsupportedImageFormat, extension);
    if (const auto error = prepareOutputFolder(destination))
        return std::unexpected(*error);
    if (!isReadableImage(source))
        return failure(Code::sourceLoadFailed,
                       QStringLiteral("Frambolt could not load this image."));
    // Pictures are never enlarged; the stored orientation is applied.
    const int limit = longestSideLimit(resolution).value_or(0);
    // A square box caps whichever side is longer; an empty size stands for no limit.
    const auto image = imageThumbnail(source, limit > 0 ? QSize(limit, limit) : QSize());
    if (!image)
        return failure(Code::sourceLoadFailed,
                       QStringLiteral("Frambolt could not decode this image."));
    // The picture is encoded in memory first, so a failure here creates no hidden file.
    const auto bytes =
        encodedImageData(*image, *format, mediaOptimizationSettings(quality).imageCompression);
    if (!bytes)
        return failure(Code::outputEncodingFailed,
                       QStringLiteral("Frambolt could not write the optimized image."));
    HiddenOutputFile output(destination);
    QFile file(output.path());
    // A short write counts as a failure, and flush() brings out errors such as a full disk that
    // buffering would hide until close. On return, file is destroyed before output, so it is
    // closed by the time the hidden file is removed.
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.flush())
        return failure(Code::fileSystem, file.errorString());
    file.close();
    // The written file has to read back as an image before it may replace the destination, which
    // may be the sole copy of the source.
    if (!isReadableImage(output.path()))
        return failure(Code::outputEncodingFailed,
                       QStringLiteral("Frambolt could not write the optimized image."));
    return finish(output, source);
}

std::expected<MediaOptimizationResult, MediaOptimizationError>
MediaOptimizationService::optimizeVideo(const QUrl& sourceURL, const QUrl& outputURL,
                                        MediaOptimizationQuality quality,
                                        MediaOptimizationResolution resolution,
                                        MediaOptimizationFPS fps) const
{
    const QString source = standardizedPath(sourceURL);
    const QString destination = standardizedPath(outputURL);
    const QString extension = QFileInfo(destination).suffix().toLower();
    // The accepted containers all hold the H.264 video and AAC audio that the arguments ask for.
    if (extension != QLatin1String("mov") && extension != QLatin1String("mp4") &&
        extension != QLatin1String("m4v"))
        return failure(Code::unsupportedVideoFormat, extension);
    // Looking for the tool before making the folder means a missing ffmpeg leaves nothing behind
    // on disk.
    const auto ffmpeg = m_ffmpeg();
    if (!ffmpeg)
        return failure(Code::toolUnavailable,
                       QStringLiteral("FFmpeg is required to optimize videos. ") +
                           installHelperAdvice(QStringLiteral("ffmpeg")));
    if (const auto error = prepareOutputFolder(destination))
        return std::unexpected(*error);
    HiddenOutputFile output(destination);
    const auto ran = runFFmpeg(
        *ffmpeg, videoOptimizationArguments(source, output.path(), quality, resolution, fps),
        QStringLiteral("Video optimization failed: "));
    if (!ran)
        return std::unexpected(ran.error());
    // A zero exit code is not taken as proof: the output must also probe as a file with video
    // before it goes in place.
    const auto written = MediaProbe::probe(output.path());
    if (!written || !written->hasVideo)
        return failure(Code::processFailed,
                       QStringLiteral("Video optimization failed: the new file cannot be read."));
    return finish(output, source);
}

std::expected<MediaOptimizationResult, MediaOptimizationError>
MediaOptimizationService::optimizeAudio(const QUrl& sourceURL, const QUrl& outputURL,
                                        MediaOptimizationQuality quality) const
{
    const QString source = standardizedPath(sourceURL);
    const QString destination = standardizedPath(outputURL);
    const auto ffmpeg = m_ffmpeg();
    if (!ffmpeg)
        return failure(Code::toolUnavailable,
                       QStringLiteral("FFmpeg is required to optimize audio files. ") +
                           installHelperAdvice(QStringLiteral("ffmpeg")));
    // An unsupported extension is turned down here, before the folder is made or ffmpeg started.
    const auto codec = audioOptimizationCodecArguments(QFileInfo(destination).suffix(), quality);
    if (!codec)
        return std::unexpected(codec.error());
    if (const auto error = prepareOutputFolder(destination))
        return std::unexpected(*error);
    HiddenOutputFile output(destination);
    // Just the first audio stream is taken, so embedded cover art is left out. Without a question
    // mark in the map, a source with no audio makes ffmpeg fail, which is reported through
    // runFFmpeg().
    QStringList arguments = sourceArguments(source, {QStringLiteral("0:a:0")});
    arguments << *codec << output.path();
    if (const auto ran =
            runFFmpeg(*ffmpeg, arguments, QStringLiteral("Audio optimization failed: "));
        !ran)
        return std::unexpected(ran.error());
    const auto written = MediaProbe::probe(output.path());
    if (!written || !written->hasAudio)
        return failure(Code::processFailed,
                       QStringLiteral("Audio optimization failed: the new file cannot be read."));
    return finish(output, source);
}

} // namespace frambolt
