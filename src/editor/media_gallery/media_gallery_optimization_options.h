#pragma once

// What the optimisation sheet asks of a run: where the result goes and the target format,
// quality, size and frame rate. A value type shared by the sheet, its estimates and the run.

#include "capture/capture_options.h"
#include "core/enum_cases.h"
#include "media/media_optimization_service.h"

#include <array>
#include <string_view>

namespace frambolt {

enum class MediaGalleryOptimizationDestinationMode { replace, saveAsNew };
template <>
struct EnumRawValues<MediaGalleryOptimizationDestinationMode> {
    static constexpr auto values = std::to_array<std::string_view>({"Replace", "Save as New"});
};

struct MediaGalleryOptimizationOptions {
    MediaGalleryOptimizationDestinationMode destinationMode =
        MediaGalleryOptimizationDestinationMode::saveAsNew;
    ImageExportFormat imageFormat = ImageExportFormat::png;
    VideoExportFormat videoFormat = VideoExportFormat::mp4;
    MediaOptimizationAudioFormatOption audioFormat = MediaOptimizationAudioFormatOption::m4a;
    MediaOptimizationQuality quality = MediaOptimizationQuality::high;
    MediaOptimizationResolution resolution = MediaOptimizationResolution::original;
    MediaOptimizationFPS fps = MediaOptimizationFPS::original;

    bool operator==(const MediaGalleryOptimizationOptions&) const = default;
};

} // namespace frambolt
