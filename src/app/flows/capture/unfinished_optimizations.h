#pragma once

// The recordings whose background optimisation has begun and not yet ended, kept in the
// settings ("unfinishedRecordingOptimizations": JSON text, a list of {"path", "label"}), so
// that one a quit stopped, or a kill or a crash cut off, is done again at the next start. An
// entry is added as the run begins and removed once it has ended with any outcome but a stop.
//
// Thread contract: main thread only. The store outlives this object.

#include "capture/recording/recording_artifacts.h"

#include <QString>
#include <QUrl>

#include <vector>

namespace frambolt {

class SettingsStore;

class UnfinishedOptimizations {
public:
    static QString key() { return QStringLiteral("unfinishedRecordingOptimizations"); }

    explicit UnfinishedOptimizations(SettingsStore& settings) : m_settings(settings) {}

    // In the order they began, one per file; an unreadable value reads as none.
    std::vector<RecordingOptimizationTarget> list() const;
    // Adds the file (standardized) unless it is listed.
    void add(const RecordingOptimizationTarget& target);
    void remove(const QUrl& file);
    void clear();

private:
    void store(const std::vector<RecordingOptimizationTarget>& targets);

    SettingsStore& m_settings;
};

} // namespace frambolt
