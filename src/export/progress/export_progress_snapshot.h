#pragma once

// What the export progress screen shows: one snapshot per export, made when the output file
// is known, moved forward by the job's steps and the exporters' updates, and dropped when
// the export ends (export_progress_model.h holds the rules).

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

namespace frambolt {

// One labelled cell of the progress screen's settings grid; identity is `id`.
struct EditorExportProgressSetting {
    QString id;
    QString title;
    QString value;

    bool operator==(const EditorExportProgressSetting&) const = default;
};

struct EditorExportProgressSnapshot {
    QUuid id;
    QString title;
    QString fileName;
    QDateTime startedAt;
    double estimatedDurationSeconds = 0;
    std::int64_t estimatedFileSizeBytes = 0;
    std::vector<EditorExportProgressSetting> settings;
    int totalFrames = 0;
    double renderProgressStart = 0;
    double renderProgressEnd = 1;
    double progress = 0;
    QString phase;
    std::optional<QString> phaseDetail;
    int completedFrames = 0;
    bool hasConfirmedFrameProgress = false;
    std::optional<int> currentSegment;
    std::optional<int> totalSegments;
    std::optional<QString> savedSegmentFileName;

    bool operator==(const EditorExportProgressSnapshot&) const = default;
};

} // namespace frambolt
