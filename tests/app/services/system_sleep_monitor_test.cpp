// The sleep monitor against a stand-in logind on a private D-Bus bus (no logind runs here):
// logind's PrepareForSleep before sleeping and after waking, in order, and the same signal from
// another client of the bus ignored.

#include "app/services/system_sleep_monitor.h"

#include "support/event_loop_waits.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

QDBusMessage prepareForSleep(bool sleeping)
{
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"));
    signal << sleeping;
    return signal;
}

TEST(SystemSleepMonitor, ReportsLogindsSleepAndWakeAndNoOneElses)
{
    QTemporaryDir dir;
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"),
               QStringLiteral("--print-address"),
               QStringLiteral("--address=unix:path=") + dir.filePath(QStringLiteral("bus"))});
    ASSERT_TRUE(bus.waitForReadyRead(30000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    {
        QDBusConnection logind = QDBusConnection::connectToBus(address, QStringLiteral("logind"));
        ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
        QDBusConnection other = QDBusConnection::connectToBus(address, QStringLiteral("other"));
        ASSERT_TRUE(other.isConnected());

        SystemSleepMonitor monitor(QDBusConnection::connectToBus(address, QStringLiteral("app")));
        QStringList heard;
        QObject::connect(&monitor, &SystemSleepMonitor::willSleep, [&] { heard << "sleep"; });
        QObject::connect(&monitor, &SystemSleepMonitor::didWake, [&] { heard << "wake"; });

        ASSERT_TRUE(logind.send(prepareForSleep(true)));
        ASSERT_TRUE(test::waitFor([&] { return heard.size() == 1; }));
        ASSERT_TRUE(logind.send(prepareForSleep(false)));
        ASSERT_TRUE(test::waitFor([&] { return heard.size() == 2; }));
        EXPECT_EQ(heard.join(QLatin1Char(' ')).toStdString(), "sleep wake");

        // A client that is not logind says the system sleeps; the bus has routed its signal
        // once it answers a call after it, and logind's wake that follows is the only one heard.
        ASSERT_TRUE(other.send(prepareForSleep(true)));
        ASSERT_EQ(other.interface()->serviceOwner(QStringLiteral("org.freedesktop.login1")).value(),
                  logind.baseService());
        ASSERT_TRUE(logind.send(prepareForSleep(false)));
        ASSERT_TRUE(test::waitFor([&] { return heard.size() >= 3; }));
        test::settle();
        EXPECT_EQ(heard.join(QLatin1Char(' ')).toStdString(), "sleep wake wake");
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
    QDBusConnection::disconnectFromBus(QStringLiteral("other"));
    QDBusConnection::disconnectFromBus(QStringLiteral("app"));
    bus.terminate();
    bus.waitForFinished();
}

} // namespace
} // namespace frambolt
