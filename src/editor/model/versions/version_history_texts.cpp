/*
 * Builds the panel's texts from small pieces: ages, sizes and counts are worded by their own
 * functions, and the subtitle, metadata and status lines join them. The current time is passed in,
 * so the same input gives the same age. The status line picks one message by a fixed order of
 * precedence. Only the date text depends on the user's locale and time zone.
 */
#include "editor/model/versions/version_history_texts.h"

#include "project/project_version_groups.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace frambolt {

QString versionHistoryDateText(const QDateTime& date)
{
    const QLocale locale;
    const QDateTime local = date.toLocalTime();
    // Short time: hours and minutes, whatever the locale's short form adds.
    QString time = locale.timeFormat(QLocale::ShortFormat);
    // Removes the colon along with the seconds, so "h:mm:ss AP" becomes "h:mm AP". A format
    // without seconds is unchanged.
    time.remove(QStringLiteral(":ss"));
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ") +
           locale.toString(local.time(), time);
}

QString relativeTimeText(const QDateTime& date, const QDateTime& now)
{
    // Positive when the date lies before now. An invalid date gives 0 and so reads "now".
    const qint64 seconds = date.secsTo(now);
    const qint64 magnitude = std::abs(seconds);
    if (magnitude < 1)
        return QStringLiteral("now");
    struct Unit {
        qint64 seconds;
        const char* singular;
        const char* plural;
    };
    // Ordered from largest to smallest, because the first unit that fits is used. Months count as
    // 30 days and years as 365, so 360 days read "12 mo ago".
    static constexpr Unit units[] = {{365 * 86400, "yr", "yr"}, {30 * 86400, "mo", "mo"},
                                     {7 * 86400, "wk", "wk"},   {86400, "day", "days"},
                                     {3600, "hr", "hr"},        {60, "min", "min"},
                                     {1, "sec", "sec"}};
    for (const Unit& unit : units) {
        if (magnitude < unit.seconds)
            continue;
        // The division drops the remainder: 90 s read "1 min ago" and 13 days "1 wk ago". The
        // count is at least 1, as smaller units are reached only when the larger ones don't fit.
        const qint64 count = magnitude / unit.seconds;
        const QString amount = QStringLiteral("%1 %2").arg(count).arg(
            QLatin1String(count == 1 ? unit.singular : unit.plural));
        return seconds > 0 ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
    }
    return QStringLiteral("now");
}

