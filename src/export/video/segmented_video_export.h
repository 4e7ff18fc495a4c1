#pragma once

// The segment stages of a long video export: the folder the segments go in (an equal earlier
// export's folder resumed, its usable segments reused), each segment rendered as a range of
// its own, the segments merged into the output with one sound track mixed afresh, and the
// folder removed after success.
//
// Thread contract: blocking (decode, render, encode, disk); on the export's worker thread.

#include "core/feature_error.h"
#include "export/planning/export_time.h"
#include "export/planning/segmented_export_plan.h"
#include "export/pipeline/video_export_context.h"
#include "export/pipeline/video_export_run.h"

#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

// How a long export is cut into segments and where their folder is.
struct SegmentedExportOptions {
    SegmentPlanOptions plan;
    QString tempRoot;                    // empty: Documents/Frambolt/Temp
    QString namingPath;                  // the file the user asked for; empty: the output
    std::optional<QString> resumeFolder; // handed back by the job after a wake
    std::function<void(const QString&)> folderHandler; // told the folder before rendering
    QString snapshotHash; // of what the export renders, for the manifest
};

// The folder the segments of `ranges` go in: the resumed or an equal earlier one (its manifest
// rewritten and its segments dropped when it was made for another export), else a new one. The
// folder handler hears of it, and the run reports the segmentation.
std::expected<QString, FeatureError>
prepareSegmentFolder(const VideoExportContext& context, VideoExportRun& run,
                     const std::vector<ExportTimeRange>& ranges, const QString& outputPath,
                     const SegmentedExportOptions& options);

// Each range into its segment file in `folder` (a usable file already there is kept); gives the
// files in order.
std::expected<QStringList, FeatureError>
exportSegmentFiles(const VideoExportContext& context, VideoExportRun& run,
                   const std::vector<ExportTimeRange>& ranges, const QString& folder,
                   const QString& namingPath);

// Joins the segment files, in order, into `outputPath` by copying their pictures, with one
// sound track mixed afresh over `wholeRange` into "<stem> merged audio.m4a" beside the segments
// and cut at the end of the picture. The stream copy is tried first, then the encoding
// profiles. Errors (ExportErrorCode): segmentWithoutVideo, noSegmentsToMerge,
// noCompatiblePresets when no profile is usable, the audio mix's audioMix…, else the last
// profile's error.
std::expected<void, FeatureError> mergeExportedSegments(const VideoExportContext& context,
                                                        VideoExportRun& run,
                                                        const QStringList& segmentPaths,
                                                        const QString& outputPath,
                                                        const ExportTimeRange& wholeRange);

// Removes the segment folder after a successful merge, and logs whether it could.
void removeSegmentFolder(VideoExportRun& run, const QString& folder);

} // namespace frambolt
