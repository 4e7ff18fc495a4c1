/*
 * Turns pointer events on the ruler into a timeline scrub of the preview, with `m_scrubbing`
 * limiting moves and the end call to a scrub that has begun.
 */
#include "editor/ui/timeline/tools/ruler_scrub_tool.h"

#include "editor/ui/timeline/tools/timeline_bar_frame.h"
#include "editor/preview/preview_controller.h"

namespace frambolt {

void RulerScrubTool::press(const TimelineCanvasHit&, const TimelinePointer& pointer)
{
    m_scrubbing = true;
    m_context.preview.beginTimelineScrub();
    // `timeAt` holds x to the track: on a 600-point track of 10 s, 300 gives 5 s and 700 gives 10
    // s.
    m_context.preview.scrubTimeline(m_context.frame.timeAt(pointer.location.x()));
}

void RulerScrubTool::move(const TimelinePointer& pointer)
{
    if (m_scrubbing)
        m_context.preview.scrubTimeline(m_context.frame.timeAt(pointer.location.x()));
}

void RulerScrubTool::release(const TimelinePointer&)
{
    if (!m_scrubbing)
        return;
    m_scrubbing = false;
    m_context.preview.endTimelineScrub();
}

} // namespace frambolt
