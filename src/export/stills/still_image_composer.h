#pragma once

// Stills composed one after another through one frame renderer: what stays the same between
// them (the static background of a look and stage size, the window's and camera's shadows and
// shapes) is made for the first and reused while it still fits, as the preview and export
// keep it between frames, and a still its receiver has let go is drawn over by a later one.
// Each still is drawn exactly as composeStillImage draws it.
//
// Thread contract: one caller at a time, on any thread (a cover's worker jobs run one after
// another); the frame sources and background pictures handed in may be shared.

#include "core/feature_error.h"
#include "render/backgrounds/background_pictures.h"
#include "render/compositor/frame_renderer.h"
#include "render/compositor/frame_source.h"
#include "render/text/frame_annotations.h"

#include <QImage>

#include <expected>
#include <memory>

namespace frambolt {

class StillImageComposer {
public:
    explicit StillImageComposer(std::shared_ptr<BackgroundPictures> pictures);

    // The composed picture of `time` at the snapshot's stage size, its source pictures read
    // from `source` (see composeStillImage for the errors). Blocks: call it on a worker.
    std::expected<QImage, FeatureError> compose(FrameProjectSnapshot snapshot, double time,
                                                FrameSource& source,
                                                FrameAnnotationServices annotations = {});

private:
    FrameRenderer m_renderer;
};

} // namespace frambolt
