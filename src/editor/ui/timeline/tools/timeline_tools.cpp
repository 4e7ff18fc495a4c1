/*
 * Routes a canvas gesture to one tool, chosen at the press and kept in m_active until the release.
 * Translations are measured here from the stored press point, so the tools get them ready made.
 * The tools share one context by reference, and interaction() gathers what they report for the
 * rows.
 */
#include "editor/ui/timeline/tools/timeline_tools.h"

#include "core/main_thread_check.h"

namespace frambolt {

// `changed` is copied into m_hover before it is moved into m_context. This rests on m_hover being
// declared first in the class.
TimelineTools::TimelineTools(
    const EditorReadPort& reads, TimelineController& timeline, const WorkspaceController& workspace,
    PreviewController& preview, const TimelineBarFrame& frame,
    std::function<std::optional<EditorTimelineClipItem>(int, double)> rowItemAt,
    std::function<void()> changed)
    : m_hover(workspace, changed),
      m_context{reads, timeline, preview, frame, m_hover, std::move(rowItemAt), std::move(changed)}
{
}

TimelineTool& TimelineTools::toolFor(const TimelineCanvasHit& hit, QPointF location)
{
    switch (hit.kind) {
    case TimelineHitKind::trimHandle: return m_edgeTrim;
    case TimelineHitKind::zoomCueMarker: return m_zoomCue;
    case TimelineHitKind::screenLayer: return m_layerReorder;
    case TimelineHitKind::rowGesture: break;
    }
    // Asks the row again at the press position; an item without a selection target counts as a
    // plain row click.
    const auto item = m_context.rowItemAt(hit.rowIndex, location.x());
    if (item && item->selectionTarget) {
        if (std::holds_alternative<selection::Annotation>(*item->selectionTarget))
            return m_annotationStartDrag;
        if (std::holds_alternative<selection::Camera>(*item->selectionTarget))
            return m_cameraStartDrag;
    }
    return m_rowClick;
}

void TimelineTools::press(const TimelineCanvasHit& hit, QPointF location)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_pressLocation = location;
    m_active = &toolFor(hit, location);
    m_active->press(hit, {location, QPointF()});
}

void TimelineTools::move(QPointF location)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_active)
        m_active->move({location, location - m_pressLocation});
}

void TimelineTools::release(QPointF location)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Cleared before the tool runs, so isPressed() is already false during its release. A release
    // with no press does nothing.
    TimelineTool* tool = std::exchange(m_active, nullptr);
    if (tool)
        tool->release({location, location - m_pressLocation});
}

TimelineItemInteraction TimelineTools::interaction(TimelineItemInteraction editorInteraction) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    editorInteraction.hoveredClipID = m_hover.hoveredClipID();
    for (const TimelineTool* tool : std::initializer_list<const TimelineTool*>{
             &m_edgeTrim, &m_annotationStartDrag, &m_cameraStartDrag, &m_layerReorder})
        tool->addInteraction(editorInteraction);
    return editorInteraction;
}

} // namespace frambolt
