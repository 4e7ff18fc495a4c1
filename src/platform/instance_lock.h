#pragma once

// The lock that makes one copy of the application the only one of its user: an exclusive
// flock(2) on a lock file in the user's runtime folder, taken or refused in one system call,
// so two launches however close together never both hold it. The kernel lets it go when the
// holder ends, also when it is killed, so no lock outlives its copy.
//
// Thread contract: one thread at a time. Usable before any Qt application object exists.

#include <QString>

namespace frambolt {

class InstanceLock {
public:
    // `path`: the lock file (created when missing). Nothing is taken yet.
    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // The lock file for `name`: "<name>.lock" in $XDG_RUNTIME_DIR when it is set, else in a
    // "frambolt-runtime-<uid>" folder (mode 0700) of the temporary folder.
    static QString pathFor(const QString& name);

    // Takes the lock without waiting; true when this object holds it (also when it did
    // already). False when another holder has it or the file cannot be opened (see
    // lastError()).
    bool tryLock();
    bool isLocked() const { return m_locked; }
    const QString& path() const { return m_path; }
    // Why the lock file could not be opened; empty when it could.
    const QString& lastError() const { return m_lastError; }

private:
    QString m_path;
    QString m_lastError;
    int m_fd = -1;
    bool m_locked = false;
};

} // namespace frambolt
