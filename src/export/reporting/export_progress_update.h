#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace frambolt {

// One report of an export to its job: the fraction of the whole export and what it is doing.
struct EditorExportProgressUpdate {
    double progress = 0; // 0 … 1 of the whole export
    std::optional<int> completedFrames;
    std::optional<QString> phase;
    std::optional<QString> detail;
    std::optional<int> currentSegment;
    std::optional<int> totalSegments;
    std::optional<QString> savedSegmentFileName;
    // The frames the export writes, once it has planned them: the progress counts up to this
    // number rather than to the estimate it began with.
    std::optional<int> totalFrames = std::nullopt;

    bool operator==(const EditorExportProgressUpdate&) const = default;
};

using EditorExportProgressHandler = std::function<void(const EditorExportProgressUpdate&)>;

// Receives the export's log lines, each already prefixed ("Editor: …").
using ExportLogSink = std::function<void(const QString&)>;

} // namespace frambolt
