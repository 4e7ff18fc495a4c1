/*
 * Collects the paths of absent local files from a timeline's clips, then builds the report text in
 * layers: the list joins per-file lines, and each line extends the title with the full path.
 */
#include "project/missing_media.h"

#include <QDir>
#include <QFileInfo>

namespace frambolt {

QStringList missingMediaPaths(const TimelineProject& timeline, const FileExistence& exists)
{
    QStringList paths;
    for (const TimelineTrack& track : timeline.tracks) {
        if (track.kind == TimelineTrackKind::caption)
            continue;
        for (const TimelineClip& clip : track.clips) {
            // Non-local URLs drop out before the check, so `exists` is asked about local files
            // only.
            if (!clip.sourceURL.isLocalFile() || exists(clip.sourceURL))
                continue;
            const QString path = FileSystem::standardizedFileURL(clip.sourceURL).toLocalFile();
            // Comparing standardized paths lets two spellings of one file count once; appending
            // keeps the order of first sight.
            if (!paths.contains(path))
                paths.push_back(path);
        }
    }
    return paths;
}

QString missingMediaFileTitle(const QString& path)
{
    return QStringLiteral("Media file missing: ") + QFileInfo(path).fileName();
}

QString missingMediaFileText(const QString& path)
{
    return missingMediaFileTitle(path) + QStringLiteral(" (") + QDir::toNativeSeparators(path) +
           QLatin1Char(')');
}

QString missingMediaText(const QStringList& paths)
{
    QStringList lines;
    for (const QString& path : paths)
        lines.push_back(missingMediaFileText(path));
    return lines.join(QLatin1Char('\n'));
}

} // namespace frambolt
