#pragma once

// Saves the pointer trace of a running recording beside its video every few seconds (the
// sidecar a normal stop writes there at the end), so that a kill or a crash keeps the pointer
// with the picture: the next start finds the trace up to the last save.
//
// Each save also keeps room on the disk for the stop's own save (MouseTraceReserve), which a
// full disk that stops the recording would otherwise leave without room.
//
// Thread contract: main thread. Saves run on `pool`, which must run one task at a time, so a
// later save there (the stop's own) always comes after the last checkpoint.

#include "project/mouse_trace_file.h"

#include <QDateTime>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace frambolt {

class MouseTraceReserve;

class MouseTraceCheckpoint {
public:
    using Snapshot = std::function<std::optional<MouseTraceRecording>(const QDateTime&)>;

    MouseTraceCheckpoint(Snapshot snapshot, QThreadPool& pool);
    ~MouseTraceCheckpoint();
    MouseTraceCheckpoint(const MouseTraceCheckpoint&) = delete;
    MouseTraceCheckpoint& operator=(const MouseTraceCheckpoint&) = delete;

    // Saves the trace of the recording at `videoURL` from now on, at once, again after a second
    // (the first whole picture of a take killed early has its pointer) and then every
    // `intervalMs` (longer when saving takes more than a twentieth of it: a long trace).
    void start(const QUrl& videoURL, int intervalMs = 2000);
    // No further save; one already running finishes on the pool. Gives the room kept for the
    // stop's own save of the trace (none when nothing was saved), for the stop to release
    // just before that save; its file goes when the last holder lets it go.
    std::shared_ptr<MouseTraceReserve> stop();
    bool isRunning() const { return m_timer.isActive(); }

private:
    void save();

    Snapshot m_snapshot;
    QThreadPool& m_pool;
    QTimer m_timer;
    QUrl m_videoURL;
    int m_intervalMs = 2000;
    int m_nextIntervalMs = 1000; // until the next save: the first is a second after the start
    int m_savesBegun = 0;        // since the start
    std::shared_ptr<std::atomic<qint64>> m_lastSaveMs; // −1 while a save runs
    std::shared_ptr<MouseTraceReserve> m_reserve;      // beside m_videoURL while it runs
};

} // namespace frambolt
