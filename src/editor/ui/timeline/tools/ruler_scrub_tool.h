#pragma once

// A press on the time ruler moves the playhead to the time under the pointer and keeps it
// there while the pointer moves; playback pauses for the drag and resumes at the release when
// it ran before.

#include "editor/ui/timeline/tools/timeline_tool.h"

namespace frambolt {

class RulerScrubTool : public TimelineTool {
public:
    explicit RulerScrubTool(TimelineToolContext& context) : m_context(context) {}

    void press(const TimelineCanvasHit& hit, const TimelinePointer& pointer) override;
    void move(const TimelinePointer& pointer) override;
    void release(const TimelinePointer& pointer) override;

    bool isScrubbing() const { return m_scrubbing; }

private:
    TimelineToolContext& m_context;
    bool m_scrubbing = false;
};

} // namespace frambolt
