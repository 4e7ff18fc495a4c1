#pragma once

// The label of a gradient style as the background preview's style strip shows it; the
// gradient handles' rules are the model's (background_gradient_handles.h) and their edits the
// background look controller's.
//
// Thread contract: main thread only.

#include "editor/model/look/background_gradient_handles.h"

#include <QString>

namespace frambolt {

QString gradientStyleLabel(EditorGradientStyle style); // "Linear", "Radial", "Angular"

} // namespace frambolt