QString byteCountText(qint64 bytes)
{
    if (bytes < 1000)
        return bytes == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(bytes);
    // The limit is where rounding would reach 1000 KB: 999,499 bytes read "999 KB", and 999,500
    // read "1.0 MB".
    if (bytes < 999'500)
        return QStringLiteral("%1 KB").arg(std::llround(double(bytes) / 1e3));
    // The same cut for one decimal: 999,950,000 bytes would round to "1000.0 MB" and read "1.00
    // GB" instead.
    if (bytes < 999'950'000)
        return QStringLiteral("%1 MB").arg(double(bytes) / 1e6, 0, 'f', 1);
    return QStringLiteral("%1 GB").arg(double(bytes) / 1e9, 0, 'f', 2);
}

QString versionLayerSummary(int imageLayerCount, int videoLayerCount)
{
    const int total = imageLayerCount + videoLayerCount;
    // The noun follows the total, not either part: one image and no video read "1 layer (1 image,
    // 0 video)".
    return QStringLiteral("%1 %2 (%3 image, %4 video)")
        .arg(total)
        .arg(total == 1 ? QStringLiteral("layer") : QStringLiteral("layers"))
        .arg(imageLayerCount)
        .arg(videoLayerCount);
}

QString versionCameraSummary(int cameraCount)
{
    // Zero and negative counts both end here.
    if (cameraCount < 1)
        return QStringLiteral("No camera");
    if (cameraCount == 1)
        return QStringLiteral("Camera");
    return QStringLiteral("%1 cameras").arg(cameraCount);
}

QString versionAnnotationSummary(int annotationCount)
{
    return QStringLiteral("%1 %2")
        .arg(annotationCount)
        .arg(annotationCount == 1 ? QStringLiteral("annotation") : QStringLiteral("annotations"));
}

// The four counts are all plain ints, so swapping two at a call still compiles and only shows in
// the text.
QString versionMetadataText(const QString& aspectRatioRawValue, int imageLayerCount,
                            int videoLayerCount, int cameraCount, int annotationCount)
{
    static const QString separator = QStringLiteral(" \u2022 ");
    return versionAspectRatioDisplayText(aspectRatioRawValue) + separator +
           versionLayerSummary(imageLayerCount, videoLayerCount) + separator +
           versionCameraSummary(cameraCount) + separator +
           versionAnnotationSummary(annotationCount);
}

QString versionEntryMetadataText(const ProjectVersionEntry& entry)
{
    const ProjectVersionMetadata& m = entry.metadata;
    return versionMetadataText(m.aspectRatioRawValue, m.imageLayerCount, m.videoLayerCount,
                               m.cameraLayerCount, m.annotationCount);
}

QString versionEntrySubtitleText(const ProjectVersionEntry& entry, const QDateTime& now)
{
    return relativeTimeText(entry.savedAt, now) + QStringLiteral(" \u2022 ") +
           byteCountText(entry.fileSizeBytes);
}

QString currentVersionStatusText(const CurrentVersionStatusInput& input, const QDateTime& now)
{
    // A review outranks the other states, so the dirty and matching flags have no effect during
    // one. The age is given only when the loaded entry is known.
    if (input.isPreviewing && input.loadedEntry)
        return QStringLiteral("Loaded ") + relativeTimeText(input.loadedEntry->savedAt, now) +
               QStringLiteral(" for review. Restore it to keep it.");
    if (input.isPreviewing)
        return QStringLiteral("Loaded for review. Restore it to keep it.");
    // Checked before the match, so if both flags are set the unsaved state is the one shown.
    if (input.isDirty)
        return QStringLiteral("Unsaved to version history");
    if (input.matchesSavedVersion)
        return QStringLiteral("Current state matches saved history");
    // Reached when neither flag is set. Testing for a missing date here is what allows the
    // dereference below.
    if (!input.newestSavedAt)
        return QStringLiteral("No saved versions yet");
    return QStringLiteral("Latest snapshot ") + relativeTimeText(*input.newestSavedAt, now);
}

QString damagedVersionsNoticeText(const std::vector<DamagedProjectVersion>& damaged)
{
    if (damaged.empty())
        return {};
    QStringList files;
    for (const DamagedProjectVersion& file : damaged) {
        // Each file says where its bytes are, and the closing words complete the last one. Two
        // files read "a, kept as b; c, left where it is in the versions folder."
        files << file.url.fileName() +
                     (file.keptURL ? QStringLiteral(", kept as ") + file.keptURL->fileName()
                                   : QStringLiteral(", left where it is"));
    }
    const QString head =
        damaged.size() == 1
            ? QStringLiteral("A damaged restore point could not be read and is not listed: ")
            : QStringLiteral("%1 damaged restore points could not be read and are not listed: ")
                  .arg(damaged.size());
    return head + files.join(QStringLiteral("; ")) +
           QStringLiteral(" in the versions folder. The other restore points are listed.");
}

QString loadedProjectVersionFooterText(const std::optional<ProjectVersionEntry>& loadedEntry)
{
    if (!loadedEntry)
        return QStringLiteral(
            "Reviewing a loaded version. Restore it to make this the current project.");
    // Uses the full date rather than an age, so this text needs no current time and doesn't go
    // stale while a review stays open.
    return QStringLiteral("Reviewing ") + versionHistoryDateText(loadedEntry->savedAt) +
           QStringLiteral(". Restore it to make this the current project.");
}

} // namespace frambolt
