/*
 * Guesses how large an optimised media file would be and names the reason when the chosen options
 * cannot run. The destination mode and options first settle an output extension, which picks the
 * format factor; area, frame rate and quality factors are multiplied in according to the item's
 * kind. A missing picture size or frame rate gives a factor of 1, not an error. Validation stands
 * apart from the estimate, so a caller gets a number even for options that would be refused. No
 * state is kept between calls, so their order does not matter.
 */
#include "editor/media_gallery/media_optimization_estimates.h"

#include "core/helper_programs.h"
#include "media/records/container_profile.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace frambolt {

namespace {

QString extensionOf(const MediaGalleryItem& item)
{
    // Takes what follows the last dot, in the case it was written: "take.2.MP4" gives "MP4", and a
    // name without a dot gives an empty string. Callers change the case themselves.
    return QFileInfo(item.url.path()).suffix();
}

bool isOneOf(const QString& lowered, std::initializer_list<const char*> names)
{
    // The comparison is case-sensitive, so `lowered` must already be lower case, as must the names
    // in the list.
    return std::any_of(names.begin(), names.end(),
                       [&](const char* name) { return lowered == QLatin1String(name); });
}

double targetLongSide(MediaOptimizationResolution resolution)
{
    switch (resolution) {
    case MediaOptimizationResolution::p720: return 1280;
    case MediaOptimizationResolution::p1080: return 1920;
    case MediaOptimizationResolution::p4k: return 3840;
    case MediaOptimizationResolution::original: break;
    }
    // 0 stands for "no target"; areaScale() tests for it before dividing.
    return 0;
}

double areaScale(double width, double height, MediaOptimizationResolution resolution, double floor)
{
    const double target = targetLongSide(resolution);
    const double longSide = std::max(width, height);
    // The test is negated so that a NaN side is turned away along with zero and negative ones. A
    // ratio of 1 or more also ends here, so a small source is never estimated as enlarged.
    if (target <= 0 || !(longSide > 0) || target / longSide >= 1)
        return 1;
    // The ratio is squared because both sides shrink together: 3840 × 2160 at a target of 1920
    // gives 0.5² = 0.25. For very large sources the floor takes over: 8000 at a target of 1280
    // gives 0.0256, which an image's floor raises to 0.08.
    return std::max((target / longSide) * (target / longSide), floor);
}

double qualityFactor(MediaGalleryAssetKind kind, MediaOptimizationQuality quality)
{
    // Columns: image, video, sound.
    static constexpr double factors[4][3] = {
        {1.0, 1.0, 1.0}, {0.88, 0.84, 0.76}, {0.72, 0.66, 0.6}, {0.58, 0.48, 0.46}};
    const int column = kind == MediaGalleryAssetKind::image   ? 0
                       : kind == MediaGalleryAssetKind::video ? 1
                                                              : 2;
    // The quality's numeric value is the row, so its enumerators must stay 0 to 3 in the order of
    // the table; adding or reordering one means changing the rows too. JSON lands in the sound
    // column, but its estimate does not use the factor.
    return factors[int(quality)][column];
}

} // namespace

std::optional<ImageExportFormat> mediaOptimizationImageFormat(const QString& extension)
{
    const QString ext = extension.toLower();
    if (ext == QLatin1String("png"))
        return ImageExportFormat::png;
    if (isOneOf(ext, {"jpg", "jpeg"}))
        return ImageExportFormat::jpg;
    if (isOneOf(ext, {"tif", "tiff"}))
        return ImageExportFormat::tiff;
    if (ext == QLatin1String("heic"))
        return ImageExportFormat::heic;
    return std::nullopt;
}

std::optional<VideoExportFormat> mediaOptimizationVideoFormat(const QString& extension)
{
    // An .m4v file is an MP4 file under another name.
    if (extension.compare(QLatin1String("m4v"), Qt::CaseInsensitive) == 0)
        return videoExportFormatForExtension(u"mp4");
    // Unlike its neighbours, this function passes the extension on without lowering it, so
    // matching in any case is left to the called function.
    return videoExportFormatForExtension(extension);
}

std::optional<MediaOptimizationAudioFormatOption>
mediaOptimizationAudioFormat(const QString& extension)
{
    const QString ext = extension.toLower();
    if (isOneOf(ext, {"m4a", "aac"}))
        return MediaOptimizationAudioFormatOption::m4a;
    if (ext == QLatin1String("mp3"))
        return MediaOptimizationAudioFormatOption::mp3;
    if (ext == QLatin1String("wav"))
        return MediaOptimizationAudioFormatOption::wav;
    if (isOneOf(ext, {"aif", "aiff"}))
        return MediaOptimizationAudioFormatOption::aiff;
    return std::nullopt;
}

