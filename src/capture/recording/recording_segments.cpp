/*
 * Names the segments of a paused recording and joins them into one movie. Both public naming
 * functions take their result from freePath, which looks for an unused name. The join writes to
 * such a name beside the final path, renames the result over the final path, and deletes the other
 * segments last, so a failure before the rename leaves the segments in place.
 */
#include "capture/recording/recording_segments.h"

#include "media/records/container_profile.h"
#include "media/encoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace frambolt {
namespace {

ScreenCaptureServiceError fail(const QString& text)
{
    return ScreenCaptureServiceError::failed(text);
}

QString freePath(const QString& folder, const QString& stem, const QString& middle,
                 const QString& ext)
{
    const QDir dir(folder);
    QString candidate = dir.filePath(stem + middle + QLatin1Char('.') + ext);
    // With take-part-2.mp4 and take-part-2-2.mp4 on disk the result is take-part-2-3.mp4. The name
    // is free at the time of the check; nothing reserves it.
    for (int k = 2; QFileInfo::exists(candidate); ++k)
        candidate = dir.filePath(stem + middle + QLatin1Char('-') + QString::number(k) +
                                 QLatin1Char('.') + ext);
    return candidate;
}

} // namespace

QString recordingSegmentPath(const QString& finalPath, int segmentIndex, const QString& folder)
{
    const QFileInfo info(finalPath);
    // completeBaseName() cuts at the last dot, so "a.b.mp4" gives the stem "a.b" and the suffix
    // "mp4".
    return freePath(folder, info.completeBaseName(),
                    QStringLiteral("-part-") + QString::number(segmentIndex), info.suffix());
}

QString uniqueMergedRecordingPath(const QString& finalPath)
{
    const QFileInfo info(finalPath);
    return freePath(info.absolutePath(), info.completeBaseName(), QStringLiteral("-merged"),
                    info.suffix());
}

std::expected<QString, ScreenCaptureServiceError>
concatenateRecordingSegments(const QStringList& segmentPaths, const QString& finalPath,
                             VideoExportFormat fileType)
{
    const QString mergedPath = uniqueMergedRecordingPath(finalPath);
    const auto joined =
        concatenateStreams(segmentPaths, mergedPath, containerProfile(fileType).container);
    if (!joined) {
        if (joined.error().code == MediaErrorCode::encodeFailed)
            return std::unexpected(
                fail(QStringLiteral("Paused screen recording segments could not be merged.")));
        return std::unexpected(fail(joined.error().message));
    }
    // Checked before the rename, so an empty result never replaces the first segment.
    if (*joined == 0)
        return std::unexpected(
            fail(QStringLiteral("Paused screen recording did not contain any media segments.")));
    // std::rename takes bytes in the file system's encoding. It replaces an existing target, which
    // QFile::rename refuses to do, and both names lie in one folder, so no copy across file
    // systems is needed.
    const QByteArray mergedName = QFile::encodeName(mergedPath);

    // Put the merged movie in place first (rename replaces the first segment atomically),
    // then delete the remaining segments.
    if (std::rename(mergedName.constData(), QFile::encodeName(finalPath).constData()) != 0) {
        QFile::remove(mergedPath);
        return std::unexpected(fail(QStringLiteral("The merged recording could not be moved to %1.")
                                        .arg(QFileInfo(finalPath).fileName())));
    }
    const QString finalAbsolute = QFileInfo(finalPath).absoluteFilePath();
    for (const QString& path : segmentPaths) {
        // The final path is normally the first segment's and now holds the merged movie. Comparing
        // absolute paths keeps it from being deleted when the list spells it differently.
        if (QFileInfo(path).absoluteFilePath() != finalAbsolute)
            QFile::remove(path);
    }
    return finalPath;
}

} // namespace frambolt
