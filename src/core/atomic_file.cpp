#include "core/atomic_file.h"
#include "core/disk_space.h"
#include "core/rename_without_replacing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

namespace frambolt {

namespace {

// Why writing `file` into `folder` failed, naming the disk when it is full (the toolkit
// reports ENOSPC and EDQUOT as a resource error).
QString writeFailureSentence(const QFileDevice& file, const QString& folder)
{
    if (file.error() == QFileDevice::ResourceError || isDiskFullErrno(errno))
        return diskFullMessage(folder);
    return file.errorString();
}

} // namespace

std::expected<void, QString> writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return std::unexpected(
            QStringLiteral("Could not create the folder %1.").arg(info.absolutePath()));
    QSaveFile file(path);
    // Unbuffered: a buffered write that fails only when the file is closed is not reported by
    // commit(), which would then put a short file (or an empty one, on a full disk) in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return std::unexpected(file.errorString());
    // The bytes go to a temporary file beside the target; a failure removes it (cancelWriting,
    // or commit itself) and leaves the target as it was. The bytes are on the disk before the
    // name is taken over.
    errno = 0;
    if (file.write(bytes) != bytes.size() || ::fsync(file.handle()) != 0) {
        const QString error = writeFailureSentence(file, info.absolutePath());
        file.cancelWriting();
        return std::unexpected(error);
    }
    errno = 0;
    if (!file.commit())
        return std::unexpected(writeFailureSentence(file, info.absolutePath()));
    return {};
}

namespace {

// Takes `target` for the finished file at `temporary` unless the name exists: an atomic
// rename that refuses to replace, or, where the file system lacks it, a hard link (which
// fails on an existing name too) followed by removing the temporary name.
// 0 when taken, else the errno.
int linkWithoutReplacing(int folder, const char* temporary, const char* target)
{
    if (::renameat2(folder, temporary, folder, target, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    if (::linkat(folder, temporary, folder, target, 0) != 0)
        return errno;
    ::unlinkat(folder, temporary, 0);
    return 0;
}

int linkWithoutReplacing(const QByteArray& temporary, const QByteArray& target)
{
    return linkWithoutReplacing(AT_FDCWD, temporary.constData(), target.constData());
}

} // namespace

std::expected<void, int> renameWithoutReplacing(const QString& from, const QString& to)
{
    if (const int error = linkWithoutReplacing(QFile::encodeName(from), QFile::encodeName(to)))
        return std::unexpected(error);
    return {};
}

std::expected<void, int> renameWithoutReplacingIn(int folder, const char* from, const char* to)
{
    if (const int error = linkWithoutReplacing(folder, from, to))
        return std::unexpected(error);
    return {};
}

bool nameIsTaken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

std::expected<QString, QString> writeNewFileAtomically(const std::function<QString(int)>& pathFor,
                                                       const QByteArray& bytes)
{
    const QFileInfo first(pathFor(1));
    if (!QDir().mkpath(first.absolutePath()))
        return std::unexpected(
            QStringLiteral("Could not create the folder %1.").arg(first.absolutePath()));
    QTemporaryFile temporary(first.absolutePath() + QStringLiteral("/.frambolt-XXXXXX"));
    if (!temporary.open())
        return std::unexpected(temporary.errorString());
    // Readable like any file the application saves, not only by its owner.
    errno = 0;
    if (temporary.write(bytes) != bytes.size() || !temporary.flush() ||
        ::fchmod(temporary.handle(), 0644) != 0 || ::fsync(temporary.handle()) != 0)
        return std::unexpected(writeFailureSentence(temporary, first.absolutePath()));
    const QByteArray temporaryName = QFile::encodeName(temporary.fileName());
    for (int attempt = 1;; ++attempt) {
        const QString path = pathFor(attempt);
        const int error = linkWithoutReplacing(temporaryName, QFile::encodeName(path));
        if (error == 0) {
            temporary.setAutoRemove(false);
            return path;
        }
        if (error != EEXIST)
            return std::unexpected(QString::fromLocal8Bit(std::strerror(error)));
    }
}

std::optional<FileStamp> fileStampOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileStamp{qint64(info.st_size),
                     qint64(info.st_mtim.tv_sec) * 1'000'000'000 + qint64(info.st_mtim.tv_nsec)};
}

std::expected<QByteArray, QString> readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(file.errorString());
    return file.readAll();
}

} // namespace frambolt
