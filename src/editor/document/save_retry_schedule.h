#pragma once

// When a failed save is tried again on its own: 0.5 s after the first failure, then at doubling
// intervals up to 16 s, until a save succeeds or the window stops the tries (it is closing).
//
// Thread contract: main thread only.

#include <QTimer>

#include <functional>

namespace frambolt {

class SaveRetrySchedule {
public:
    static constexpr int kFirstIntervalMs = 500;
    static constexpr int kLongestIntervalMs = 16'000;

    // `tryAgain` runs when a try is due.
    explicit SaveRetrySchedule(std::function<void()> tryAgain);

    // A save finished: after a success no try is waiting and the next failure starts again at
    // the first interval; after a failure the next try is set, each one later than the last
    // (`wasSaved`: the save before this one succeeded, so this failure starts a streak).
    void followSave(bool saved, bool wasSaved);
    // A due try could not run yet: it comes again after the same interval.
    void tryLater();
    // The window is closing: no save is tried on its own any more.
    void stop();
    bool isStopped() const { return m_stopped; }
    bool isScheduled() const { return m_timer.isActive(); }
    int intervalMs() const { return m_timer.interval(); }

private:
    QTimer m_timer; // single shot
    bool m_stopped = false;
};

} // namespace frambolt
