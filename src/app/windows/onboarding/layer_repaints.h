#pragma once

// One repaint per frame for layers stacked over each other on one surface. Each layer keeps its
// own clock, but a repaint of one translucent layer repaints everything under and over it, so
// clocks of different rates would each repaint the whole stack. A leading clock repaints the
// surface on every tick; the other layers' changes wait for its next tick (within one frame)
// while it runs, and repaint the surface themselves while it does not.
//
// Thread contract: main thread only. Owned by (a child of) the surface it repaints.

#include <QObject>
#include <QPointer>

class QWidget;

namespace frambolt {

class AnimationTicker;

class LayerRepaints : public QObject {
    Q_OBJECT
public:
    explicit LayerRepaints(QWidget& surface);

    // The clock that repaints the surface on every tick (its layer changes on every tick).
    void setLeader(AnimationTicker* leader);
    // A layer's picture changed on its own clock: repaints the surface now, or at the leading
    // clock's next tick while that runs.
    void layerChanged();
    // The leading clock ticked: repaints the surface.
    void leaderTicked();

private:
    QWidget& m_surface;
    QPointer<AnimationTicker> m_leader;
};

} // namespace frambolt
