#pragma once

// The camera pane's "Start time" and "Trim" rows for one camera clip.
//
// "Start time" places the clip inside its screen segment with its length kept: a slider over
// the segment's start … the latest start that keeps the clip inside, and "Reset" back to the
// segment's start; the slider is off when the clip fills its segment, "Reset" when it starts
// there. Without a segment the row says so.
// "Trim" chooses the part of the camera recording the clip plays: the two-handle bar over the
// whole recording, the clip's resulting length on the timeline in its header. A recording too
// short to trim (or of unknown length) says so instead.
//
// Both rows read CameraClipTiming's models afresh on every refresh and write through its
// commands: a drag is one undo step and one save at its release; a key step or "Reset" is one
// of each.
//
// Thread contract: main thread only.

#include <QUuid>
#include <QWidget>

class QLabel;

namespace frambolt {

class CameraClipTiming;
class InspectorSliderRow;
class RangeTrack;
class TimingRowHeader;

class CameraStartTimeRow : public QWidget {
    Q_OBJECT
public:
    CameraStartTimeRow(CameraClipTiming& timing, const QUuid& clipID, QWidget* parent = nullptr);
    void refresh();

    InspectorSliderRow& sliderRow() const { return *m_row; }
    QLabel& placeholder() const { return *m_placeholder; }

private:
    CameraClipTiming& m_timing;
    QUuid m_clipID;
    InspectorSliderRow* m_row = nullptr;
    QLabel* m_placeholder = nullptr;
    bool m_dragging = false;
};

class CameraTrimRow : public QWidget {
    Q_OBJECT
public:
    CameraTrimRow(CameraClipTiming& timing, const QUuid& clipID, QWidget* parent = nullptr);
    void refresh();

    TimingRowHeader& header() const { return *m_header; }
    RangeTrack& track() const { return *m_track; }
    QLabel& placeholder() const { return *m_placeholder; }

private:
    CameraClipTiming& m_timing;
    QUuid m_clipID;
    TimingRowHeader* m_header = nullptr;
    RangeTrack* m_track = nullptr;
    QLabel* m_placeholder = nullptr;
};

} // namespace frambolt
