#include "support/private_secret_service.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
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
    m_running = startBus() && startKeyring();
}

bool PrivateSecretService::startBus()
{
    // The bus prints its address once it accepts connections.
    m_bus.setStandardErrorFile(QDir(m_dir.path()).filePath(QStringLiteral("bus.log")));
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1"),
                 QStringLiteral("--address=unix:path=") + QDir(m_dir.path()).filePath("bus")});
    if (!m_bus.waitForStarted(10'000)) {
        m_error = QStringLiteral("dbus-daemon could not be started: ") + m_bus.errorString();
        return false;
    }
    while (!m_bus.canReadLine() && m_bus.waitForReadyRead(10'000)) {
    }
    const QByteArray address = m_bus.readLine().trimmed();
    if (address.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon printed no address");
        return false;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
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
