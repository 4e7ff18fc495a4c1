#pragma once

// The export's render loop: one decode thread plans each frame and fetches its source pictures
// in time order (fetchFrame); N render workers (one fewer than the processors this process may run
// on, at least 1), each with its own FrameRenderer, compose the frames, scene transition included,
// and blend a transition's two scenes; a reorder buffer hands them in frame order to the encoder,
// which runs on the calling thread. At most 2N + 2 frames are in flight at once. Given the
// encoder's video settings, the workers also convert each frame to the encoder's picture layout, so
// the one encoding thread only encodes. While the decode thread opens the source files, the first
// worker draws the first frame's static stage background into the pictures' shared cache. The
// workers run in idle time (runCurrentThreadInIdleTime): the encoder's threads come first.
//
// Thread contract: runExportRenderLoop blocks the calling thread (never the GUI thread) until
// every frame was handed to the sink, the sink failed, or the run was cancelled. The sink is
// called on the calling thread only.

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
#include <functional>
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

// Frame `index` (from the range's start) in frame order.
using ExportFrameSink =
    std::function<std::expected<void, FeatureError>(const ExportRenderedFrame&, int64_t)>;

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

int defaultExportWorkerCount();

std::expected<ExportRenderStats, ExportRenderFailure>
runExportRenderLoop(const ExportRenderInput& input, VideoExportRun& run,
                    const ExportFrameSink& sink, std::stop_token stop = {});

} // namespace frambolt
