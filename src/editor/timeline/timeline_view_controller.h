#pragma once

// The timeline bar as it shows: its length, rows and lane controls, the zoom and the shared
// horizontal scroll offset.
//
// The zoom, the scroll offset and the viewport width live in the editor's state (chrome) and
// are written only through the commit port; no command here records an undo step or a save.
//
// Thread contract: main thread only.

#include "editor/editor_change_observers.h"
#include "editor/editor_commit_port.h"
#include "editor/editor_state_writer.h"
#include "editor/timeline/timeline_lane_controls.h"
#include "editor/timeline/timeline_links.h"
#include "editor/timeline/timeline_view_rows.h"

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

class TimelineViewController : public TimelineViewport {
public:
    // `captureSources`: the application's microphone and camera choices the lane controls
    // show; unset: none. `zoomCues` gives the rows their zoom cue markers.
    TimelineViewController(EditorCommitPort& editor,
                           EditorStateWriter<TimelineViewportState> viewport,
                           const ZoomCuePresence& zoomCues,
                           std::function<EditorCaptureSourceChoice()> captureSources);

    // The timeline's length in seconds (at least 0.1).
    double timelineDuration() const override;
    // The rows of the timeline bar; with a window only the annotation items inside it and
    // those the interaction keeps (unset: the editor's own, timelineItemInteraction).
    std::vector<EditorTimelineTrackRow>
    timelineRows(const std::optional<TimelineClipRenderWindow>& annotationRenderWindow = {},
                 const std::optional<TimelineItemInteraction>& interaction = {}) const;
    TimelineRowCountSummary timelineRowCountSummary() const;
    // The selection and zoom cues the timeline's items follow; the timeline bar adds its
    // pointer's hover and the item its running drag carries.
    TimelineItemInteraction timelineItemInteraction() const;
    TimelineLaneControls timelineLaneControls(const EditorTimelineTrackRow& row) const;
    // The stored zoom as it is used, and the track width it gives the measured viewport.
    double timelineEffectiveZoomPercent() const;
    double zoomedTimelineTrackWidth() const;
    // A new zoom, with the scroll position centred on the playhead.
    void setTimelineZoomPercent(double zoomPercent) override;
    // The shared horizontal scroll offset; changes of 0.5 pt or less are ignored.
    void setTimelineHorizontalScrollOffset(double offset);
    // A newly measured track viewport width (more than 0.5 pt away): the offset is re-clamped.
    void updateTimelineTrackViewportWidth(double width);
    // Scrolls the timeline so the segment's start shows, when it lies outside the view.
    void scrollTimelineToScreenClip(const QUuid& id) override;
    // Selects a timeline item (nothing when absent), moving the playhead to its start where
    // asked and the look's owner with it.
    void selectTimelineClip(const std::optional<EditorTimelineSelectionTarget>& target,
                            bool seekToClipStart);

private:
    TimelineEditingContext& context() const { return m_editor.timelineContext(); }
    EditorCaptureSourceChoice captureSourceChoice() const;

    EditorCommitPort& m_editor;
    EditorStateWriter<TimelineViewportState> m_timelineViewport;
    const ZoomCuePresence& m_zoomCues;
    std::function<EditorCaptureSourceChoice()> m_captureSources;
};

// The width of the timeline's track at a zoom (100 % fits the viewport).
double timelineZoomedTrackWidth(double viewportWidth, double zoomPercent);

} // namespace frambolt