QString mediaOptimizationJsonRefusal()
{
    return QStringLiteral("Optimization isn't available for JSON files.");
}

std::expected<QString, QString> saveAsNewExtension(MediaGalleryAssetKind kind,
                                                   const MediaGalleryOptimizationOptions& options)
{
    switch (kind) {
    case MediaGalleryAssetKind::image:
        switch (options.imageFormat) {
        case ImageExportFormat::png: return QStringLiteral("png");
        case ImageExportFormat::jpg: return QStringLiteral("jpg");
        case ImageExportFormat::tiff: return QStringLiteral("tiff");
        case ImageExportFormat::heic: return QStringLiteral("heic");
        }
        break;
    case MediaGalleryAssetKind::video:
        return containerProfile(options.videoFormat).extension;
    case MediaGalleryAssetKind::sound: return rawValue(options.audioFormat).toLower();
    case MediaGalleryAssetKind::json: break;
    }
    // JSON leaves the switch and arrives here; the error carries a sentence fit to show to the
    // user.
    return std::unexpected(mediaOptimizationJsonRefusal());
}

QString mediaOptimizationTargetFileExtension(const MediaGalleryItem& item,
                                             const MediaGalleryOptimizationOptions& options)
{
    if (options.destinationMode == MediaGalleryOptimizationDestinationMode::replace)
        return extensionOf(item).toLower();
    // The refusal text is dropped here in favour of a plain extension, which lets the title and
    // the estimate work for JSON too. Showing the refusal is the validation's part.
    return saveAsNewExtension(item.kind, options).value_or(QStringLiteral("json"));
}

QString mediaOptimizationResolvedFormatTitle(const MediaGalleryItem& item,
                                             const MediaGalleryOptimizationOptions& options)
{
    if (options.destinationMode == MediaGalleryOptimizationDestinationMode::replace)
        return extensionOf(item).toUpper();
    return mediaOptimizationTargetFileExtension(item, options).toUpper();
}

double mediaOptimizationImageAreaScale(const std::optional<QSizeF>& pixelSize,
                                       MediaOptimizationResolution resolution)
{
    if (!pixelSize)
        return 1;
    return areaScale(pixelSize->width(), pixelSize->height(), resolution, 0.08);
}

double mediaOptimizationVideoResolutionScale(const std::optional<MediaSourceVideoFacts>& video,
                                             MediaOptimizationResolution resolution)
{
    if (!video)
        return 1;
    return areaScale(video->width, video->height, resolution, 0.12);
}

double mediaOptimizationFrameRateScale(const std::optional<MediaSourceVideoFacts>& video,
                                       MediaOptimizationFPS fps)
{
    double target = 0;
    switch (fps) {
    case MediaOptimizationFPS::fps24: target = 24; break;
    case MediaOptimizationFPS::fps30: target = 30; break;
    case MediaOptimizationFPS::fps60: target = 60; break;
    case MediaOptimizationFPS::original: return 1;
    }
    // Written so that a rate of zero, below zero or NaN counts as unknown and never becomes a
    // divisor.
    if (!video || !(video->frameRate > 0))
        return 1;
    // The clamp keeps the rate from dominating the guess: 30 to 24 gives 0.8, 120 to 24 gives 0.2
    // and is raised to 0.4, and 24 to 60 gives 2.5 and is cut to 1.2.
    return std::clamp(target / video->frameRate, 0.4, 1.2);
}

// The factor depends on the output's extension alone, not on the source's format: a JPG saved as
// JPG is still multiplied by 0.52. The video and sound versions work the same way.
double mediaOptimizationImageFormatScale(const QString& extension)
{
    const QString ext = extension.toLower();
    if (ext == QLatin1String("png"))
        return 0.95;
    if (isOneOf(ext, {"jpg", "jpeg"}))
        return 0.52;
    if (ext == QLatin1String("heic"))
        return 0.38;
    if (isOneOf(ext, {"tif", "tiff"}))
        return 1.35;
    return 1.0;
}

double mediaOptimizationVideoFormatScale(const QString& extension)
{
    return isOneOf(extension.toLower(), {"mp4", "m4v"}) ? 0.92 : 1.0;
}

double mediaOptimizationAudioFormatScale(const QString& extension)
{
    const QString ext = extension.toLower();
    if (isOneOf(ext, {"m4a", "aac"}))
        return 0.46;
    if (ext == QLatin1String("mp3"))
        return 0.58;
    // Factors above 1 let the estimate exceed the source's size. CAF here, and FLAC and OGG below,
    // matter when replacing, since a new sound file is not offered in those formats.
    if (isOneOf(ext, {"wav", "caf"}))
        return 4.2;
    if (isOneOf(ext, {"aif", "aiff"}))
        return 4.5;
    if (ext == QLatin1String("flac"))
        return 1.3;
    if (isOneOf(ext, {"ogg", "oga"}))
        return 0.52;
    return 1.0;
}

