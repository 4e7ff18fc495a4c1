/*
 * Turns logind's PrepareForSleep signal on the system bus into willSleep and didWake, through one
 * shared monitor.
 */
#include "app/model/services/system_sleep_monitor.h"

#include "core/main_thread_check.h"

#include <QDBusConnection>

namespace frambolt {

SystemSleepMonitor& SystemSleepMonitor::instance()
{
    // Created on first use and never deleted, so it is not torn down among the statics at exit.
    static SystemSleepMonitor* monitor = new SystemSleepMonitor;
    return *monitor;
}

SystemSleepMonitor::SystemSleepMonitor()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    // Tried once, in the constructor: without a system bus the monitor still exists but hears no
    // sleep signal.
    if (bus.isConnected())
        bus.connect(QStringLiteral("org.freedesktop.login1"),
                    QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"),
                    QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
}

void SystemSleepMonitor::prepareForSleep(bool sleeping)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // logind sends true just before the machine sleeps and false after it wakes.
    if (sleeping)
        emit willSleep();
    else
        emit didWake();
}

} // namespace frambolt
