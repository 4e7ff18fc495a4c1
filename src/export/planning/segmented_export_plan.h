#pragma once

// The plan of a long video export rendered in segments: the ranges, the folder that keeps the
// segment files between runs, their names, the manifest that says which export a folder belongs
// to, and the check that decides whether a saved segment file can be used again.
//
// Thread contract: pure functions and file system reads; callable from any thread.

#include "core/feature_error.h"
#include "export/formats/encoder_profiles.h"
#include "export/planning/export_planning.h"
#include "export/reporting/export_progress_update.h"
#include "export/planning/export_time.h"

#include <QDateTime>
#include <QSize>
#include <QString>

#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

struct SegmentPlanOptions {
    double thresholdSeconds = 600; // only a longer range is segmented
    double segmentSeconds = 120;
};

inline const QString kSegmentTempFolderText = QStringLiteral("Documents/Frambolt/Temp");

// The ranges of `range` at `rate`: one range (the input) up to the threshold, else ranges of
// the segment length whose edges lie on the rate's timescale; never empty.
std::vector<ExportTimeRange> segmentRanges(const ExportTimeRange& range,
                                           const ExportFrameRate& rate,
                                           const SegmentPlanOptions& options = {});

// The file-name stem of an output file: sanitised, "Frambolt export" when nothing is left.
QString segmentStem(const QString& outputPath);

// Documents/Frambolt/Temp (the home folder's "Documents" when the system names none).
QString segmentTempRoot();

// Makes "<root>/<stem> segments <yyyy-MM-dd HH.mm.ss>", or the first free "… 2", "… 3".
std::expected<QString, FeatureError>
temporarySegmentDirectory(const QString& outputPath, const QString& root, const QDateTime& now);

// "<folder>/<stem> segment <01> of <07>.<mp4|mov>"; creates nothing.
QString segmentOutputPath(const QString& outputPath, const QString& folder, int index, int total,
                          VideoExportFormat format);

// What a segment folder was made for. A folder is resumed only by an export whose manifest is
// equal in every field.
struct SegmentManifest {
    VideoExportFormat format = VideoExportFormat::mp4;
    ExportFrameRate rate; // stored as "fps", frames a second
    QSize stageSize;
    EditorExportQuality quality = EditorExportQuality::high;
    EditorExportSoundQuality soundQuality = EditorExportSoundQuality::high;
    bool withSound = false;
    std::vector<ExportTimeRange> ranges;
    QString snapshotHash; // of the project, look and settings the export renders

    bool operator==(const SegmentManifest&) const = default;
};

inline const QString kSegmentManifestFileName = QStringLiteral("manifest.json");

bool writeSegmentManifest(const QString& folder, const SegmentManifest& manifest);
std::optional<SegmentManifest> readSegmentManifest(const QString& folder);

// The folder under `root` made for the same output stem whose manifest equals `manifest`.
std::optional<QString> findResumableSegmentDirectory(const QString& root, const QString& outputPath,
                                                     const SegmentManifest& manifest);

// Whether the file at `path` can stand for `expected`: it has video, its duration is within
// max(one frame, 0.05 s) of the range's and, with sound, it has exactly one audio track lasting
// within 1 s of the file. Rejections after the file was read are told to `log` as messages
// ("Rejected reusable segment …") for the run's log.
bool existingSegmentIsUsable(const QString& path, const ExportTimeRange& expected,
                             const ExportFrameRate& rate, bool withSound,
                             const std::function<void(const QString&)>& log);

// The one report sent when a segmented export starts.
EditorExportProgressUpdate segmentationNotice(int totalSegments);

} // namespace frambolt
