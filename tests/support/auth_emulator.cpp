#include "support/auth_emulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <random>
#include <vector>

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

// `count` distinct ports free on 127.0.0.1 when this returns. The emulator cannot be told
// to let the OS choose, so they come from below the OS's range for ports it chooses
// (/proc/sys/net/ipv4/ip_local_port_range, 32768 and up here): no server elsewhere in the
// suite, all of which bind port 0, can be handed one of them meanwhile. Each is held while
// the next is chosen, so they differ.
std::vector<int> freeFixedPorts(int count)
{
    std::vector<int> ports;
    std::vector<int> held;
    std::random_device random;
    std::uniform_int_distribution<int> pick(20000, 32000);
    for (int attempt = 0; attempt < 1000 && int(ports.size()) < count; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int port = pick(random);
        sockaddr_in address = loopback(port);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            ports.push_back(port);
            held.push_back(fd);
        } else {
            ::close(fd);
        }
    }
    for (const int fd : held)
        ::close(fd);
    return ports;
}

// Whether the identity emulator itself answers on the port. Accepting a connection is not
// enough: while starting, the CLI probes each port it will use by listening on it for a
// moment, so a bare connect can succeed before the emulator serves and be refused right
// after.
bool emulatorAnswers(int port)
{
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(1);
    client.set_read_timeout(5);
    const auto reply = client.Get("/");
    if (!reply || reply->status != 200)
        return false;
    const auto body = nlohmann::json::parse(reply->body, nullptr, false);
    const nlohmann::json::json_pointer ready("/authEmulator/ready");
    return body.is_object() && body.contains(ready) && body[ready] == true;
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
    if (m_hostPort != 0) {
        httplib::Client client("127.0.0.1", m_hostPort);
        client.set_connection_timeout(5);
        client.Delete("/emulators/" + std::to_string(m_port));
    }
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
    if (startOnSharedHost())
        return true;
    // Another emulator of the suite may take a chosen port before this one binds it; the
    // emulator then stops saying so, and gets other ports.
    for (int attempt = 0; attempt < 3; ++attempt) {
        switch (startOnFreePorts(timeoutMs)) {
        case StartResult::ready: return true;
        case StartResult::portTaken: continue;
        case StartResult::failed: return false;
        }
    }
    return false;
}

bool AuthEmulator::startOnSharedHost()
{
    const QString portFile = qEnvironmentVariable("FRAMBOLT_AUTH_EMULATOR_HOST_FILE");
    if (portFile.isEmpty())
        return false;
    QFile file(portFile);
    if (!file.open(QIODevice::ReadOnly))
        return false; // the run's host did not start: this object starts an emulator itself
    const int hostPort = QString::fromUtf8(file.readAll()).trimmed().toInt();
    if (hostPort <= 0)
        return false;
    httplib::Client client("127.0.0.1", hostPort);
    client.set_connection_timeout(5);
    client.set_read_timeout(30);
    const auto reply = client.Post("/emulators", "", "application/json");
    if (!reply || reply->status != 200)
        return false;
    const auto body = nlohmann::json::parse(reply->body, nullptr, false);
    if (!body.is_object() || !body.contains("port") || !body["port"].is_number_integer())
        return false;
    const int port = body["port"].get<int>();
    if (!emulatorAnswers(port)) {
        client.Delete("/emulators/" + std::to_string(port));
        return false;
    }
    m_port = port;
    m_hostPort = hostPort;
    return true;
}

AuthEmulator::StartResult AuthEmulator::startOnFreePorts(int timeoutMs)
{
    const std::vector<int> ports = freeFixedPorts(3);
    if (ports.size() != 3) {
        m_error = QStringLiteral("No free loopback ports for the emulator.");
        return StartResult::failed;
    }
    m_port = ports[0];
    const int hub = ports[1];
    const int logging = ports[2];
    const nlohmann::json config{{"emulators",
                                 {{"auth", {{"host", "127.0.0.1"}, {"port", m_port}}},
                                  {"hub", {{"host", "127.0.0.1"}, {"port", hub}}},
                                  {"logging", {{"host", "127.0.0.1"}, {"port", logging}}},
                                  {"ui", {{"enabled", false}}},
                                  {"singleProjectMode", true}}}};
    QFile file(m_dir.filePath("firebase.json"));
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("Cannot write the emulator configuration.");
        return StartResult::failed;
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
        return StartResult::failed;
    }
    QElapsedTimer timer;
    timer.start();
    // Until it answers on its port, or exits.
    while (timer.elapsed() < timeoutMs && m_process->state() != QProcess::NotRunning) {
        if (emulatorAnswers(m_port))
            return StartResult::ready;
        m_process->waitForFinished(250);
    }
    QFile log(m_dir.filePath("emulator.log"));
    log.open(QIODevice::ReadOnly);
    const QString output = QString::fromUtf8(log.readAll());
    m_error = QStringLiteral("The emulator did not become ready:\n") + output;
    if (m_process->state() == QProcess::NotRunning &&
        output.contains(QStringLiteral(" is not open on ")))
        return StartResult::portTaken;
    return StartResult::failed;
}

QProcessEnvironment AuthEmulator::applicationEnvironment() const
{
    QProcessEnvironment environment;
    environment.insert("FRAMBOLT_FIREBASE_API_KEY", "local-emulator-key");
    environment.insert("FRAMBOLT_FIREBASE_AUTH_DOMAIN", "demo-frambolt.local");
    environment.insert("FRAMBOLT_FIREBASE_PROJECT_ID", projectID());
    environment.insert("FRAMBOLT_FIREBASE_STORAGE_BUCKET", "demo-frambolt.local");
    environment.insert("FRAMBOLT_FIREBASE_MESSAGING_SENDER_ID", "0");
    environment.insert("FRAMBOLT_FIREBASE_APP_ID", "1:0:web:local");
    environment.insert("FIREBASE_AUTH_EMULATOR_HOST", host());
    return environment;
}

} // namespace frambolt::test
