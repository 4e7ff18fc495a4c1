#pragma once

// The gradient editing of the background preview over the editor's background choices: the
// geometry as the handles see it, a step of a handle drag and the colour of the selected
// handle. The edits run inside a look commit (one undo step per drag, which the card brackets
// as a gesture).
//
// Thread contract: main thread only.

#include "editor/model/editor_view_state.h"
#include "render/backgrounds/stage_background.h"

#include <QColor>
#include <QString>

#include <optional>

namespace frambolt {

class FramboltEditorView;

QString gradientStyleLabel(EditorGradientStyle style); // "Linear", "Radial", "Angular"

GradientRenderControls gradientControls(const BackgroundPresetState& presets);
void setGradientControls(BackgroundPresetState& presets, const GradientRenderControls& controls);

// One step of a drag on the preview of `size`: the first step picks the handle nearest to
// `location` (the start handle on a tie) and later steps keep it; the handle becomes the
// selected one and moves to `location`.
void moveGradientHandle(BackgroundPresetState& presets, QPointF location, QSizeF size);

// The colour the selected handle shows: the primary colour for a start handle, the secondary
// for an end handle; none without a selected handle.
std::optional<RGBAColorData> selectedGradientHandleColour(const BackgroundPresetState& presets);
// Writes that colour (alpha included) as one look edit; nothing without a selected handle.
void setSelectedGradientHandleColour(FramboltEditorView& editor, const QColor& colour);

} // namespace frambolt
