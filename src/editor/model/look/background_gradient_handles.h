#pragma once

// The gradient handles of the background preview over the editor's background choices: the
// geometry as the handles see it, a step of a handle drag and the colour of the selected
// handle.

#include "editor/model/look/segment_look_state.h"
#include "render/backgrounds/stage_background.h"

#include <QPointF>
#include <QSizeF>

#include <optional>

namespace frambolt {

GradientRenderControls gradientControls(const BackgroundPresetState& presets);
void setGradientControls(BackgroundPresetState& presets, const GradientRenderControls& controls);

// One step of a drag on the preview of `size`: the first step picks the handle nearest to
// `location` (the start handle on a tie) and later steps keep it; the handle becomes the
// selected one and moves to `location`.
void moveGradientHandle(BackgroundPresetState& presets, QPointF location, QSizeF size);

// The colour the selected handle shows: the primary colour for a start handle, the secondary
// for an end handle; none without a selected handle.
std::optional<RGBAColorData> selectedGradientHandleColour(const BackgroundPresetState& presets);

} // namespace frambolt
