#pragma once

// One range of a video export rendered into one file, as the stage list of export_stages.h:
// plan, frames, encode and, for a format that renders through an intermediate movie, mux.
//
// Thread contract: blocking (decode, render, encode, disk); on the export's worker thread.

#include "core/feature_error.h"
#include "export/pipeline/video_export_context.h"
#include "export/pipeline/video_export_run.h"
#include "export/video/export_stages.h"

#include <expected>

namespace frambolt {

// Renders one range into `request.outputPath`. Errors (ExportErrorCode): noCompatiblePresets
// when a stage has no usable profile, renderedVideoNotJoinable when the rendered movie cannot
// be joined with its sound, the reader/writer pass's readerWriter…, cancelled ("Video export
// cancelled.") when the run is cancelled; the output and every
// "frambolt-export-*" temporary are gone after a failure.
std::expected<void, FeatureError> exportRange(const VideoExportContext& context,
                                              VideoExportRun& run,
                                              const RangeExportRequest& request);

} // namespace frambolt
