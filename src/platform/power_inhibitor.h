#pragma once

// Holds the system back from sleeping while long work runs: an inhibitor lock of systemd-logind
// (org.freedesktop.login1.Manager.Inhibit on the system bus). "idle" with mode "block" keeps
// the machine from idle sleep (the display may still sleep); "sleep" with mode "delay" gives
// the application a moment to wind down when the system is about to sleep. A lock lasts until
// it is released.
//
// Thread contract: main thread only.

#include <QDBusConnection>
#include <QString>

#include <expected>
#include <map>
#include <memory>

class QDBusUnixFileDescriptor;

namespace frambolt {

struct PowerInhibitRequest {
    QString what; // "idle", "sleep", …
    QString who;  // the application's name
    QString why;  // shown to the user by the system
    QString mode; // "block" or "delay"
};

class PowerInhibitor {
public:
    using LockID = quint32;

    virtual ~PowerInhibitor() = default;
    // A held lock (never 0), or the name of the error that refused it (a D-Bus error name
    // such as "org.freedesktop.DBus.Error.AccessDenied").
    virtual std::expected<LockID, QString> inhibit(const PowerInhibitRequest& request) = 0;
    // Gives the lock back; an unknown or released lock changes nothing.
    virtual void release(LockID lock) = 0;
};

// The logind backend: each lock is the file descriptor logind hands out, closed on release.
class LogindPowerInhibitor final : public PowerInhibitor {
public:
    explicit LogindPowerInhibitor(QDBusConnection bus = QDBusConnection::systemBus());
    ~LogindPowerInhibitor() override;

    std::expected<LockID, QString> inhibit(const PowerInhibitRequest& request) override;
    void release(LockID lock) override;

private:
    QDBusConnection m_bus;
    LockID m_next = 1;
    std::map<LockID, std::unique_ptr<QDBusUnixFileDescriptor>> m_locks;
};

} // namespace frambolt
