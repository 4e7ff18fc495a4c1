/*
 * Runs a private dbus-daemon and puts an object on it that notes each request and sends no reply.
 * The constructor saves the caller's bus address, then startBus() launches the daemon and
 * publishes its address in the environment, and serveFileManager() connects to that address and
 * claims the service name. A request sent to that name ends in handleMessage(), whose list calls()
 * hands out under the same mutex. The destructor undoes this in reverse: connection, daemon,
 * environment.
 */
#include "support/silent_file_manager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QMutexLocker>

namespace frambolt::test {

namespace {

const QString kConnectionName = QStringLiteral("frambolt-test-silent-file-manager");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");

} // namespace

bool SilentFileManager::handleMessage(const QDBusMessage& message, const QDBusConnection&)
{
    // The lock lets calls() copy the list on one thread while a request is being added on another.
    QMutexLocker lock(&m_mutex);
    m_calls << message.member();
    // With true Qt takes the message as handled and sends no error reply, so the caller stays
    // waiting until its own timeout.
    return true; // taken, never answered
}

QStringList SilentFileManager::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

SilentFileManagerBus::SilentFileManagerBus()
{
    // Saved before the first return, because the destructor restores the variable even when no bus
    // was started. An unset variable is kept as nullopt, apart from one that is set but empty.
    m_saved = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")
                  ? std::optional(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
                  : std::nullopt;
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    m_running = startBus() && serveFileManager();
}

SilentFileManagerBus::~SilentFileManagerBus()
{
    // Set as soon as the connection stands, so a connection whose object or name could not be
    // registered is closed here too.
    if (m_serving) {
        QDBusConnection(kConnectionName).unregisterObject(kPath);
        QDBusConnection::disconnectFromBus(kConnectionName);
    }
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.kill();
        m_bus.waitForFinished(5000);
    }
    m_saved ? qputenv("DBUS_SESSION_BUS_ADDRESS", *m_saved) : qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

bool SilentFileManagerBus::startBus()
{
    // A session bus that starts no services on demand: only the file manager below serves.
    // It prints its address once it accepts connections.
    const QString config = QDir(m_dir.path()).filePath(QStringLiteral("bus.conf"));
    QFile configFile(config);
    if (!configFile.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("the bus configuration could not be written");
        return false;
    }
    // The socket path goes into XML text, hence the escaping.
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
                         .arg(QDir(m_dir.path()).filePath(QStringLiteral("bus")).toHtmlEscaped())
                         .toUtf8());
    // Closing flushes the text to the file, which the daemon reads as it starts.
    configFile.close();
    m_bus.setStandardErrorFile(QDir(m_dir.path()).filePath(QStringLiteral("bus.log")));
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(10'000)) {
        m_error = QStringLiteral("dbus-daemon could not be started: ") + m_bus.errorString();
        return false;
    }
    // The loop ends on a complete line, or when 10 seconds pass without output or the daemon
    // exits; in the last two cases the address normally comes out empty and is reported below.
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

bool SilentFileManagerBus::serveFileManager()
{
    // A connection under its own name leaves the process's shared session-bus connection unmade,
    // for the code under test to open later.
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromUtf8(m_address), kConnectionName);
    m_serving = bus.isConnected();
    // The object is registered before the name, so whoever sees the service appear already finds
    // the object behind it.
    if (!m_serving || !bus.registerVirtualObject(kPath, &m_fileManager) ||
        !bus.registerService(QStringLiteral("org.freedesktop.FileManager1"))) {
        m_error = QStringLiteral("the file manager could not be put on the private bus");
        return false;
    }
    return true;
}

} // namespace frambolt::test
