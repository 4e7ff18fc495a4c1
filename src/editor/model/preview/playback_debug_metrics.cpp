/*
 * Adds each timed synchronisation to running totals under a lock and prints a line on every 120th,
 * provided the environment switch was on at first use.
 */
#include "editor/model/preview/playback_debug_metrics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace frambolt {

bool playbackDebugValueEnables(const char* environmentValue)
{
    return environmentValue && std::strcmp(environmentValue, "1") == 0;
}

std::optional<QString> PlaybackSyncStatistics::record(double duration, bool forceSeek)
{
    ++m_syncCount;
    m_syncTotalDuration += duration;
    m_syncMaxDuration = std::max(m_syncMaxDuration, duration);
    if (m_syncCount % 120 != 0)
        return std::nullopt;
    // Average and maximum cover all calls so far, not the last 120, while forceSeek is that of the
    // current call: 119 calls of 2 ms and one of 14 ms give avg=2.10ms max=14.00ms.
    const double averageMs = m_syncTotalDuration / static_cast<double>(m_syncCount) * 1000.0;
    return QString::asprintf("Frambolt Playback sync avg=%.2fms max=%.2fms calls=%lld forceSeek=%s",
                             averageMs, m_syncMaxDuration * 1000.0,
                             static_cast<long long>(m_syncCount), forceSeek ? "1" : "0");
}

bool PlaybackDebugMetrics::isEnabled()
{
    static const bool enabled = playbackDebugValueEnables(std::getenv("FRAMBOLT_PLAYBACK_DEBUG"));
    return enabled;
}

void PlaybackDebugMetrics::recordSync(double duration, bool forceSeek)
{
    if (!isEnabled())
        return;
    static std::mutex lock;
    static PlaybackSyncStatistics statistics;
    // Held through the printing too, so that the lines of several threads cannot mix with each
    // other.
    const std::lock_guard guard(lock);
    if (const auto line = statistics.record(duration, forceSeek)) {
        std::fputs(line->toUtf8().constData(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}

} // namespace frambolt
