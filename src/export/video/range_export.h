#pragma once

// One range of a video export, rendered into one file: its compositor instructions planned,
// then the render stage and, for a format that renders through an intermediate movie, the
// sound stage and the transcode stage, each reading the export's job.
//
// Thread contract: blocking (decode, render, encode, disk); on the export's worker thread.

#include "core/feature_error.h"
#include "export/formats/export_frame_rate.h"
#include "export/planning/export_time.h"
#include "export/pipeline/video_export_context.h"
#include "export/pipeline/video_export_run.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <optional>

namespace frambolt {

struct RangeExportRequest {
    ExportTimeRange range;
    QString outputPath;
    QString stageLabelPrefix; // empty for a whole timeline, "Segment 3" for a segment
    double progressStart = 0.22;
    double progressEnd = 0.97;
    std::optional<int> currentSegment;
    std::optional<int> totalSegments;
};

// The progress marks of a range: a ends preparation, b ends the MP4 render stage, c ends the
// MP4 sound mix.
struct RangeProgressSpans {
    double a = 0;
    double b = 0;
    double c = 0;
};
RangeProgressSpans rangeProgressSpans(double progressStart, double progressEnd);

// Frame numbers of a range at `rate`: floor(start × rate) and max(1, ceil(duration × rate)).
int64_t rangeFrameOffset(const ExportTimeRange& range, const ExportFrameRate& rate);
int64_t rangeFrameCount(const ExportTimeRange& range, const ExportFrameRate& rate);

// Renders one range into `request.outputPath`. Errors: 23 when a stage has no usable profile,
// 56 when the rendered movie cannot be joined with its sound, the reader/writer pass's 28–42,
// 8 "Video export cancelled." when the run is cancelled; the output and every
// "frambolt-export-*" temporary are gone after a failure.
std::expected<void, FeatureError> exportRange(const VideoExportContext& context,
                                              VideoExportRun& run,
                                              const RangeExportRequest& request);

} // namespace frambolt
