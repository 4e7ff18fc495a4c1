#include "app/windows/shell/single_instance.h"

#include "core/main_thread_check.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <unistd.h>

namespace frambolt {

namespace {
// Messages are one JSON object per connection, ended by a newline; the answer likewise.
constexpr qint64 kMaxMessageBytes = 1 << 20;

// The socket lies beside the lock file, in the same folder, so the copy a later launch
// reaches is the one whose lock stopped it. A bare name would put it in the shared
// temporary folder, where a copy holding a lock of another runtime folder (another
// session's, a test's) takes the socket over and receives the files meant for this one.
QString socketPathFor(const QString& serverName)
{
    return QFileInfo(InstanceLock::pathFor(serverName))
        .dir()
        .filePath(serverName + QStringLiteral(".socket"));
}
} // namespace

SingleInstance::SingleInstance(QString serverName, std::unique_ptr<InstanceLock> lock,
                               QObject* parent)
    : QObject(parent), m_serverName(std::move(serverName)),
      m_socketPath(socketPathFor(m_serverName)), m_lock(std::move(lock)),
      m_mayQuit([] { return true; })
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName()
{
    return QStringLiteral("frambolt-instance-%1").arg(::getuid());
}

bool SingleInstance::sendMessage(const QByteArray& message, QByteArray* reply, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(message + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    if (reply) {
        while (!socket.canReadLine() && socket.waitForReadyRead(timeoutMs)) {
        }
        *reply = socket.readLine().trimmed();
    }
    socket.disconnectFromServer();
    return true;
}

SingleInstance::Role SingleInstance::start(const QStringList& files)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_lock)
        m_lock = std::make_unique<InstanceLock>(InstanceLock::pathFor(m_serverName));
    const QByteArray open = QJsonDocument(QJsonObject{{"command", "open"},
                                                      {"files", QJsonArray::fromStringList(files)}})
                                .toJson(QJsonDocument::Compact);
    QElapsedTimer waited;
    waited.start();
    while (true) {
        if (m_lock->tryLock())
            return listen();
        const bool lockable = m_lock->lastError().isEmpty();
        QByteArray reply;
        if (sendMessage(open, &reply, 1000) && reply == "ok")
            return Role::secondary;
        if (!lockable)
            return listen(); // no lock to be had: the socket alone decides, as it can
        // The holder may still be on its way to listening, or just gone.
        if (waited.elapsed() >= kHandOverWaitMs)
            return Role::unanswered;
        QThread::msleep(20);
    }
}

SingleInstance::Role SingleInstance::listen()
{
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        // Whoever made the socket file is gone: the lock is ours (or there is none).
        QLocalServer::removeServer(m_socketPath);
        if (!m_server->listen(m_socketPath)) {
            m_server.reset();
            return Role::failed;
        }
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::handleConnection);
    return Role::primary;
}

SingleInstance::QuitAnswer SingleInstance::requestQuit(int timeoutMs)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QByteArray reply;
    const QByteArray quit =
        QJsonDocument(QJsonObject{{"command", "quit"}}).toJson(QJsonDocument::Compact);
    if (!sendMessage(quit, &reply, timeoutMs))
        return QuitAnswer::noAnswer;
    if (reply == "quitting")
        return QuitAnswer::quitting;
    return reply == "refused" ? QuitAnswer::refused : QuitAnswer::noAnswer;
}

void SingleInstance::handleConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > kMaxMessageBytes) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine())
                return;
            const QJsonObject message = QJsonDocument::fromJson(socket->readLine()).object();
            const QString command = message.value(QStringLiteral("command")).toString();
            if (command == QLatin1String("open")) {
                QStringList files;
                for (const QJsonValue& value : message.value(QStringLiteral("files")).toArray())
                    if (value.isString())
                        files << value.toString();
                socket->write("ok\n");
                socket->flush();
                emit filesReceived(files);
            } else if (command == QLatin1String("quit")) {
                const bool agree = m_mayQuit();
                socket->write(agree ? "quitting\n" : "refused\n");
                socket->flush();
                if (agree)
                    emit quitRequested();
            } else {
                socket->write("unknown\n");
                socket->flush();
            }
        });
    }
}

} // namespace frambolt
