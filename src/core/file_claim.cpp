#include "core/file_claim.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace frambolt {

namespace {

bool sameFile(int fd, const QByteArray& path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The files this process claims, by device and inode.
using FileIdentity = std::pair<dev_t, ino_t>;
std::mutex claimedMutex;
std::multiset<FileIdentity>& claimedFiles()
{
    static std::multiset<FileIdentity> files;
    return files;
}

std::optional<FileIdentity> identityOf(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

void noteClaim(int fd)
{
    if (const auto identity = identityOf(fd)) {
        const std::lock_guard lock(claimedMutex);
        claimedFiles().insert(*identity);
    }
}

void forgetClaim(int fd)
{
    if (const auto identity = identityOf(fd)) {
        const std::lock_guard lock(claimedMutex);
        if (const auto found = claimedFiles().find(*identity); found != claimedFiles().end())
            claimedFiles().erase(found);
    }
}

bool isClaimedHere(const QByteArray& path)
{
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return false;
    const std::lock_guard lock(claimedMutex);
    return claimedFiles().contains(FileIdentity{info.st_dev, info.st_ino});
}

bool lockShared(int fd)
{
    int locked = 0;
    do
        locked = ::flock(fd, LOCK_SH);
    while (locked < 0 && errno == EINTR);
    return locked == 0;
}

constexpr int kNameTaken = -2;

// A new file at `path` that is claimed before its name appears, so that no clean-up can take
// it in between: made nameless in `folder`, locked, then linked under the name. Its descriptor;
// kNameTaken when a file of that name appeared meanwhile; -1 when the folder's file system
// makes no nameless files (the caller then creates the file by name).
int createClaimed(const QByteArray& path, const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    // Linking a descriptor by its /proc name needs no privilege, unlike AT_EMPTY_PATH.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (lockShared(fd) &&
        ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0)
        return fd;
    const int result = errno == EEXIST ? kNameTaken : -1;
    ::close(fd);
    return result;
}

} // namespace

FileClaim::FileClaim(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // A clean-up that took the file between our open and our lock removed it: the name then
    // names no file, or another one, and the claim is taken again on what is there now.
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(encoded.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            fd = createClaimed(encoded, folder);
            if (fd >= 0) {
                m_fd = fd;
                noteClaim(fd);
                return;
            }
            if (fd == kNameTaken)
                continue;
            fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        }
        if (fd < 0)
            return;
        if (!lockShared(fd)) {
            ::close(fd);
            return;
        }
        if (sameFile(fd, encoded)) {
            m_fd = fd;
            noteClaim(fd);
            return;
        }
        ::close(fd);
    }
}

FileClaim::~FileClaim()
{
    if (m_fd >= 0) {
        forgetClaim(m_fd);
        ::close(m_fd);
    }
}

FileClaim::FileClaim(FileClaim&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FileClaim& FileClaim::operator=(FileClaim&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0) {
            forgetClaim(m_fd);
            ::close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool discardWorkFile(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (isClaimedHere(encoded)) {
        int result = 0;
        do
            result = ::truncate(encoded.constData(), 0);
        while (result < 0 && errno == EINTR);
        return result == 0;
    }
    return ::unlink(encoded.constData()) == 0 || errno == ENOENT;
}

std::optional<qint64> removeUnclaimedFile(const QString& path, QString* why)
{
    if (why)
        why->clear();
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (why && errno != ENOENT)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    std::optional<qint64> removed;
    struct stat info {};
    // Held while the name goes, so that no writer claims the file in between.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        sameFile(fd, encoded)) {
        if (::unlink(encoded.constData()) == 0)
            removed = qint64(info.st_size);
        else if (why)
            *why = QString::fromLocal8Bit(std::strerror(errno));
    }
    ::close(fd);
    return removed;
}

} // namespace frambolt
