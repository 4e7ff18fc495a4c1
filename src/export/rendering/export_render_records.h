#pragma once

// What the export's render loop is given and gives back: its input (the project's snapshot,
// the annotation plan, the encoder's settings…), each rendered frame, the sink frames go to,
// a failure and the run's counters. Shared by the loop and the workers' frame drawer.

#include "core/feature_error.h"
#include "export/formats/export_frame_rate.h"
#include "export/planning/export_instruction_planner.h"
#include "export/pipeline/video_export_run.h"
#include "media/encoder.h"
#include "render/backgrounds/background_pictures.h"
#include "render/compositor/frame_plan.h"
#include "render/compositor/frame_renderer.h"
#include "render/compositor/frame_source.h"

#include <QImage>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

namespace frambolt {

struct ExportRenderInput {
    FrameProjectSnapshot snapshot;                             // the stage size is the render size
    std::shared_ptr<const ExportInstructionPlan> instructions; // none: no annotations
    // Draws the annotations of a scene transition's incoming scene; none: it shows none.
    std::shared_ptr<const ExportAnnotationPictureSource> incomingAnnotations;
    std::shared_ptr<BackgroundPictures> pictures;
    std::shared_ptr<FrameSource> source; // read by the decode thread only; none: the files
    ExportFrameRate rate;   // frame i of the range shows composition time rate.frameTime(first + i)
    int64_t firstFrame = 0; // frame number (at `rate`) of the range's start
    int64_t frameCount = 0;
    int workers = 0; // 0: defaultExportWorkerCount()
    // Set: the workers convert every frame for an encoder opened with these settings.
    std::optional<VideoEncoderSettings> encoderPictures;
    // With encoderPictures (and the files as the source): a frame whose window fills the stage
    // with a video decoded in the encoder's colours is drawn straight into the encoder's
    // planes, skipping the pixels between (FrameRenderer::composePlanar). Off: every frame is
    // drawn in pixels and converted.
    bool planarFrames = true;
};

// A drawn frame: its picture converted for the encoder when the input asked for that (the
// image is then dropped), else, or when converting failed, the image.
struct ExportRenderedFrame {
    QImage image;
    EncoderPicture picture;
};

// Where the render loop hands the drawn frames, in frame order.
class ExportFrameSink {
public:
    virtual ~ExportFrameSink() = default;
    // Frame `index` (from the range's start); an error ends the loop.
    virtual std::expected<void, FeatureError> take(const ExportRenderedFrame& frame,
                                                   int64_t index) = 0;
};

struct ExportRenderFailure {
    bool cancelled = false;
    FeatureError error; // the sink's error when not cancelled
};

struct ExportRenderStats {
    int workers = 0;
    int maxInFlight = 0;
    int peakInFlight = 0;
    int64_t frames = 0;
    int64_t planarFrames = 0; // of them, drawn straight into the encoder's planes
};

} // namespace frambolt
