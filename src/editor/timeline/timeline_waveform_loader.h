#pragma once

// The waveforms the timeline draws: their load states by the cache identity of the file, the
// loads started on the cache's pool and stored back on the main thread, and the loads no
// longer shown cancelled.
//
// Thread contract: main thread only; waveforms are read on the cache's pool and stored back
// on the main thread.

#include "editor/model/timeline/timeline_waveforms.h"
#include "editor/timeline/timeline_links.h"

#include <QObject>
#include <QUrl>

#include <map>
#include <memory>
#include <set>

namespace frambolt {

class TimelineWaveformLoader : public QObject, public TimelineWaveformRequests {
    Q_OBJECT
public:
    explicit TimelineWaveformLoader(QObject* parent = nullptr) : QObject(parent) {}

    // The load states of the waveforms the timeline draws, by the cache identity of the file.
    const std::map<QString, TimelineWaveformState>& timelineWaveformStates() const
    {
        return m_timelineWaveformStates;
    }
    // Starts loading a file's waveform on the cache's pool unless its identity has an entry;
    // the result (ready or unavailable) is stored on the main thread and announced with
    // timelineWaveformsChanged. With `runToEnd` (a viewer other than the timeline asks) the
    // load is never cancelled and stores its result.
    void ensureTimelineWaveformLoaded(const QUrl& url, bool runToEnd = false) override;
    // The loads no longer shown are cancelled and their entries dropped, so the files load
    // again when they come back; loads asked to run to their end go on.
    void retainTimelineWaveformLoads(const std::set<QString>& shownIdentities);
    // The cache waveforms come from (unset: the shared one).
    void setTimelineWaveformCache(TimelineWaveformCacheService* cache) { m_waveformCache = cache; }

signals:
    // A waveform finished loading.
    void timelineWaveformsChanged();

private:
    std::map<QString, TimelineWaveformState> m_timelineWaveformStates;
    std::map<QString, std::shared_ptr<QObject>> m_timelineWaveformLoads; // watcher by identity
    std::set<QString> m_waveformLoadsRunToEnd;                           // identities
    TimelineWaveformCacheService* m_waveformCache = nullptr;
};

} // namespace frambolt
