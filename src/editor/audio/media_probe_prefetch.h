#pragma once

// Probes the movies of a timeline on a worker, so that a commit asking whether a movie carries
// sound (linked audio of screen and camera clips) finds the answer in MediaProbe's cache
// instead of opening the file on the GUI thread. Each file is asked for once per editor.

#include "project/timeline_model.h"

#include <QString>
#include <QThreadPool>

#include <set>

namespace frambolt {

// Main thread only.
class MediaProbePrefetcher {
public:
    MediaProbePrefetcher();
    // Drops the files not yet probed and waits for the one in progress.
    ~MediaProbePrefetcher();

    // Queues every local movie of the timeline's clips not asked for before.
    void prefetch(const TimelineProject& timeline);

private:
    std::set<QString> m_requested;
    QThreadPool m_pool; // one thread: probing stays in the background
};

} // namespace frambolt
