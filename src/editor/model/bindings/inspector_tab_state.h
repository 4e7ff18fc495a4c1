#pragma once

// The inspector's tabs. A group of EditorViewState; written only
// through the commands of the controller that owns it.
//
// Thread contract: main thread only.

#include "render/editor_options.h"

namespace frambolt {

// The inspector tabs of a selected camera clip and annotation (the screen tab is a stored
// setting).
struct InspectorTabState {
    CameraLayerInspectorTab selectedCameraInspectorTab = CameraLayerInspectorTab::layout;
    AnnotationInspectorTab selectedAnnotationInspectorTab = AnnotationInspectorTab::style;
};

} // namespace frambolt
