#pragma once

// The timeline of one editor window, divided by concern: the clip edits (splits, trims, drags,
// reorder), deleting, the bar as it shows (rows, zoom, scrolling), the lane toggles, the zoom
// cues of the screen layers, the lane recordings placed on it and the waveforms it draws.
//
// The observed timeline, selection and chrome (zoom, scroll offset, viewport width) live in
// the editor's state and are written only through the commit port; the waveform loads, the
// deletion hooks and the recording toast are the parts'. Each command runs in a change scope,
// records its undo step and its save, and announces the change.
//
// Thread contract: main thread only.

#include "editor/editor_change_observers.h"
#include "editor/editor_commit_port.h"
#include "editor/editor_state_writer.h"
#include "editor/timeline/timeline_deletion_controller.h"
#include "editor/timeline/timeline_edit_controller.h"
#include "editor/timeline/timeline_lane_toggles.h"
#include "editor/timeline/timeline_recordings_controller.h"
#include "editor/timeline/timeline_view_controller.h"
#include "editor/timeline/timeline_waveform_loader.h"
#include "editor/timeline/timeline_zoom_cue_controller.h"

#include <functional>

namespace frambolt {

class TimelineController {
public:
    // `captureSources`: the application's microphone and camera choices the lane controls
    // show; unset: none.
    TimelineController(EditorCommitPort& editor, EditorStateWriter<TimelineViewportState> viewport,
                       std::function<EditorCaptureSourceChoice()> captureSources);

    // Holds back the change notice of the commands run while it lives until it ends, so that
    // a gesture that begins with a command and then sets its own state (the drag a timeline
    // tool starts) goes out as one notice with both.
    [[nodiscard]] EditorChangeScope holdChangeNotice() { return EditorChangeScope(m_editor); }

    // Splits, trims, the drags' edit commands, the camera track, screen layer reorder.
    TimelineEditController& edits() { return m_edits; }
    const TimelineEditController& edits() const { return m_edits; }
    // The delete command and its hooks.
    TimelineDeletionController& deletion() { return m_deletion; }
    // The bar's length, rows, lane controls, zoom and scrolling.
    TimelineViewController& view() { return m_view; }
    const TimelineViewController& view() const { return m_view; }
    // Hiding and muting whole rows.
    TimelineLaneToggles& lanes() { return m_lanes; }
    // The zoom keyframe markers of the screen layers.
    TimelineZoomCueController& zoomCues() { return m_zoomCues; }
    const TimelineZoomCueController& zoomCues() const { return m_zoomCues; }
    // Lane recordings placed on the timeline.
    TimelineRecordingsController& recordings() { return m_recordings; }
    // The waveforms the timeline draws.
    TimelineWaveformLoader& waveforms() { return m_waveforms; }
    const TimelineWaveformLoader& waveforms() const { return m_waveforms; }

private:
    EditorCommitPort& m_editor;
    TimelineEditController m_edits;
    TimelineDeletionController m_deletion;
    TimelineZoomCueController m_zoomCues;
    TimelineViewController m_view; // after m_zoomCues, which it reads
    TimelineLaneToggles m_lanes;
    TimelineRecordingsController m_recordings;
    TimelineWaveformLoader m_waveforms;
};

} // namespace frambolt
