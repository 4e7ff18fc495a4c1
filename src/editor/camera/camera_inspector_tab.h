#pragma once

// The camera pane's tabs: "Layout" always, "Audio" only for a clip whose recording has sound.
// The chosen tab is view state shared by every camera clip (reset to Layout by the editor's
// observers when a newly selected clip has no sound); choosing it records no undo step and
// saves nothing.
//
// Thread contract: main thread only; the sound question is answered from MediaProbe's cache.

#include "project/timeline_model.h"
#include "editor/bindings/camera_inspector_tab_selection.h"
#include "render/editor_options.h"

#include <QString>

#include <vector>

namespace frambolt {

std::vector<CameraLayerInspectorTab> cameraInspectorTabs(bool clipHasSound);
// Whether the clip's recording carries sound.
bool cameraClipHasSound(const TimelineClip& clip);
QString cameraInspectorTabTitle(CameraLayerInspectorTab tab);

} // namespace frambolt
