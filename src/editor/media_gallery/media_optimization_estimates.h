#pragma once

// The optimisation sheet's rules: which formats a file's extension stands for, the extension
// and a rough size of the result (the source size times a fixed factor per chosen option;
// nothing is encoded), the format title it shows and why a run may not start.
//
// Thread contract: pure functions; the source's pixel size and frame rate are handed in
// (MediaFileFacts, read on a worker).

#include "editor/media_gallery/media_gallery_optimization_options.h"
#include "editor/media_gallery/media_preview_facts.h"
#include "project/media_gallery_rules.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <optional>

namespace frambolt {

// Formats by extension (any case): png; jpg, jpeg; tif, tiff; heic — mov; mp4, m4v — m4a,
// aac; mp3; wav; aif, aiff. Anything else: none.
std::optional<ImageExportFormat> mediaOptimizationImageFormat(const QString& extension);
std::optional<VideoExportFormat> mediaOptimizationVideoFormat(const QString& extension);
std::optional<MediaOptimizationAudioFormatOption>
mediaOptimizationAudioFormat(const QString& extension);

// "Optimization isn't available for JSON files.": why a JSON file is not optimised.
QString mediaOptimizationJsonRefusal();

// The extension of a new file of the item's kind ("png", "jpg", "tiff", "heic"; "mov",
// "mp4"; "m4a", "mp3", "wav", "aiff"); why not for a JSON file.
std::expected<QString, QString> saveAsNewExtension(MediaGalleryAssetKind kind,
                                                   const MediaGalleryOptimizationOptions& options);
// The output's lower-case extension: the item's own when replacing, else the chosen format's
// ("json" for a JSON file).
QString mediaOptimizationTargetFileExtension(const MediaGalleryItem& item,
                                             const MediaGalleryOptimizationOptions& options);
// The output format in capitals: the extension as written when replacing, else "PNG", "MP4",
// "M4A", "JSON" ….
QString mediaOptimizationResolvedFormatTitle(const MediaGalleryItem& item,
                                             const MediaGalleryOptimizationOptions& options);

// (target ÷ longest side)² when the picture is larger than the target's long side (1280,
// 1920, 3840), at least 0.08; 1 otherwise, for `original` and without a size.
double mediaOptimizationImageAreaScale(const std::optional<QSizeF>& pixelSize,
                                       MediaOptimizationResolution resolution);
// The same for a movie's displayed size, at least 0.12.
double mediaOptimizationVideoResolutionScale(const std::optional<MediaSourceVideoFacts>& video,
                                             MediaOptimizationResolution resolution);
// Target rate ÷ source rate within 0.4 … 1.2; 1 for `original` or without a source rate.
double mediaOptimizationFrameRateScale(const std::optional<MediaSourceVideoFacts>& video,
                                       MediaOptimizationFPS fps);
double mediaOptimizationImageFormatScale(const QString& extension);
double mediaOptimizationVideoFormatScale(const QString& extension);
double mediaOptimizationAudioFormatScale(const QString& extension);

// Bytes: the file size (at least 1) times the factors of the kind, rounded, at least 12 KiB.
std::int64_t mediaOptimizationEstimatedOutputSize(const MediaGalleryItem& item,
                                                  const MediaGalleryOptimizationOptions& options,
                                                  const MediaFileFacts& facts);

// Why a run may not start with these options, or none: JSON files, a replace of a format the
// encoders cannot write, a movie or sound without ffmpeg.
std::optional<QString>
mediaOptimizationValidationMessage(const MediaGalleryItem& item,
                                   const MediaGalleryOptimizationOptions& options,
                                   bool ffmpegAvailable);

} // namespace frambolt
