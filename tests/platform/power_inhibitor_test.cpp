// The logind backend of the power inhibitor against a stand-in login1 manager on a private
// D-Bus bus (no logind runs here): the call it makes, the lock's descriptor held until the
// release, and logind's refusal given back by its error name.

#include "platform/power_inhibitor.h"

#include "support/event_loop_waits.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <atomic>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace frambolt {

// The manager's Inhibit: hands out the write end of a pipe and keeps the read end, so the
// test sees when the client closes its lock. It answers on a thread of its own (ServingThread)
// while the client's blocking call waits on the main thread, where the client belongs.
class FakeLogindManager final : public QDBusVirtualObject {
public:
    QStringList calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    int lastReadEnd() const
    {
        std::lock_guard lock(m_mutex);
        return m_readEnd;
    }
    void refuse(bool refuse) { m_refuse = refuse; }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QStringLiteral("Inhibit"))
            return false;
        std::lock_guard lock(m_mutex);
        QStringList args;
        for (const QVariant& argument : message.arguments())
            args << argument.toString();
        m_calls << args.join(QLatin1Char('|'));
        if (m_refuse) {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                         QStringLiteral("Permission denied")));
            return true;
        }
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return false;
        m_readEnd = ends[0];
        const QDBusUnixFileDescriptor handed(ends[1]); // duplicates it
        ::close(ends[1]);
        connection.send(message.createReply(QVariant::fromValue(handed)));
        return true;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_calls;
    int m_readEnd = -1;
    std::atomic<bool> m_refuse = false;
};

namespace {

// Delivers `object`'s events (the bus's calls of a virtual object among them) on a thread of
// its own for as long as it lives, as logind answers from a process of its own.
class ServingThread {
public:
    explicit ServingThread(QObject& object)
    {
        m_thread.start();
        object.moveToThread(&m_thread);
    }
    ~ServingThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    ServingThread(const ServingThread&) = delete;
    ServingThread& operator=(const ServingThread&) = delete;

private:
    QThread m_thread;
};

// True once every writer of the pipe whose read end is `fd` has closed it.
bool writerClosed(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
}

TEST(LogindPowerInhibitor, HoldsTheLockUntilReleasedAndNamesARefusal)
{
    QTemporaryDir dir;
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"),
               QStringLiteral("--print-address"),
               QStringLiteral("--address=unix:path=") + dir.filePath(QStringLiteral("bus"))});
    ASSERT_TRUE(bus.waitForReadyRead(30000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();

    FakeLogindManager manager;
    ServingThread serving(manager);
    QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("logind"));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.login1")));
    ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &manager));
    {
        LogindPowerInhibitor inhibitor(
            QDBusConnection::connectToBus(address, QStringLiteral("client")));
        auto lock = inhibitor.inhibit({QStringLiteral("idle"), QStringLiteral("Frambolt"),
                                       QStringLiteral("Frambolt is exporting video"),
                                       QStringLiteral("block")});
        ASSERT_TRUE(lock) << lock.error().toStdString();
        EXPECT_EQ(manager.calls(), QStringList{"idle|Frambolt|Frambolt is exporting video|block"});
        const int readEnd = manager.lastReadEnd();
        ASSERT_GE(readEnd, 0);
        EXPECT_FALSE(writerClosed(readEnd)); // held
        inhibitor.release(*lock);
        EXPECT_TRUE(test::waitFor([&] { return writerClosed(readEnd); }));
        ::close(readEnd);

        manager.refuse(true);
        auto refused = inhibitor.inhibit({QStringLiteral("sleep"), QStringLiteral("Frambolt"),
                                          QStringLiteral("Frambolt is exporting video"),
                                          QStringLiteral("delay")});
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), "org.freedesktop.DBus.Error.AccessDenied");
    }
    // Without a bus nothing is held, and the reason says so.
    LogindPowerInhibitor offline(QDBusConnection(QStringLiteral("no such connection")));
    auto none = offline.inhibit({QStringLiteral("idle"), {}, {}, QStringLiteral("block")});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "org.freedesktop.DBus.Error.Disconnected");

    service.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    bus.terminate();
    bus.waitForFinished();
}

} // namespace
} // namespace frambolt
