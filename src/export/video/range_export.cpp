#include "export/video/range_export.h"

#include <optional>

namespace frambolt {

std::expected<void, FeatureError> exportRange(const VideoExportContext& context,
                                              VideoExportRun& run,
                                              const RangeExportRequest& request)
{
    // 1. Plan: the range's instructions and everything the stages below read.
    auto plan = PlanStage(context, run).run(request);
    if (!plan)
        return std::unexpected(plan.error());
    // 2. Frames: the render loop over the source files, set up once for every encoder profile.
    std::optional<FramesStage> frames(std::in_place, context, run, *plan);
    // The mux stage's sound is mixed meanwhile, from here on.
    MuxStage mux(context, run, *plan);
    // 3. Encode: the frames into the plan's movie.
    if (auto encoded = EncodeStage(context, run, *plan).run(*frames); !encoded)
        return encoded;
    frames.reset();
    plan->instructions.reset(); // drawn: their memory goes before the mux
    if (!plan->throughIntermediate)
        return {};
    // 4. Mux: the movie and the mixed sound into the output's container.
    return mux.run();
}

} // namespace frambolt
