#pragma once

// A loopback server that answers every request with the same raw bytes and then closes the
// connection, so a reply can end anywhere in its HTTP framing (between chunks, inside one,
// short of its Content-Length). It runs on the test's own thread and event loop.

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace frambolt::test {

class RawReplyServer {
public:
    // `closeDelayMs` 0 closes right after the bytes, so the end of the data and the close
    // usually reach the client together; a delay lets the client read the data first.
    RawReplyServer(QByteArray reply, int closeDelayMs)
        : m_reply(std::move(reply)), m_closeDelayMs(closeDelayMs)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }
    QUrl url(const QString& path = QStringLiteral("/")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

private:
    void serve(QTcpSocket* socket)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // The reply goes out once the request's head is in; its body is not needed.
            if (socket->property("answered").toBool()) {
                socket->readAll();
                return;
            }
            QByteArray& request = m_requests[socket];
            request += socket->readAll();
            if (!request.contains("\r\n\r\n"))
                return;
            m_requests.remove(socket);
            socket->setProperty("answered", true);
            socket->write(m_reply);
            socket->flush();
            if (m_closeDelayMs == 0)
                socket->disconnectFromHost();
            else
                QTimer::singleShot(m_closeDelayMs, socket,
                                   [socket] { socket->disconnectFromHost(); });
        });
    }

    QByteArray m_reply;
    int m_closeDelayMs = 0;
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_requests;
};

} // namespace frambolt::test
