#pragma once

// The words of the versions panel, as pure functions of the values they describe: dates,
// ages, sizes, content summaries and the status of the current project.
//
// Thread contract: pure (the locale is read when formatting dates).

#include "project/project_version_store.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace frambolt {

// A version's date: medium date and short time in the user's locale, local time.
QString versionHistoryDateText(const QDateTime& date);
// The age of `date` at `now`: "now", "40 sec ago", "5 min ago", "2 hr ago", "3 days ago",
// "2 wk ago", "4 mo ago", "1 yr ago"; a later date reads "in 5 min".
QString relativeTimeText(const QDateTime& date, const QDateTime& now);
// A file size in decimal units: "532 bytes", "12 KB", "1.2 MB", "3.25 GB".
QString byteCountText(qint64 bytes);

// "3 layers (1 image, 2 video)".
QString versionLayerSummary(int imageLayerCount, int videoLayerCount);
// "No camera", "Camera", "3 cameras".
QString versionCameraSummary(int cameraCount);
// "1 annotation", "4 annotations".
QString versionAnnotationSummary(int annotationCount);
// Ratio, layers, cameras and annotations joined by " • ".
QString versionMetadataText(const QString& aspectRatioRawValue, int imageLayerCount,
                            int videoLayerCount, int cameraCount, int annotationCount);
QString versionEntryMetadataText(const ProjectVersionEntry& entry);
// "5 min ago • 1.2 MB".
QString versionEntrySubtitleText(const ProjectVersionEntry& entry, const QDateTime& now);

// What the status of the current project depends on.
struct CurrentVersionStatusInput {
    bool isPreviewing = false;
    std::optional<ProjectVersionEntry> loadedEntry; // the entry under review, when listed
    bool isDirty = false;                           // the saved content is missing from history
    bool matchesSavedVersion = false;               // the saved content is in the history
    std::optional<QDateTime> newestSavedAt;         // none without versions
};
QString currentVersionStatusText(const CurrentVersionStatusInput& input, const QDateTime& now);

// The footer during a review.
QString loadedProjectVersionFooterText(const std::optional<ProjectVersionEntry>& loadedEntry);

// What the panel says of damaged version files left out of the list: each file's name and the
// name its bytes are kept under. Empty without damaged files.
QString damagedVersionsNoticeText(const std::vector<DamagedProjectVersion>& damaged);

} // namespace frambolt
