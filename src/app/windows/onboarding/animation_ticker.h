#pragma once

// The clock of one animated layer: a timer at a fixed rate that runs only while its widget is
// visible and its window is not minimised, so a hidden or minimised window costs nothing.
//
// Thread contract: main thread only. Owned by (a child of) the widget it follows.

#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

namespace frambolt {

class AnimationTicker : public QObject {
    Q_OBJECT
public:
    // `tick` runs on each timer shot, at most `framesPerSecond` times a second.
    AnimationTicker(QWidget& host, int framesPerSecond, std::function<void()> tick);

    bool isActive() const { return m_timer.isActive(); }
    int intervalMs() const { return m_timer.interval(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QWidget& m_host;
    QObject* m_watchedWindow = nullptr;
    std::function<void()> m_tick;
    QTimer m_timer;
};

} // namespace frambolt
