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

#include "export/pipeline/video_export_run.h"
#include "export/rendering/export_render_records.h"

#include <expected>
#include <stop_token>

namespace frambolt {

int defaultExportWorkerCount();

std::expected<ExportRenderStats, ExportRenderFailure>
runExportRenderLoop(const ExportRenderInput& input, VideoExportRun& run, ExportFrameSink& sink,
                    std::stop_token stop = {});

} // namespace frambolt
