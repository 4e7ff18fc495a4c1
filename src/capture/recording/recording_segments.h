#pragma once

#include "capture/capture_options.h"
#include "capture/screen_capture_error.h"

#include <QString>
#include <QStringList>

#include <expected>

namespace frambolt {

// Segment n (n >= 2) of a paused recording whose first segment is `finalPath`:
// "<stem>-part-<n>.<ext>" in `folder`, or "<stem>-part-<n>-<k>.<ext>" for the first free
// k = 2, 3, … when that file exists. No file is created.
QString recordingSegmentPath(const QString& finalPath, int segmentIndex, const QString& folder);

// "<stem>-merged.<ext>" beside `finalPath`, or "<stem>-merged-<k>.<ext>" for the first free k.
QString uniqueMergedRecordingPath(const QString& finalPath);

// Joins the segments, in order, into one movie at `finalPath` by copying their encoded
// samples (no re-encoding): the n-th video or audio track of each segment continues the
// n-th track of that type. Segments without a positive finite duration are left out.
//
// The merged movie is written beside the final path, then renamed over it; only after that
// are the other segments deleted. On any failure every segment stays on disk as it was and
// no merged file is left behind.
std::expected<QString, ScreenCaptureServiceError>
concatenateRecordingSegments(const QStringList& segments, const QString& finalPath,
                             VideoExportFormat fileType);

} // namespace frambolt
