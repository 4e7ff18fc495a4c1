#pragma once

// Diagnostic timing of the preview's synchronisations with the playhead. Switched on for
// the life of the process when FRAMBOLT_PLAYBACK_DEBUG is exactly "1"; then every 120th
// recorded synchronisation prints one summary line to standard output.

#include <QString>

#include <cstdint>
#include <optional>

namespace frambolt {

// True exactly for the text "1".
bool playbackDebugValueEnables(const char* environmentValue);

// The counters behind the process-wide recorder. Not thread-safe on its own.
class PlaybackSyncStatistics {
public:
    // Counts one synchronisation (seconds); returns the line to print on every 120th call.
    std::optional<QString> record(double duration, bool forceSeek);

    std::int64_t syncCount() const { return m_syncCount; }
    double syncTotalDuration() const { return m_syncTotalDuration; }
    double syncMaxDuration() const { return m_syncMaxDuration; }

private:
    std::int64_t m_syncCount = 0;
    double m_syncTotalDuration = 0;
    double m_syncMaxDuration = 0;
};

// Process-wide recorder. Thread contract: callable from any thread; the environment is
// read once, on first use; the counters are guarded by one lock and never reset.
class PlaybackDebugMetrics {
public:
    static bool isEnabled();
    static void recordSync(double duration, bool forceSeek);
};

} // namespace frambolt
