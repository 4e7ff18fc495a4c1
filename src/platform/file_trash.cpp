#include "platform/file_trash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace frambolt::FileTrash {

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

std::optional<dev_t> deviceOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st.st_dev;
}

// The outermost folder above `path` on the same device: the file system's top folder.
QString topDirectory(const QString& path, dev_t device)
{
    QString top = QFileInfo(path).absolutePath();
    while (true) {
        const QString parent = QFileInfo(top).absolutePath();
        if (parent == top)
            return top;
        const auto parentDevice = deviceOf(parent);
        if (!parentDevice || *parentDevice != device)
            return top;
        top = parent;
    }
}

bool makePrivateDirectory(const QString& path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || errno == EEXIST) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    return false;
}

bool makeTrash(const QString& trash)
{
    return QDir().mkpath(QFileInfo(trash).absolutePath()) && makePrivateDirectory(trash) &&
           makePrivateDirectory(trash + QStringLiteral("/files")) &&
           makePrivateDirectory(trash + QStringLiteral("/info"));
}

// <top>/.Trash/<uid> when the administrator's shared folder is usable (a sticky folder, not
// a link), else <top>/.Trash-<uid>.
QString topTrashDirectory(const QString& top)
{
    const QString uid = QString::number(::getuid());
    const QString shared = top + QStringLiteral("/.Trash");
    struct stat st {};
    if (::lstat(QFile::encodeName(shared).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        (st.st_mode & S_ISVTX))
        return shared + QLatin1Char('/') + uid;
    return top + QStringLiteral("/.Trash-") + uid;
}

// "clip.mov", then "clip.2.mov", "clip.3.mov", … (the whole name is the stem without a dot).
QString candidateName(const QString& fileName, int attempt)
{
    if (attempt == 1)
        return fileName;
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return fileName + QStringLiteral(".%1").arg(attempt);
    return fileName.left(dot) + QStringLiteral(".%1").arg(attempt) + fileName.mid(dot);
}

// Reserves a name with its info file (created exclusively, so two deleters never share a
// name), then renames the file into the trash. EXDEV: the trash lies on another file system.
std::expected<QString, int> moveInto(const QString& trash, const QString& path,
                                     const QString& recordedPath)
{
    const QString fileName = QFileInfo(path).fileName();
    const QByteArray info =
        QByteArrayLiteral("[Trash Info]\nPath=") + QUrl::toPercentEncoding(recordedPath, "/") +
        QByteArrayLiteral("\nDeletionDate=") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() +
        '\n';
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const QString name = candidateName(fileName, attempt);
        const QByteArray infoPath = QFile::encodeName(trash + QStringLiteral("/info/") + name +
                                                      QStringLiteral(".trashinfo"));
        const QString target = trash + QStringLiteral("/files/") + name;
        const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return std::unexpected(errno);
        }
        const bool written = ::write(fd, info.constData(), size_t(info.size())) == info.size();
        const int closeResult = ::close(fd);
        if (!written || closeResult != 0) {
            const int code = errno ? errno : EIO;
            ::unlink(infoPath.constData());
            return std::unexpected(code);
        }
        // A file already in files/ without its info (left by a crash) is never replaced.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            ::unlink(infoPath.constData());
            continue;
        }
        if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) !=
            0) {
            const int code = errno;
            ::unlink(infoPath.constData());
            return std::unexpected(code);
        }
        return target;
    }
    return std::unexpected(EEXIST);
}

} // namespace

QString homeTrashDirectory()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data + QStringLiteral("/Trash"));
}

std::expected<QString, QString> moveToTrash(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const auto device = deviceOf(absolute);
    if (!device)
        return std::unexpected(systemError(errno));
    // The file's folder must let us take the file away before any trash is made for it.
    if (::access(QFile::encodeName(QFileInfo(absolute).absolutePath()).constData(), W_OK | X_OK) !=
        0)
        return std::unexpected(systemError(errno));

    // A file on the home trash's file system goes to the home trash or nowhere.
    const QString home = homeTrashDirectory();
    QString existing = home;
    while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
        existing = QFileInfo(existing).absolutePath();
    if (const auto homeDevice = deviceOf(existing); homeDevice && *homeDevice == *device) {
        if (!makeTrash(home))
            return std::unexpected(QStringLiteral("The Trash folder cannot be made"));
        const auto moved = moveInto(home, absolute, absolute);
        if (!moved)
            return std::unexpected(systemError(moved.error()));
        return *moved;
    }
    // Another file system: its own trash, recording the path below its top folder.
    const QString top = topDirectory(absolute, *device);
    const QString trash = topTrashDirectory(top);
    if (!makeTrash(trash))
        return std::unexpected(QStringLiteral("No trash can be made on this file system"));
    const QString relative = QDir(top).relativeFilePath(absolute);
    const auto moved = moveInto(trash, absolute, relative);
    if (!moved)
        return std::unexpected(systemError(moved.error()));
    return *moved;
}

} // namespace frambolt::FileTrash
