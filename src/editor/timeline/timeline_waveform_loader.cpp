// TimelineWaveformLoader: loading the waveforms the timeline draws.

#include "editor/timeline/timeline_waveform_loader.h"
#include "core/main_thread_check.h"

#include <QFutureWatcher>

namespace frambolt {

// The state entry, not the running load, decides whether a file is loaded: it is created before
// the load starts and stays after it ends, so a repeated request returns early and an unavailable
// file is not tried again while its entry exists.
void TimelineWaveformLoader::ensureTimelineWaveformLoaded(const QUrl& url, bool runToEnd)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QString path = url.toLocalFile();
    const QString key = TimelineWaveformCacheService::cacheIdentity(path);
    // A load already under way can still be promoted to run to its end. A finished one is not in
    // the load map, so its identity is not left behind in the set.
    if (runToEnd && m_timelineWaveformLoads.contains(key))
        m_waveformLoadsRunToEnd.insert(key);
    if (m_timelineWaveformStates.contains(key))
        return;
    if (runToEnd)
        m_waveformLoadsRunToEnd.insert(key);
    m_timelineWaveformStates[key] = TimelineWaveformState{};
    using Watcher = QFutureWatcher<std::optional<CachedTimelineWaveform>>;
    auto watcher = std::make_shared<Watcher>();
    m_timelineWaveformLoads[key] = watcher;
    connect(watcher.get(), &QFutureWatcherBase::finished, this, [this, key, raw = watcher.get()] {
        const auto load = m_timelineWaveformLoads.find(key);
        // If the file was dropped and requested again, the key belongs to a newer watcher;
        // comparing pointers keeps a signal from the older one from storing its result.
        if (load == m_timelineWaveformLoads.end() || load->second.get() != raw)
            return; // cancelled meanwhile
        const std::optional<CachedTimelineWaveform> waveform = raw->result();
        TimelineWaveformState& state = m_timelineWaveformStates[key];
        state.phase = waveform ? TimelineWaveformState::Phase::ready
                               : TimelineWaveformState::Phase::unavailable;
        state.waveform = waveform.value_or(CachedTimelineWaveform{});
        // The watcher is still delivering this signal: release it afterwards.
        std::shared_ptr<QObject> keep = std::move(load->second);
        m_timelineWaveformLoads.erase(load);
        m_waveformLoadsRunToEnd.erase(key);
        QMetaObject::invokeMethod(
            this, [keep] {}, Qt::QueuedConnection);
        emit timelineWaveformsChanged();
    });
    TimelineWaveformCacheService& cache =
        m_waveformCache ? *m_waveformCache : TimelineWaveformCacheService::shared();
    // Set only after connecting, so that the finished signal is not missed when the future is
    // already done.
    watcher->setFuture(cache.waveform(path));
}

void TimelineWaveformLoader::retainTimelineWaveformLoads(const std::set<QString>& shownIdentities)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (auto load = m_timelineWaveformLoads.begin(); load != m_timelineWaveformLoads.end();) {
        if (shownIdentities.contains(load->first) ||
            m_waveformLoadsRunToEnd.contains(load->first)) {
            ++load;
            continue;
        }
        // A cancelled load leaves no entry behind, or the file would never load again.
        load->second->disconnect(this);
        m_timelineWaveformStates.erase(load->first);
        load = m_timelineWaveformLoads.erase(load);
    }
}

} // namespace frambolt
