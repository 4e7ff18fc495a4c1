#pragma once

// What the pointer rests on in the timeline bar: over the track canvas while no button is held
// the item of a row, an end trim handle, a screen layer and a zoom cue marker; in the control
// cell one of its controls. The rows draw the hovered item and its trim handle, the zoom cues
// the hovered marker, the control cell its hovered button. Nothing changes while the timeline
// bar is being resized.
//
// Thread contract: main thread only.

#include "editor/model/workspace/hover_group.h"
#include "editor/ui/timeline/tools/timeline_tool.h"

#include <QUuid>

#include <functional>
#include <optional>

namespace frambolt {

class WorkspaceController;

class TimelineHoverTool {
public:
    TimelineHoverTool(const WorkspaceController& workspace, std::function<void()> changed);

    // The pointer at track x over what the canvas found there (none: over nothing).
    void hoverAt(const std::optional<TimelineCanvasHit>& hit,
                 const std::function<std::optional<EditorTimelineClipItem>(int, double)>& rowItemAt,
                 double trackX);
    // The pointer left the canvas.
    void clear();
    // The pointer entered or left a control of the control cell.
    void enterControl(const QString& controlID);
    void leaveControl(const QString& controlID);
    const HoverGroup& controlHover() const { return m_controls; }

    const std::optional<QString>& hoveredClipID() const { return m_clipID; }
    const std::optional<TimelineTrimHandleID>& hoveredTrimHandle() const { return m_trimHandle; }
    const std::optional<QUuid>& hoveredScreenLayerClipID() const { return m_screenLayerClipID; }
    const std::optional<QUuid>& hoveredZoomCueMarkerID() const { return m_zoomCueMarkerID; }

    // Each setter reports a change to the bar; none while the bar is being resized.
    void setHoveredClip(const std::optional<QString>& itemID);
    void setHoveredTrimHandle(const std::optional<TimelineTrimHandleID>& handle);
    void setHoveredScreenLayerClip(const std::optional<QUuid>& clipID);
    void setHoveredZoomCueMarker(const std::optional<QUuid>& keyframeID);

private:
    template <typename T>
    void set(std::optional<T>& slot, const std::optional<T>& value);

    const WorkspaceController& m_workspace;
    std::function<void()> m_changed;
    std::optional<QString> m_clipID;
    std::optional<TimelineTrimHandleID> m_trimHandle;
    std::optional<QUuid> m_screenLayerClipID;
    std::optional<QUuid> m_zoomCueMarkerID;
    HoverGroup m_controls;
};

} // namespace frambolt
