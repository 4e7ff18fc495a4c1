#include "support/auth_emulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace frambolt::test {

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port the OS hands out for 127.0.0.1 (free when this returns).
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Whether something accepts connections on the port.
bool answers(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(port);
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

} // namespace

QString AuthEmulator::sourceDir()
{
    const QString configured = qEnvironmentVariable("FRAMBOLT_SOURCE_DIR");
    if (!configured.isEmpty())
        return configured;
    // From the test executable up to the folder that holds the sources.
    QDir dir(QCoreApplication::applicationDirPath());
    do {
        if (QFileInfo::exists(dir.filePath("resources/cloud_config.json")))
            return dir.path();
    } while (dir.cdUp());
    return {};
}

QString AuthEmulator::cliPath()
{
    const QString configured = qEnvironmentVariable("FRAMBOLT_FIREBASE_CLI");
    if (!configured.isEmpty())
        return configured;
    return sourceDir() + "/.cache/node/node_modules/.bin/firebase";
}

AuthEmulator::AuthEmulator() = default;

AuthEmulator::~AuthEmulator()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(15'000)) {
            m_process->kill();
            m_process->waitForFinished(5'000);
        }
    }
}

QString AuthEmulator::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

bool AuthEmulator::start(int timeoutMs)
{
    if (!QFileInfo(cliPath()).isExecutable()) {
        m_error = QStringLiteral("The emulator CLI is not installed at %1.").arg(cliPath());
        return false;
    }
    m_port = freePort();
    const int hub = freePort();
    const int logging = freePort();
    const nlohmann::json config{
        {"emulators",
         {{"auth", {{"host", "127.0.0.1"}, {"port", m_port}}},
          {"hub", {{"host", "127.0.0.1"}, {"port", hub}}},
          {"logging", {{"host", "127.0.0.1"}, {"port", logging}}},
          {"ui", {{"enabled", false}}},
          {"singleProjectMode", true}}}};
    QFile file(m_dir.filePath("firebase.json"));
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("Cannot write the emulator configuration.");
        return false;
    }
    file.write(QByteArray::fromStdString(config.dump()));
    file.close();

    m_process = std::make_unique<QProcess>();
    m_process->setWorkingDirectory(m_dir.path());
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setStandardOutputFile(m_dir.filePath("emulator.log"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", m_dir.path()); // the CLI keeps its own settings under HOME
    env.insert("NO_UPDATE_NOTIFIER", "1");
    m_process->setProcessEnvironment(env);
    m_process->start(cliPath(), {"emulators:start", "--only", "auth", "--project", projectID()});
    if (!m_process->waitForStarted(10'000)) {
        m_error = QStringLiteral("The emulator did not start.");
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (m_process->state() == QProcess::NotRunning)
            break;
        if (answers(m_port))
            return true;
        QThread::msleep(250);
    }
    QFile log(m_dir.filePath("emulator.log"));
    log.open(QIODevice::ReadOnly);
    m_error = QStringLiteral("The emulator did not become ready:\n") + QString::fromUtf8(log.readAll());
    return false;
}

} // namespace frambolt::test
