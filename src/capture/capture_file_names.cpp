#include "capture/capture_file_names.h"

#include <QFileInfo>

namespace frambolt {

QString captureTimeStamp(const QDateTime& localTime)
{
    const QDateTime t = localTime.toLocalTime();
    const QTime time = t.time();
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
    const QString stem = kind + QLatin1Char('-') + captureTimeStamp(localTime);
    QString path = folder.filePath(stem + QLatin1Char('.') + extension);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(stem + QLatin1Char('-') + QString::number(n) + QLatin1Char('.') +
                               extension);
    return path;
}

} // namespace frambolt
