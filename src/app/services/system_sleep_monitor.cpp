#include "app/services/system_sleep_monitor.h"

#include "core/main_thread_check.h"

namespace frambolt {

SystemSleepMonitor::SystemSleepMonitor(QDBusConnection bus, QObject* parent) : QObject(parent)
{
    // Only logind's own signal counts: the match names its bus name, so another client of the
    // bus that sends PrepareForSleep is not heard.
    if (bus.isConnected())
        bus.connect(QStringLiteral("org.freedesktop.login1"),
                    QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"),
                    QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
}

void SystemSleepMonitor::prepareForSleep(bool sleeping)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (sleeping)
        emit willSleep();
    else
        emit didWake();
}

} // namespace frambolt
