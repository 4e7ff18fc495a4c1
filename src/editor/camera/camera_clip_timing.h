#pragma once

// Where a camera clip sits in its screen segment and which part of the camera recording it
// plays, as the camera pane's start slider and trim bar show and change them.
//
// A start-slider drag and a trim drag commit to the timeline on every move and close as one
// undo step and one save at release: they open and close the timeline drag's edit, so the
// inspector and the timeline give the same result and one step each. A gesture that changes
// nothing records nothing. "Reset" is a step of its own. A failed save shows as the save
// chain's not-saved status.
//
// Timeline times are seconds on the timeline; trim values are seconds of the recording. A clip
// counts at least 0.05 s long; its rate is held to 0.5…8.
//
// Thread contract: main thread only; recording lengths are read through MediaProbe's cache.

#include "editor/model/timeline/timeline_support_types.h"
#include "project/timeline_model.h"

#include <QUuid>

#include <optional>

namespace frambolt {

class EditorReadPort;
class TimelineController;

struct CameraClipStartTimeModel {
    QUuid clipID;
    double segmentStart = 0;
    double segmentEnd = 0; // segment start + its duration, at least 0.05 s on
    double startTime = 0;  // kept inside the segment
    double duration = 0;   // at most the segment's length

    // The latest start that keeps the clip inside its segment.
    double latestStart() const;
    // False when the clip fills its segment.
    bool canMove() const;
    // False when the clip starts at its segment's start.
    bool canReset() const;
    bool operator==(const CameraClipStartTimeModel&) const = default;
};

// None when the timeline has no screen segment.
std::optional<CameraClipStartTimeModel> cameraClipStartTimeModel(const TimelineProject& timeline,
                                                                 const TimelineClip& clip);

struct CameraClipTrimModel {
    QUuid clipID;
    double sourceDuration = 0;
    double trimStart = 0;
    double trimEnd = 0;
    double minimumSpan = 0; // the least recording span a trim keeps
    double playbackRate = 1;

    // The clip's length on the timeline the trim gives (at least 0.05 s).
    double timelineLength() const;
    bool operator==(const CameraClipTrimModel&) const = default;
};

// The least recording a camera clip plays: 0.05 s of timeline at its clamped rate (0.025 s at
// the slowest, 0.4 s at the fastest), never more than the recording.
double cameraClipMinimumSourceSpan(double playbackRate, double sourceDuration);
// None when the recording is 0.05 s or shorter.
std::optional<CameraClipTrimModel> cameraClipTrimModel(const TimelineClip& clip,
                                                       double sourceDuration);

// The handle a press at `pressX` takes: the end handle when it is nearer, else the start
// handle (a tie takes the start).
TrimHandle cameraTrimHandleAt(double pressX, double startHandleX, double endHandleX);
// The range after moving `handle` by `delta` seconds of recording from the range the drag
// began with: a start at least 0 and at most end − minimum span; an end at most the
// recording and at least start + minimum span.
std::pair<double, double> cameraTrimDraggedRange(const CameraClipTrimModel& began,
                                                 TrimHandle handle, double delta);

class CameraClipTiming {
public:
    CameraClipTiming(const EditorReadPort& reads, TimelineController& timeline);

    // The models of the clip of that ID on the first camera track as it is now.
    std::optional<CameraClipStartTimeModel> startTimeModel(const QUuid& clipID) const;
    std::optional<CameraClipTrimModel> trimModel(const QUuid& clipID) const;

    // The start slider: each value moves the clip (its length kept) within its segment; the
    // first value that moves it opens the gesture's undo step, the end saves once.
    void changeStartTime(const QUuid& clipID, double startTime);
    void endStartTimeEdit();
    // Back to the segment's start: one undo step and one save; nothing when it is there.
    void resetStartTime(const QUuid& clipID);

    // A trim drag: begins with the handle and the range as the model has it, each move gives
    // the whole delta since the press (seconds of recording), the end saves once.
    void beginTrimDrag(const QUuid& clipID, TrimHandle handle);
    void moveTrimDrag(double delta);
    void endTrimDrag();
    bool isTrimming() const { return m_trim.has_value(); }

private:
    void openStep();
    void closeStep();

    const EditorReadPort& m_reads;
    TimelineController& m_timeline;
    bool m_stepOpen = false;
    std::optional<CameraClipTrimModel> m_trim; // the range the running trim drag began with
    TrimHandle m_trimHandle = TrimHandle::start;
};

} // namespace frambolt
