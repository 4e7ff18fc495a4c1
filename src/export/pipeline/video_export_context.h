#pragma once

// What every stage of one video export reads: the job (format profile, frame rate, size,
// qualities), the planning snapshot made for it, the composition built from that, the picture
// services, the encoder profiles to start from and the hooks tests replace. Made once by
// exportVideo; the stages only read it.
//
// Thread contract: read-only once made; blocking stages read it on the export's worker thread.

#include "export/planning/export_composition.h"
#include "export/planning/export_instruction_planner.h"
#include "export/planning/export_planning.h"
#include "export/formats/video_export_job.h"
#include "media/encoder.h"
#include "media/records/media_error.h"
#include "render/compositor/frame_source.h"

#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

// Where a run gets its encoders, frame sources and worker count; tests put failing encoders
// here. `preset` names the profile, or "ReaderWriter" for the fallback pass.
struct VideoExportHooks {
    std::function<std::expected<std::unique_ptr<Encoder>, MediaError>(
        const EncoderSettings& settings, const QString& stageLabel, const QString& preset)>
        createEncoder;
    std::function<std::shared_ptr<FrameSource>()> makeFrameSource;
    // The stream copy of a final stage (movie, optional sound, output, container); tests make
    // it fail. Empty: `remuxStreams`.
    std::function<std::expected<void, MediaError>(const QString&, const std::optional<QString>&,
                                                  const QString&, ContainerFormat)>
        copyStreams;
    int workers = 0; // 0: cores − 1, at least 1
    // Off: every frame is drawn in pixels, also where it could be drawn in the encoder's
    // planes (ExportRenderInput::planarFrames); tests compare the two.
    bool planarFrames = true;
};

struct VideoExportContext {
    VideoExportJob job;
    // Follows the job: its rate, sound switch and stage size are the job's.
    ExportPlanningSnapshot planning;
    ExportComposition composition;
    ExportPictureServices pictures;
    QStringList basePresets; // the job's basePresets()
    VideoExportHooks hooks;
};

// The planning snapshot of `job`: `planning` with the job's frame rate, sound switch and stage
// size, drawn for an export.
ExportPlanningSnapshot planningForJob(ExportPlanningSnapshot planning, const VideoExportJob& job);

} // namespace frambolt
