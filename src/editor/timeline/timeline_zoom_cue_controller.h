#pragma once

// The zoom cues of the screen layers on the timeline: the markers of a layer's zoom
// keyframes, their hit regions, their selection and the edit commands of a marker's drag (the
// drag itself is the timeline's zoom cue tool).
//
// Thread contract: main thread only.

#include "editor/editor_commit_port.h"
#include "editor/timeline/timeline_links.h"
#include "editor/timeline/timeline_view_rows.h"
#include "editor/timeline/timeline_zoom_cues.h"

#include <optional>
#include <vector>

namespace frambolt {

class TimelineZoomCueController : public ZoomCuePresence {
public:
    explicit TimelineZoomCueController(EditorCommitPort& editor) : m_editor(editor) {}

    // The markers of a screen clip (its keyframes as the editor shows them), none without.
    std::optional<TimelineZoomCue> timelineZoomCue(const TimelineClip& clip) const;
    // Whether any screen segment shows a zoom cue.
    bool anyScreenSegmentHasZoomCue() const override;
    bool timelineScreenRowContainsZoomCues(const std::vector<EditorTimelineClipItem>& items) const;
    std::vector<TimelineZoomCueHitRegion>
    timelineZoomCueHitRegions(const std::vector<EditorTimelineClipItem>& items, double trackWidth,
                              double timelineDuration, double clipHeight) const;
    // A click on a marker: the layer selected (and made the look's owner), the keyframe
    // selected, the inspector on its "Zoom" tab; with `shouldSeek` the playhead on the marker.
    void selectZoomCueMarker(const QUuid& screenClipID, const QUuid& keyframeID,
                             double timelineTime, bool shouldSeek);
    // A marker carried along its layer: the begin selects the keyframe (as a click does, the
    // playhead left in place) and pushes one timeline undo step holding the keyframes as they
    // are; each step sets the keyframe's time (seconds on the layer's zoom reference) with no
    // undo step and no save; the end makes the look as it stands the committed one and saves
    // once.
    void beginZoomKeyframeDragEdit(const QUuid& screenClipID, const QUuid& keyframeID,
                                   double timelineTime);
    void moveZoomKeyframeDuringDrag(const QUuid& keyframeID, double time);
    void endZoomKeyframeDragEdit();

private:
    TimelineEditingContext& context() const { return m_editor.timelineContext(); }

    EditorCommitPort& m_editor;
};

} // namespace frambolt
