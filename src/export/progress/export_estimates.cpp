/*
 * Predicts the size and running time of an export before it starts, and words the result for
 * display. The estimates scale from a reference of 1920 × 1080 at 30 fps: pixel count, frame rate
 * and duration enter in proportion, and quality and format enter as factors. Video and still
 * images take separate branches, both chosen by PendingExport::isVideo, which also decides how the
 * output size is computed. Lower limits keep very short or tiny exports from showing implausibly
 * small figures.
 */
#include "export/progress/export_estimates.h"

#include "export/audio/audio_only_export.h"
#include "export/formats/export_profile.h"
#include "export/formats/export_stage_size.h"
#include "export/stills/still_image_export.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace frambolt {

namespace {

constexpr double kReferencePixels = 1920.0 * 1080.0;
constexpr double kReferenceFrameRate = 30;

// Megabits per second at 1920 × 1080 and 30 fps.
double referenceVideoMegabits(EditorExportQuality quality)
{
    switch (quality) {
    case EditorExportQuality::low: return 4;
    case EditorExportQuality::medium: return 7;
    case EditorExportQuality::high: return 10.5;
    }
    // Reached only by a value outside the enum, which is then treated as high quality.
    return 10.5;
}

double bytesPerPixel(StillImageFormat format, EditorExportQuality quality)
{
    // The factor arrays here and below are indexed without a bounds check. Their entries must
    // follow the case order of the enum, and a new quality case needs an entry in each array
    // indexed by it.
    const int q = int(caseIndex(quality));
    switch (format) {
    case StillImageFormat::png: return 1.7;
    case StillImageFormat::jpg: return std::array{0.5944, 0.6424, 0.676}[q];
    case StillImageFormat::tiff: return 4;
    case StillImageFormat::heic: return std::array{0.3784, 0.4064, 0.426}[q];
    }
    return 1.7;
}

double videoTimeFactor(EditorExportQuality quality)
{
    return std::array{0.78, 1.0, 1.24}[caseIndex(quality)];
}

double soundTimeFactor(EditorExportSoundQuality quality)
{
    // Unlike the other quality tables this one has four entries, because sound can also be off.
    return std::array{0.94, 0.98, 1.0, 1.04}[caseIndex(quality)];
}

double imageTimeFactor(EditorExportQuality quality)
{
    return std::array{0.9, 1.0, 1.12}[caseIndex(quality)];
}

double imageFormatTimeFactor(StillImageFormat format)
{
    switch (format) {
    case StillImageFormat::png: return 1.08;
    case StillImageFormat::jpg: return 0.86;
    case StillImageFormat::tiff: return 1.35;
    case StillImageFormat::heic: return 0.92;
    }
    return 1.08;
}

double audioOnlyTimeFactor(EditorExportAudioQuality quality)
{
    return std::array{0.78, 1.0, 1.14}[caseIndex(quality)];
}

// The value with its fraction dropped, never below `floor` (NaN reads as the floor) and
// held at the largest count beyond the 64-bit range.
std::int64_t byteCount(double value, double floor)
{
    if (!(value >= floor))
        value = floor;
    // The largest 64-bit integer rounds up to 2^63 as a double, which no longer fits the type. The
    // comparison therefore includes equality, as converting that value would be undefined.
    if (value >= double(std::numeric_limits<std::int64_t>::max()))
        return std::numeric_limits<std::int64_t>::max();
    return std::int64_t(value);
}

double fps(EditorExportFPS rate)
{
    return double(rawValue(rate));
}

double pixelsOf(QSize size)
{
    return double(size.width()) * double(size.height());
}

QString sizeText(QSize size)
{
    return QString::number(size.width()) + QChar(0x00D7) + QString::number(size.height());
}

} // namespace

bool PendingExport::isVideo() const
{
    return resolvedVisibleExportTarget(options.target) == EditorExportTarget::video;
}

QSize PendingExport::outputSize() const
{
    // Video is sized by the resolution option and a still by its pixel density, so changing the
    // option of the other kind leaves the estimates untouched.
    return isVideo() ? videoExportStageSize(canvasRatio, options.resolution)
                     : scaledExportStageSize(canvasRatio, options.imagePixelDensity);
}

QString exportFileExtension(const EditorExportOptionValues& options, bool audioOnly)
{
    // Tested before the target, so an audio-only export gets m4a whatever target is selected.
    if (audioOnly)
        return QStringLiteral("m4a");
    if (resolvedVisibleExportTarget(options.target) == EditorExportTarget::video)
        return containerProfile(options.videoFormat).extension;
    // The extension is the displayed format title in lower case; rewording that title would also
    // rename the exported files.
    return exportFormatTitle(options.imageFormat).toLower();
}

