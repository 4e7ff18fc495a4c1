/*
 * Builds time-stamped capture names and finds one that is free in a folder, together with its
 * companion files. The search only looks at the file system and creates nothing.
 */
#include "capture/capture_file_names.h"

#include <QFileInfo>

namespace frambolt {

QString captureTimeStamp(const QDateTime& localTime)
{
    const QDateTime t = localTime.toLocalTime();
    const QTime time = t.time();
    // The 12-hour clock has no hour 0: 00:05:09 gives 12-05-09-am and 13:05:09 gives 01-05-09-pm.
    int hour12 = time.hour() % 12;
    if (hour12 == 0)
        hour12 = 12;
    return QStringLiteral("%1-at-%2-%3-%4-%5")
        .arg(t.date().toString(QStringLiteral("yyyy-MM-dd")))
        .arg(hour12, 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

QString freeCaptureFilePath(const QDir& folder, const QString& kind, const QString& extension,
                            const QDateTime& localTime)
{
    return freeCaptureFilePath(folder, kind, extension, {}, localTime);
}

QString freeCaptureFilePath(const QDir& folder, const QString& kind, const QString& extension,
                            const QStringList& companionSuffixes, const QDateTime& localTime)
{
    const QString stem = kind + QLatin1Char('-') + captureTimeStamp(localTime);
    // One existing companion is enough to rule out a name, even when the main file is absent.
    const auto taken = [&](const QString& path) {
        if (QFileInfo::exists(path))
            return true;
        for (const QString& suffix : companionSuffixes)
            if (QFileInfo::exists(companionCapturePath(path, suffix)))
                return true;
        return false;
    };
    QString path = folder.filePath(stem + QLatin1Char('.') + extension);
    // The number becomes part of the base name, so the companions carry it too: "x-2.mp4" goes
    // with "x-2-source.mov".
    for (int n = 2; taken(path); ++n)
        path = folder.filePath(stem + QLatin1Char('-') + QString::number(n) + QLatin1Char('.') +
                               extension);
    return path;
}

QString companionCapturePath(const QString& path, const QString& suffix)
{
    const QFileInfo info(path);
    // Only the last extension goes: "b.c.mp4" keeps "b.c".
    return info.dir().filePath(info.completeBaseName() + suffix);
}

} // namespace frambolt
