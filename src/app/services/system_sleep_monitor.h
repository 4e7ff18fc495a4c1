#pragma once

// Tells the application when the system is about to sleep and when it has woken, from
// logind's PrepareForSleep signal on the system bus. Without a system bus (or logind) it
// simply never reports.
//
// Thread contract: main thread only.

#include <QDBusConnection>
#include <QObject>

namespace frambolt {

// The shell makes one and hands it to whoever follows sleep and wake (the editor windows).
class SystemSleepMonitor : public QObject {
    Q_OBJECT
public:
    // Follows logind on `bus` (the system bus; a test gives a private one).
    explicit SystemSleepMonitor(QDBusConnection bus = QDBusConnection::systemBus(),
                                QObject* parent = nullptr);

public slots:
    // logind's PrepareForSleep: true before sleeping, false after waking.
    void prepareForSleep(bool sleeping);

signals:
    void willSleep();
    void didWake();
};

} // namespace frambolt
