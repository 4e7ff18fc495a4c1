#pragma once

// The video export of a timeline into one file in the job's format, as a straight pipeline of
// stages over one job: the composition, then either the whole timeline as one range (the stage
// list of export_stages.h: plan, frames, encode and, for a format that renders through an
// intermediate movie, mux) or, for a long timeline, each segment as such a range and their
// merge (segmented_video_export.h), and last the read-back diagnostics of the output.
//
// Thread contract: everything here blocks (decode, render, encode, disk) and runs on a worker
// thread, never the GUI thread. Progress and log lines reach the run's sinks on that worker and
// on the render loop's encoder thread. One range export at a time per run.

#include "core/feature_error.h"
#include "export/audio/mixed_audio_stage.h"
#include "export/video/range_export.h"
#include "export/video/segmented_video_export.h"
#include "export/pipeline/video_export_context.h"
#include "export/formats/video_export_job.h"
#include "export/pipeline/video_export_run.h"

#include <QString>

#include <expected>

namespace frambolt {

// The whole timeline of `planning` into `outputPath` as `job` asks: composition, the progress
// plan from 0.03 to the profile's render end, the read-back diagnostics lines. Never reports
// 1.0; completion is the caller's. A timeline longer than the plan's threshold is rendered in
// segments into a folder that outlives failures (an equal earlier export's folder is resumed,
// its usable segments reused), merged, and the folder removed after success.
std::expected<void, FeatureError>
exportVideo(const ExportPlanningSnapshot& planning, const ExportPictureServices& pictures,
            const VideoExportJob& job, const QString& outputPath, VideoExportRun& run,
            const VideoExportHooks& hooks = {}, const SegmentedExportOptions& segmentation = {});

} // namespace frambolt
