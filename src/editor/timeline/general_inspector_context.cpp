/*
 * Picks the screen clip and the camera clip to work on by falling back from the selection to the
 * playhead, and for the camera on to the clips of the segment. The camera choice builds on the
 * screen choice, and both return copies, since the clip lists they search are local.
 */
#include "editor/timeline/general_inspector_context.h"

#include "editor/model/timeline/editor_timeline.h"
#include "project/timeline_queries.h"
#include "render/compositor/frame_plan.h"

#include <algorithm>

namespace frambolt {

namespace {

constexpr double kContextPlayheadTolerance = 1.0 / 240;

} // namespace

std::optional<TimelineClip> generalInspectorContextScreenClip(TimelineEditingContext& context)
{
    if (std::optional<TimelineClip> selected = context.selectedScreenClip())
        return selected;
    const std::vector<TimelineClip> screens = editorScreenClips(context.timeline());
    if (const TimelineClip* atPlayhead =
            timelineClipAt(context.state().playbackTime, screens, kContextPlayheadTolerance))
        return *atPlayhead;
    return std::nullopt;
}

std::optional<TimelineClip> generalInspectorContextCameraClip(TimelineEditingContext& context)
{
    const std::vector<TimelineClip> cameras = editorCameraClips(context.timeline());
    // A selected ID that no listed camera clip has falls through to the playhead.
    if (const auto& selected = context.state().selection.selectedCameraClipID) {
        const auto it = std::ranges::find(cameras, *selected, &TimelineClip::id);
        if (it != cameras.end())
            return *it;
    }
    const std::optional<TimelineClip> segment = generalInspectorContextScreenClip(context);
    const std::vector<TimelineClip> screens = editorScreenClips(context.timeline());
    // Points into `segment`, which must stay alive for the rest of the search.
    const TimelineClip* owner = segment ? &*segment : nullptr;
    if (const auto shown = cameraClipAt(context.state().playbackTime, owner, cameras, screens))
        return shown;
    for (const TimelineClip& camera : cameras) {
        // With a segment in context, a camera clip without an owner is passed over.
        const TimelineClip* cameraOwner = screenSegment(camera, screens);
        if (!owner || (cameraOwner && cameraOwner->id == owner->id))
            return camera;
    }
    return std::nullopt;
}

} // namespace frambolt
