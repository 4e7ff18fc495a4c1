#pragma once

// The final stage of a format that renders through an intermediate movie: the rendered movie's
// picture and an optional mixed sound file joined into the output in the job's container. A
// stream copy (the mux, "Passthrough") is tried where a candidate offers it, then each encoding
// profile re-encodes the picture at the job's size and frame rate, with the sound cut to the
// picture's length.
//
// Thread contract: blocking (decode, encode, disk); on the export's worker thread.

#include "core/feature_error.h"
#include "export/pipeline/export_stage_support.h"
#include "export/pipeline/video_export_context.h"
#include "export/pipeline/video_export_run.h"

#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

namespace frambolt {

// The candidates of a final stage labelled "Stage 2" (or a segment's "Segment N Stage 2").
QStringList transcodeStageCandidates(const VideoExportContext& context);

// Writes `outputPath` from `moviePath` (and `audioPath`) with the first candidate that works.
// Errors (ExportErrorCode): noCompatiblePresets when no candidate is usable, cancelled when
// the run is cancelled, else the last candidate's error; the output is gone after a failure.
std::expected<void, FeatureError>
transcodeStage(const VideoExportContext& context, VideoExportRun& run, const QString& label,
               const QString& moviePath, const std::optional<QString>& audioPath,
               const QString& outputPath, const StageSpan& span, const QStringList& candidates);

} // namespace frambolt
