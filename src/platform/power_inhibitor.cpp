/*
 * Takes sleep locks by a blocking call to logind and keeps the file descriptor each call returns
 * in a map under a numeric id. The descriptor is the lock, so erasing the map entry, or destroying
 * the object, gives it back.
 */
#include "platform/power_inhibitor.h"

#include "core/main_thread_check.h"

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

namespace frambolt {

namespace {

// Bounds how long the main thread can stall if logind does not answer.
constexpr int kInhibitTimeoutMs = 3000;

} // namespace

LogindPowerInhibitor::LogindPowerInhibitor(QDBusConnection bus) : m_bus(std::move(bus)) {}

// Defined here because destroying the map needs the complete QDBusUnixFileDescriptor, which the
// header only forward-declares.
LogindPowerInhibitor::~LogindPowerInhibitor() = default;

std::expected<PowerInhibitor::LockID, QString>
LogindPowerInhibitor::inhibit(const PowerInhibitRequest& request)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_bus.isConnected())
        return std::unexpected(QStringLiteral("org.freedesktop.DBus.Error.Disconnected"));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << request.what << request.who << request.why << request.mode;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kInhibitTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return std::unexpected(reply.errorName());
    if (reply.arguments().isEmpty())
        return std::unexpected(QStringLiteral("org.freedesktop.DBus.Error.InvalidSignature"));
    // An argument of another type casts to an invalid descriptor, so the check below covers that
    // too.
    const auto descriptor = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().first());
    if (!descriptor.isValid())
        return std::unexpected(QStringLiteral("org.freedesktop.DBus.Error.InvalidSignature"));
    const LockID id = m_next++;
    m_locks.emplace(id, std::make_unique<QDBusUnixFileDescriptor>(descriptor));
    return id;
}

void LogindPowerInhibitor::release(LockID lock)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_locks.erase(lock); // closing logind's descriptor ends the lock
}

} // namespace frambolt
