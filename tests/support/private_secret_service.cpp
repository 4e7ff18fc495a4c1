#include "support/private_secret_service.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>
#include <QUuid>

namespace frambolt::test {

PrivateSecretService::PrivateSecretService()
{
    m_saved = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")
                  ? std::optional(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
                  : std::nullopt;
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    m_running = startBus() && startKeyring() && waitForSecretService();
}

bool PrivateSecretService::waitForSecretService()
{
    // The daemon can return before its service has a name on a loaded machine. The bus has no
    // service activation, so a call made too early would fail rather than start a second,
    // locked keyring that waits for a password prompt nobody answers.
    const QString connectionName = QStringLiteral("frambolt-test-secret-service-probe");
    bool registered = false;
    {
        QDBusConnection bus =
            QDBusConnection::connectToBus(QString::fromUtf8(m_address), connectionName);
        const QDeadlineTimer deadline(30'000);
        while (bus.isConnected() && !deadline.hasExpired()) {
            registered =
                bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
            if (registered)
                break;
            QThread::msleep(20);
        }
    }
    QDBusConnection::disconnectFromBus(connectionName);
    if (!registered)
        m_error = QStringLiteral("the Secret Service never appeared on the private bus");
    return registered;
}

bool PrivateSecretService::startBus()
{
    // A session bus that starts no services on demand (no service folders): only the keyring
    // started below serves the secrets. It prints its address once it accepts connections.
    const QString config = QDir(m_dir.path()).filePath(QStringLiteral("bus.conf"));
    QFile configFile(config);
    if (!configFile.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("the bus configuration could not be written");
        return false;
    }
    const QString socket = QDir(m_dir.path()).filePath(QStringLiteral("bus"));
    configFile.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                         .arg(socket.toHtmlEscaped())
                         .toUtf8());
    configFile.close();
    m_bus.setStandardErrorFile(QDir(m_dir.path()).filePath(QStringLiteral("bus.log")));
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(10'000)) {
        m_error = QStringLiteral("dbus-daemon could not be started: ") + m_bus.errorString();
        return false;
    }
    while (!m_bus.canReadLine() && m_bus.waitForReadyRead(10'000)) {
    }
    m_address = m_bus.readLine().trimmed();
    if (m_address.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon printed no address");
        return false;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address);
    return true;
}

bool PrivateSecretService::startKeyring()
{
    // --daemonize returns once the service is on the bus; the daemon leaves with the bus.
    // --unlock reads the password of the login collection it creates from stdin. An empty one
    // creates none, so it gets a random one that nothing needs to know.
    const QString home = m_dir.path();
    QDir(home).mkpath(QStringLiteral("data"));
    QDir(home).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(QDir(home).filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir(home).filePath(QStringLiteral("runtime")));
    QProcess keyring;
    keyring.setProcessEnvironment(env);
    keyring.setStandardOutputFile(QProcess::nullDevice());
    keyring.setStandardErrorFile(QDir(home).filePath(QStringLiteral("keyring.log")));
    keyring.start(QStringLiteral("gnome-keyring-daemon"),
                  {QStringLiteral("--daemonize"), QStringLiteral("--unlock"),
                   QStringLiteral("--components=secrets")});
    if (!keyring.waitForStarted(10'000)) {
        m_error =
            QStringLiteral("gnome-keyring-daemon could not be started: ") + keyring.errorString();
        return false;
    }
    keyring.write(QUuid::createUuid().toByteArray(QUuid::Id128));
    keyring.closeWriteChannel();
    if (!keyring.waitForFinished(30'000) || keyring.exitStatus() != QProcess::NormalExit ||
        keyring.exitCode() != 0) {
        QFile log(QDir(home).filePath(QStringLiteral("keyring.log")));
        log.open(QIODevice::ReadOnly);
        m_error =
            QStringLiteral("gnome-keyring-daemon failed: ") + QString::fromUtf8(log.readAll());
        return false;
    }
    return true;
}

PrivateSecretService::~PrivateSecretService()
{
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        m_bus.waitForFinished(10'000);
    }
    if (m_saved)
        qputenv("DBUS_SESSION_BUS_ADDRESS", *m_saved);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace frambolt::test
