#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace frambolt::test {

// A private D-Bus session bus with gnome-keyring's Secret Service on it, its default
// collection unlocked and kept in a temporary folder, reached through
// DBUS_SESSION_BUS_ADDRESS for the life of the object (the previous value comes back
// afterwards). Make it before anything in the process connects to the session bus: the
// process keeps its first session-bus connection.
class PrivateSecretService {
public:
    PrivateSecretService();
    ~PrivateSecretService();
    PrivateSecretService(const PrivateSecretService&) = delete;
    PrivateSecretService& operator=(const PrivateSecretService&) = delete;

    bool isRunning() const { return m_running; }
    // What went wrong when it is not running.
    QString error() const { return m_error; }

private:
    bool startBus();
    bool startKeyring();
    bool waitForSecretService();

    QTemporaryDir m_dir;
    QProcess m_bus;
    QByteArray m_address;
    std::optional<QByteArray> m_saved;
    bool m_running = false;
    QString m_error;
};

} // namespace frambolt::test
