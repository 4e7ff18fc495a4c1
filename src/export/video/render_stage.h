#pragma once

// The render stage of a video export: the range's composed frames (and, when asked, the range's
// mixed sound) encoded into a new movie. It tries each usable encoder profile of its candidates
// in turn and, when all fail, renders once more with the reader/writer pass's own settings.
// Frames are drawn through the render loop; frame times, the encoder's rate and the sound fed
// beside the frames all come from the job's frame rate.
//
// Thread contract: blocking (decode, render, encode, disk); on the export's worker thread.

#include "core/feature_error.h"
#include "export/planning/export_instruction.h"
#include "export/pipeline/export_stage_support.h"
#include "export/planning/export_time.h"
#include "export/pipeline/video_export_context.h"
#include "export/pipeline/video_export_run.h"

#include <QString>
#include <QStringList>

#include <expected>
#include <memory>

namespace frambolt {

struct RenderStageJob {
    QString label;
    QString outputPath;
    ContainerFormat container = ContainerFormat::mov;
    ExportTimeRange range;
    int64_t frameOffset = 0;
    int64_t frameCount = 0;
    bool withSound = false; // mix the range's sound into the same file
    std::shared_ptr<const ExportInstructionPlan> instructions;
};

// Renders `stage` into its output. Errors: 23 when no candidate is usable, 8 when the run is
// cancelled, the reader/writer pass's 28–42; the output is gone after a failure.
std::expected<void, FeatureError> renderStage(const VideoExportContext& context,
                                              VideoExportRun& run, const RenderStageJob& stage,
                                              const QStringList& candidates, const StageSpan& span);

} // namespace frambolt
