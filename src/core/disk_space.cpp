/*
 * Words the messages for a full disk or a vanished folder, measures the free space behind a path
 * and classifies system error numbers.
 */
#include "core/disk_space.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

namespace frambolt {

QString diskFullMessage(const QString& folder)
{
    QString shown = QDir::cleanPath(folder);
    if (shown.isEmpty())
        shown = QStringLiteral(".");
    return QStringLiteral("the disk holding %1 is full").arg(QDir::toNativeSeparators(shown));
}

QString missingFolderMessage(const QString& folder)
{
    return QStringLiteral("The folder “%1” no longer exists.")
        .arg(QDir::toNativeSeparators(QDir::cleanPath(folder)));
}

std::optional<qint64> availableDiskBytes(const QString& path)
{
    // Works on an absolute path so the climb can end at the root. For /data/new/clip.mov where
    // /data alone exists, it steps up through /data/new and measures /data.
    QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    // The file system of a path not made yet is the one of its nearest existing folder.
    while (!info.exists() && !info.isRoot() && info.absoluteFilePath() != info.absolutePath())
        info = QFileInfo(info.absolutePath());
    const QStorageInfo storage(info.absoluteFilePath());
    if (!storage.isValid())
        return std::nullopt;
    return storage.bytesAvailable();
}

bool isDiskFullErrno(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

} // namespace frambolt