std::int64_t estimatedExportFileSizeBytes(const PendingExport& pending)
{
    const EditorExportOptionValues& o = pending.options;
    const double pixels = pixelsOf(pending.outputSize());
    // A 1920 × 1080 PNG comes to 2,073,600 × 1.7 = 3,525,120 bytes. The floor of 32768 bytes
    // matters only for very small images.
    if (!pending.isVideo())
        return byteCount(pixels * bytesPerPixel(o.imageFormat, o.imageQuality), 32768);
    const double containerFactor = exportProfile(o.videoFormat).sizeFactor;
    // Doubling the frame rate or the pixel count doubles the video bit rate. High quality at the
    // reference size and rate gives 10.5 million bits per second before the container factor.
    const double videoBitsPerSecond =
        fps(o.fps) / kReferenceFrameRate *
        (pixels / kReferencePixels * referenceVideoMegabits(o.videoQuality)) * containerFactor *
        1'000'000;
    const double soundBitsPerSecond = double(readerWriterAudioSettings(o.soundQuality).bitRate);
    const double seconds = std::max(pending.timelineDuration, 0.1);
    // The factor 0.125 turns bits into bytes: 60 s at 10.5 million bits per second is 78,750,000
    // bytes, to which the sound adds its share.
    return byteCount(seconds * (videoBitsPerSecond + soundBitsPerSecond) * 0.125, 256000);
}

std::int64_t estimatedAudioOnlyExportFileSizeBytes(EditorExportAudioQuality quality,
                                                   double timelineDuration)
{
    // The audio-only quality is mapped to a sound quality first, so both size estimates take their
    // bit rate from the same settings.
    const double bitsPerSecond = double(readerWriterAudioSettings(soundQuality(quality)).bitRate);
    return byteCount(std::max(timelineDuration, 0.1) * bitsPerSecond * 0.125, 64000);
}

double estimatedExportDurationSeconds(const PendingExport& pending)
{
    const EditorExportOptionValues& o = pending.options;
    const double pixels = pixelsOf(pending.outputSize());
    if (!pending.isVideo()) {
        // The constant 0.45 s is a fixed cost that does not depend on the size. A 1920 × 1080 PNG
        // with a quality factor of 1 gives about 0.85 s, which the floor raises to 1 s.
        const double seconds = pixels / 1'000'000 * imageTimeFactor(o.imageQuality) *
                                   imageFormatTimeFactor(o.imageFormat) * 0.18 +
                               0.45;
        return std::max(seconds, 1.0);
    }
    const double formatFactor = exportProfile(o.videoFormat).timeFactor;
    // With the other factors at 1, a 60 s video at the reference size and 30 fps takes 60 × 0.8 +
    // 1.5 = 49.5 s, and at 60 fps 97.5 s.
    const double seconds = std::max(pending.timelineDuration, 0.25) * (pixels / kReferencePixels) *
                               (fps(o.fps) / kReferenceFrameRate) *
                               videoTimeFactor(o.videoQuality) * formatFactor *
                               soundTimeFactor(o.soundQuality) * 0.8 +
                           1.5;
    return std::max(seconds, 2.0);
}

double estimatedAudioOnlyExportDurationSeconds(EditorExportAudioQuality quality,
                                               double timelineDuration)
{
    // One minute of sound at a quality factor of 1 gives 60 × 0.045 + 0.8 = 3.5 s.
    const double seconds =
        std::max(timelineDuration, 0.25) * audioOnlyTimeFactor(quality) * 0.045 + 0.8;
    return std::max(seconds, 1.0);
}

QString formattedExportDurationText(double seconds)
{
    // llround has no defined result for infinity or NaN, so these count as 0 and end up as "1s",
    // like anything else that rounds below one second.
    const long long n = std::isfinite(seconds) ? std::llround(seconds) : 0;
    const long long t = std::max(n, 1LL);
    const long long hours = t / 3600;
    const long long minutes = t % 3600 / 60;
    const long long rest = t % 60;
    // Whole minutes drop the seconds: 60 gives "1m" and 3600 gives "1h 0m", while 3725 gives "1h
    // 2m 5s". Rounding comes first, so 59.6 also reads "1m".
    const QString secondsPart = rest != 0 ? QStringLiteral(" %1s").arg(rest) : QString();
    if (n >= 3600)
        return QStringLiteral("%1h %2m").arg(hours).arg(minutes) + secondsPart;
    if (t >= 60)
        return QStringLiteral("%1m").arg(minutes) + secondsPart;
    return QStringLiteral("%1s").arg(rest);
}

QString exportEstimateSummary(const PendingExport& pending)
{
    const EditorExportOptionValues& o = pending.options;
    QStringList items{sizeText(pending.outputSize())};
    if (pending.isVideo()) {
        // Sound that is off reads "Muted sound" in the summary instead of showing the raw option
        // value.
        const QString sound = o.soundQuality == EditorExportSoundQuality::off
                                  ? QStringLiteral("Muted")
                                  : rawValue(o.soundQuality);
        items << QString::number(rawValue(o.fps)) + QStringLiteral(" fps")
              << exportFormatTitle(o.videoFormat)
              << rawValue(o.videoQuality) + QStringLiteral(" video")
              << sound + QStringLiteral(" sound");
    } else {
        items << exportFormatTitle(o.imageFormat) << rawValue(o.imagePixelDensity)
              << rawValue(o.imageQuality) + QStringLiteral(" quality");
    }
    return items.join(QStringLiteral(" \u2022 "));
}

} // namespace frambolt
