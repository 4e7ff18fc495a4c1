/*
 * Picks the camera pane's tabs from whether a clip has sound, which it reads from the clip's
 * source media, and names each tab.
 */
#include "editor/camera/camera_inspector_tab.h"

#include "editor/model/clips/clip_media_presence.h"
#include "editor/model/editor_view_state.h"

namespace frambolt {

std::vector<CameraLayerInspectorTab> cameraInspectorTabs(bool clipHasSound)
{
    if (clipHasSound)
        return {CameraLayerInspectorTab::layout, CameraLayerInspectorTab::audio};
    return {CameraLayerInspectorTab::layout};
}

bool cameraClipHasSound(const TimelineClip& clip)
{
    return mediaHasAudioTrack(clip.sourceURL);
}

QString cameraInspectorTabTitle(CameraLayerInspectorTab tab)
{
    // The title is the enum's raw value, so changing that value changes the title.
    return rawValue(tab); // "Layout", "Audio"
}

} // namespace frambolt
