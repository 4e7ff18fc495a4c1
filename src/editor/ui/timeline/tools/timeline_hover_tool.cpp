/*
 * Keeps the hover state of the timeline bar and reports when it changes. `hoverAt` splits one
 * canvas hit into four separate values, each stored through its setter and the shared `set`, while
 * the control cell goes through its own hover group. Each changed value is reported by itself, so
 * one pointer move can call `m_changed` more than once.
 */
#include "editor/ui/timeline/tools/timeline_hover_tool.h"

#include "editor/workspace/workspace_controller.h"
#include "core/main_thread_check.h"

namespace frambolt {

TimelineHoverTool::TimelineHoverTool(const WorkspaceController& workspace,
                                     std::function<void()> changed)
    : m_workspace(workspace), m_changed(std::move(changed))
{
}

template <typename T>
void TimelineHoverTool::set(std::optional<T>& slot, const std::optional<T>& value)
{
    // Clearing goes through here too, so during a resize the old hover stays in place until a
    // later call. The comparison keeps a pointer resting on the same thing from causing repeated
    // notices.
    if (m_workspace.state().isResizingTimelineBar || slot == value)
        return;
    slot = value;
    if (m_changed)
        m_changed();
}

void TimelineHoverTool::setHoveredClip(const std::optional<QString>& itemID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    set(m_clipID, itemID);
}

void TimelineHoverTool::setHoveredTrimHandle(const std::optional<TimelineTrimHandleID>& handle)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    set(m_trimHandle, handle);
}

void TimelineHoverTool::setHoveredScreenLayerClip(const std::optional<QUuid>& clipID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    set(m_screenLayerClipID, clipID);
}

void TimelineHoverTool::setHoveredZoomCueMarker(const std::optional<QUuid>& keyframeID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    set(m_zoomCueMarkerID, keyframeID);
}

void TimelineHoverTool::hoverAt(
    const std::optional<TimelineCanvasHit>& hit,
    const std::function<std::optional<EditorTimelineClipItem>(int, double)>& rowItemAt,
    double trackX)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    std::optional<TimelineTrimHandleID> handle;
    // The handle's ID needs both the item and the edge, so a hit that lacks either counts as no
    // handle.
    if (hit && hit->kind == TimelineHitKind::trimHandle && hit->item && hit->trimHandle)
        handle = TimelineTrimHandleID{hit->item->id, *hit->trimHandle};
    setHoveredTrimHandle(handle);
    // Over a trim handle neither branch runs and the hovered clip stays as it was, so moving from
    // an item onto its handle does not drop the item's hover.
    if (hit && hit->kind == TimelineHitKind::rowGesture) {
        const auto item = rowItemAt(hit->rowIndex, trackX);
        setHoveredClip(item ? std::optional(item->id) : std::nullopt);
    } else if (!handle) {
        setHoveredClip(std::nullopt);
    }
    std::optional<QUuid> screenLayer;
    if (hit && hit->kind == TimelineHitKind::screenLayer && hit->item)
        screenLayer = hit->item->sourceClipID;
    setHoveredScreenLayerClip(screenLayer);
    // Checked apart from the kind of the hit, so a marker and the screen layer beneath it can be
    // hovered together.
    std::optional<QUuid> marker;
    if (hit && hit->zoomCue)
        marker = hit->zoomCue->keyframeID;
    setHoveredZoomCueMarker(marker);
}

void TimelineHoverTool::enterControl(const QString& controlID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The order of the conditions matters: during a resize the group is not touched at all, and
    // otherwise the result of `enter` decides whether a notice is sent.
    if (!m_workspace.state().isResizingTimelineBar && m_controls.enter(controlID) && m_changed)
        m_changed();
}

void TimelineHoverTool::leaveControl(const QString& controlID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_workspace.state().isResizingTimelineBar && m_controls.leave(controlID) && m_changed)
        m_changed();
}

// Resets the canvas values only. The hovered control is left alone, as it changes through
// `enterControl` and `leaveControl`.
void TimelineHoverTool::clear()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    setHoveredClip(std::nullopt);
    setHoveredScreenLayerClip(std::nullopt);
    setHoveredTrimHandle(std::nullopt);
    setHoveredZoomCueMarker(std::nullopt);
}

} // namespace frambolt
