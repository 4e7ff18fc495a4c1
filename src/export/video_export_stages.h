#pragma once

// The stages a range export is made of, each one attempt with one set of settings: a render
// stage (composed frames, optionally with the mixed sound, into a new movie), and the MP4
// encode stage (the rendered movie and its mixed sound copied or re-encoded into the MP4).
// The ladders that try them in turn live in video_export.cpp.
//
// Thread contract: as video_export.h: blocking, on a worker thread.

#include "export/export_render_loop.h"
#include "export/video_export.h"
#include "media/media_error.h"

#include <QString>

#include <expected>
#include <optional>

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

// Why one attempt failed.
struct StageAttemptFailure {
    enum class Kind { create, videoAppend, audioAppend, finish, read, cancelled } kind;
    MediaError error;
};

// Renders the job's frames through the render loop into a new encoder with `video` (and the
// mixed sound as `audio` when the job asks for it). The output is gone after a failure.
std::expected<void, StageAttemptFailure>
renderStageAttempt(const VideoExportContext& context, VideoExportRun& run,
                   const RenderStageJob& job, const VideoEncoderSettings& video,
                   const std::optional<AudioEncoderSettings>& audio, const QString& preset);

// Re-encodes `moviePath`'s picture (and `audioPath`'s sound, cut to the picture's length) into
// `outputPath` with `video`; the output is gone after a failure.
std::expected<void, StageAttemptFailure>
transcodeStageAttempt(const VideoExportContext& context, VideoExportRun& run, const QString& label,
                      const QString& moviePath, const std::optional<QString>& audioPath,
                      const QString& outputPath, ContainerFormat container,
                      const VideoEncoderSettings& video, const QString& preset);

// A media error as an export failure's detail.
FeatureError mediaFeatureError(const MediaError& error);

} // namespace frambolt
