/*
 * Turns the chosen qualities into an ordered list of preset names, drops the names a stage cannot
 * use, and resolves a name into encoder settings. A base list goes into stagePresetCandidates and
 * the result suits compatiblePresets, while presetVideoSettings gives a name its meaning and
 * doubles as the test of whether a name is known. Each set of settings is built by
 * readerWriterVideoSettings, so a change there reaches every preset that encodes. The functions
 * keep no state between calls.
 */
#include "export/formats/encoder_profiles.h"

#include "export/formats/export_profile.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

QString exportPresetName(EditorExportQuality video, EditorExportSoundQuality sound)
{
    // Ranks run from 1 (low) to 3 (high), so the sound choice can only lower the result: low video
    // with medium sound gives min(1, 2) = 1 and stays LowQuality.
    int rank = video == EditorExportQuality::low ? 1 : video == EditorExportQuality::medium ? 2 : 3;
    switch (sound) {
    case EditorExportSoundQuality::off:
    case EditorExportSoundQuality::high: break;
    case EditorExportSoundQuality::low: return exportpreset::lowQuality;
    case EditorExportSoundQuality::medium: rank = std::min(rank, 2); break;
    }
    return rank == 3   ? exportpreset::highestQuality
           : rank == 2 ? exportpreset::mediumQuality
                       : exportpreset::lowQuality;
}

QStringList basePresetList(EditorExportQuality video, EditorExportSoundQuality sound)
{
    return {exportPresetName(video, sound), exportpreset::hevcHighestQuality,
            exportpreset::highestQuality,   exportpreset::uhd3840x2160,
            exportpreset::fullHD1920x1080,  exportpreset::hd1280x720,
            exportpreset::mediumQuality,    exportpreset::lowQuality};
}

QStringList stagePresetCandidates(const QString& stageLabel, ContainerFormat outputType,
                                  VideoExportFormat format, const ExportFrameRate& rate,
                                  const QStringList& base)
{
    QStringList list;
    const ExportProfile& profile = exportProfile(format);
    if (profile.offersPassthroughAndHevc) {
        if (stageLabel == QLatin1String("Stage 2") && outputType == profile.container())
            list << exportpreset::passthrough;
        // The comparison is exact: 60/1 matches, while 60000/1001 (about 59.94) does not.
        if (rate.framesPerSecond() == 60)
            list << exportpreset::hevcHighestQuality;
    }
    list << base;
    // removeDuplicates keeps the first occurrence, so an entry placed ahead of the base list holds
    // its place. For MP4 at 60/1 with a base led by MediumQuality, HEVCHighestQuality comes before
    // MediumQuality and their later repeats vanish.
    list.removeDuplicates();
    return list;
}

QString fileTypeIdentifier(ContainerFormat type)
{
    return containerProfile(type).mimeType;
}

QStringList compatiblePresets(const QStringList& candidates, ExportStageSource source)
{
    QStringList kept;
    for (const QString& preset : candidates) {
        if (kept.contains(preset))
            continue;
        // Passthrough has no encoder settings, so the lookup below would reject it; the source
        // alone decides here.
        if (preset == exportpreset::passthrough) {
            if (source == ExportStageSource::renderedMovie)
                kept << preset;
            continue;
        }
        // presetVideoSettings describes HEVC without asking whether an encoder exists, so
        // availability has to be checked separately.
        if (preset == exportpreset::hevcHighestQuality && !isVideoCodecAvailable(VideoCodec::hevc))
            continue;
        // Whether settings come back depends on the name alone, so the size and rate are
        // arbitrary; unknown names drop out.
        if (presetVideoSettings(preset, QSizeF(16, 16), ExportFrameRate::perSecond(30)))
            kept << preset;
    }
    return kept;
}

int64_t readerWriterVideoBitRate(QSizeF renderSize, const ExportFrameRate& rate,
                                 EditorExportQuality quality)
{
    const double factor = quality == EditorExportQuality::low      ? 4.0
                          : quality == EditorExportQuality::medium ? 7.0
                                                                   : 10.5;
    // A 1920 × 1080 picture at 30 frames a second and high quality gets 1 × 1 × 10.5 × 1,000,000 =
    // 10,500,000. At 1280 × 720 and low quality the product is about 1,777,778, so the floor of
    // 2,000,000 applies.
    const double bitRate =
        std::max((rate.framesPerSecond() / 30.0) *
                     ((renderSize.width() * renderSize.height() / 2073600.0) * factor) * 1000000.0,
                 2000000.0);
    return int64_t(bitRate);
}

int evenWriterDimension(double side)
{
    int value = int(std::round(side));
    // Catches zero, negative and tiny sides before the parity step; above that, 3 becomes 2 and
    // 1081 becomes 1080.
    if (value < 3)
        return 2;
    if (value % 2 != 0)
        --value;
    return value;
}

QSize evenWriterSize(QSizeF renderSize)
{
    return {evenWriterDimension(renderSize.width()), evenWriterDimension(renderSize.height())};
}

VideoEncoderSettings readerWriterVideoSettings(QSizeF renderSize, const ExportFrameRate& rate,
                                               EditorExportQuality quality)
{
    VideoEncoderSettings settings;
    settings.codec = VideoCodec::h264;
    settings.size = evenWriterSize(renderSize);
    settings.frameRateNumerator = rate.numerator;
    settings.frameRateDenominator = rate.denominator;
    // Computed from the render size as passed in, so lowering a side to even does not change the
    // bit rate.
    settings.bitRate = readerWriterVideoBitRate(renderSize, rate, quality);
    // Rounded to whole frames: 30000/1001 gives about 59.94, hence 60.
    settings.keyFrameInterval = int(std::lround(2 * rate.framesPerSecond()));
    settings.color = ColorStandard::bt709;
    settings.preset = QStringLiteral("veryfast");
    settings.profile = QStringLiteral("high");
    return settings;
}

std::optional<VideoEncoderSettings> presetVideoSettings(const QString& preset, QSizeF renderSize,
                                                        const ExportFrameRate& rate)
{
    using namespace exportpreset;
    if (preset == highestQuality)
        return readerWriterVideoSettings(renderSize, rate, EditorExportQuality::high);
    if (preset == mediumQuality)
        return readerWriterVideoSettings(renderSize, rate, EditorExportQuality::medium);
    if (preset == lowQuality)
        return readerWriterVideoSettings(renderSize, rate, EditorExportQuality::low);
    if (preset == hevcHighestQuality) {
        VideoEncoderSettings settings =
            readerWriterVideoSettings(renderSize, rate, EditorExportQuality::high);
        // Size, rate, bit rate and key frame interval stay those of high-quality H.264; the
        // profile must change with the codec, since "high" names an H.264 profile.
        settings.codec = VideoCodec::hevc;
        settings.profile = QStringLiteral("main");
        return settings;
    }
    QSizeF box;
    if (preset == uhd3840x2160)
        box = QSizeF(3840, 2160);
    else if (preset == fullHD1920x1080)
        box = QSizeF(1920, 1080);
    else if (preset == hd1280x720)
        box = QSizeF(1280, 720);
    else
        return std::nullopt;
    QSizeF fitted = renderSize;
    // scaled() would also enlarge a smaller picture, hence the test. A 2880 × 2160 picture in the
    // 1920 × 1080 box becomes 1440 × 1080, and the bit rate then follows that fitted size.
    if (fitted.width() > box.width() || fitted.height() > box.height())
        fitted = renderSize.scaled(box, Qt::KeepAspectRatio);
    return readerWriterVideoSettings(fitted, rate, EditorExportQuality::high);
}

} // namespace frambolt
