/*
 * Holds an exclusive flock through a descriptor that lives as long as the object. The first
 * tryLock() opens the file and keeps it open even when the lock is refused, so a later call only
 * repeats the flock.
 */
#include "platform/instance_lock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace frambolt {

InstanceLock::InstanceLock(QString path) : m_path(std::move(path)) {}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // lets the lock go; the file stays for the next copy
}

QString InstanceLock::pathFor(const QString& name)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    QString folder;
    // An empty variable counts as unset.
    if (runtime && *runtime) {
        folder = QFile::decodeName(runtime);
    } else {
        folder = QDir::tempPath() + QStringLiteral("/frambolt-runtime-%1").arg(::getuid());
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    }
    return folder + QLatin1Char('/') + name + QStringLiteral(".lock");
}

bool InstanceLock::tryLock()
{
    if (m_locked)
        return true;
    if (m_fd < 0) {
        // Never through a link someone else put there.
        m_fd = ::open(QFile::encodeName(m_path).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0) {
            m_lastError = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        m_lastError.clear();
    }
    // LOCK_NB makes a held lock fail at once instead of waiting, so only a call interrupted by a
    // signal is repeated. A refusal leaves lastError() empty, which tells it from a file that
    // could not be opened.
    int result = 0;
    do
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (result < 0 && errno == EINTR);
    m_locked = result == 0;
    return m_locked;
}

} // namespace frambolt
