#pragma once

// The 24 pt strip above the tracks: the time ruler with its labelled and minor ticks, the
// playhead and the time readout at the track's end (at the strip's right edge while a zoomed
// track's end is scrolled out of view), scrolling with the tracks. Dragging on it
// moves the playhead (the ruler scrub tool); playback pauses for the drag and resumes
// afterwards when it ran.

#include "editor/ui/timeline/tools/timeline_bar_frame.h"
#include "editor/ui/widget_backdrop.h"

#include <QImage>
#include <QWidget>

namespace frambolt {

class HorizontalScrollFollower;
class TimelineTools;

class TimelineScrubStrip : public QWidget {
    Q_OBJECT
public:
    TimelineScrubStrip(const TimelineBarFrame& frame, HorizontalScrollFollower& follower,
                       TimelineTools& tools, QWidget* parent = nullptr);

    // "0:12.40 / 1:03.00".
    QString readoutText() const;
    // The box the readout is right-aligned in, in this widget's coordinates: it ends 8 pt before
    // the track's end, or before the strip's right edge when the end lies beyond it, so the
    // readout is in view at every zoom.
    QRectF readoutRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPointF toTrack(QPointF widgetPoint) const;
    // Where the visible part of the track ends, in track coordinates.
    double visibleTrackEnd() const;

    const TimelineBarFrame& m_frame;
    HorizontalScrollFollower& m_follower;
    TimelineTools& m_tools;
    // The ruler without playhead and readout, for the origin and track it was drawn for.
    QImage m_ruler;
    WidgetBackdrop m_backdrop;
    QPointF m_rulerKey{-1, -1};
    const void* m_rulerTicks = nullptr;
};

} // namespace frambolt