std::int64_t mediaOptimizationEstimatedOutputSize(const MediaGalleryItem& item,
                                                  const MediaGalleryOptimizationOptions& options,
                                                  const MediaFileFacts& facts)
{
    const double base = double(std::max<qint64>(item.fileSize, 1));
    const QString ext = mediaOptimizationTargetFileExtension(item, options);
    const double q = qualityFactor(item.kind, options.quality);
    double estimate = base;
    switch (item.kind) {
    case MediaGalleryAssetKind::image:
        // For example, a PNG of 10,000,000 bytes and 4000 × 3000 pixels, saved as JPG with a long
        // side of 1920 and a quality factor of 0.72, gives 0.2304 × 0.72 × 0.52, or about 862,618
        // bytes.
        estimate = base *
                   mediaOptimizationImageAreaScale(facts.imagePixelSize, options.resolution) * q *
                   mediaOptimizationImageFormatScale(ext);
        break;
    case MediaGalleryAssetKind::video:
        // For example, 100,000,000 bytes of 3840 × 2160 at 60 frames a second, made into an MP4 of
        // 1920 at 30 with a quality factor of 0.66, gives 0.25 × 0.5 × 0.66 × 0.92, or about
        // 7,590,000 bytes.
        estimate = base * mediaOptimizationVideoResolutionScale(facts.video, options.resolution) *
                   mediaOptimizationFrameRateScale(facts.video, options.fps) * q *
                   mediaOptimizationVideoFormatScale(ext);
        break;
    case MediaGalleryAssetKind::sound:
        estimate = base * q * mediaOptimizationAudioFormatScale(ext);
        break;
    case MediaGalleryAssetKind::json: break;
    }
    constexpr std::int64_t floorBytes = 12 * 1024;
    // This must come before the rounding, because llround has no defined result for a value
    // outside its range. The limit lies a little under the largest 64-bit integer, about 9.22e18.
    if (!std::isfinite(estimate) || estimate > 9e18)
        return std::numeric_limits<std::int64_t>::max();
    // The floor of 12,288 bytes holds for each kind, so a tiny source can get an estimate larger
    // than itself.
    return std::max<std::int64_t>(std::llround(estimate), floorBytes);
}

std::optional<QString>
mediaOptimizationValidationMessage(const MediaGalleryItem& item,
                                   const MediaGalleryOptimizationOptions& options,
                                   bool ffmpegAvailable)
{
    if (item.kind == MediaGalleryAssetKind::json)
        return mediaOptimizationJsonRefusal();
    const QString ext = extensionOf(item);
    const QString lowered = ext.toLower();
    const auto replaceMessage = [&] {
        return QStringLiteral("Replace is not available for ") + ext.toUpper() +
               QStringLiteral(" files.");
    };
    // Images are decided inside this switch because they do not need FFmpeg. Movies and sounds
    // whose extension passes leave it and still face the FFmpeg check, so an unsupported extension
    // is reported ahead of a missing FFmpeg.
    if (options.destinationMode == MediaGalleryOptimizationDestinationMode::replace) {
        switch (item.kind) {
        case MediaGalleryAssetKind::image:
            if (mediaOptimizationImageFormat(ext))
                return std::nullopt;
            return replaceMessage();
        case MediaGalleryAssetKind::video:
            if (!mediaOptimizationVideoFormat(ext))
                return replaceMessage();
            break;
        case MediaGalleryAssetKind::sound:
            // This list is wider than mediaOptimizationAudioFormat(): CAF, FLAC, OGG and OGA can
            // be replaced in place although they are no choice for a new file.
            if (!isOneOf(lowered,
                         {"mp3", "m4a", "aac", "wav", "aif", "aiff", "caf", "flac", "ogg", "oga"}))
                return replaceMessage();
            break;
        case MediaGalleryAssetKind::json: break;
        }
    } else if (item.kind == MediaGalleryAssetKind::image) {
        // A new image file takes its format from the options, so the source's extension is not
        // checked.
        return std::nullopt;
    }
    if (ffmpegAvailable)
        return std::nullopt;
    return QStringLiteral("FFmpeg is required to optimize ") +
           (item.kind == MediaGalleryAssetKind::video ? QStringLiteral("video")
                                                      : QStringLiteral("sound")) +
           QStringLiteral(" files. ") + installHelperAdvice(QStringLiteral("ffmpeg"));
}

} // namespace frambolt
