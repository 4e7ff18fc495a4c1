#pragma once

#include "project/zel_editor_state.h"
#include "project/zel_zoom_keyframe.h"

namespace frambolt {

// The look's single-zoom fields taken from the last keyframe of a clip's keyframes (times on
// a reference of `duration` seconds).
void applyZoomKeyframeFields(ZelEditorState& state, const ZelZoomKeyframe& last, double duration);

} // namespace frambolt
