#include "cloud/google_loopback_listener.h"

#include "cloud/cloud_log.h"
#include "cloud/google_oauth.h"
#include "core/main_thread_check.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace frambolt {

namespace {

constexpr const char* answeredProperty = "frambolt.answered";
constexpr const char* receivedProperty = "frambolt.received";

bool isTokenCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isVisibleAscii(char c)
{
    return c > 0x20 && c < 0x7f;
}

bool timingSafeEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

QByteArray page(const QString& heading, const QString& text, const QString& script = {})
{
    QString html =
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Frambolt</title>"
                       "<style>body{font-family:sans-serif;background:#1d1d20;color:#eee;"
                       "display:flex;align-items:center;justify-content:center;height:90vh}"
                       "main{max-width:28em;text-align:center}</style></head><body><main>"
                       "<h1>%1</h1><p id=\"text\">%2</p></main>")
            .arg(heading.toHtmlEscaped(), text.toHtmlEscaped());
    if (!script.isEmpty())
        html += QStringLiteral("<script>") + script + QStringLiteral("</script>");
    html += QStringLiteral("</body></html>");
    return html.toUtf8();
}

// Sends the fragment (where a browser keeps tokens it was handed) back as the query.
const char* fragmentScript =
    "var fragment = window.location.hash.substring(1);"
    "if (fragment) { window.location.replace(window.location.pathname + '?' + fragment); }"
    "else { document.getElementById('text').textContent ="
    " 'Google sign-in did not finish. Return to Frambolt and try again.'; }";

} // namespace

ParsedLoopbackRequest parseLoopbackRequest(const QByteArray& received)
{
    using Status = ParsedLoopbackRequest::Status;
    qsizetype headEnd = received.indexOf("\r\n\r\n");
    const qsizetype bareEnd = received.indexOf("\n\n");
    if (headEnd < 0 || (bareEnd >= 0 && bareEnd < headEnd))
        headEnd = bareEnd;
    if (headEnd < 0) {
        // A request line that is already wrong need not wait for the rest.
        const qsizetype firstLineEnd = received.indexOf('\n');
        const QByteArray start = firstLineEnd < 0 ? received : received.left(firstLineEnd);
        for (char c : start) {
            if (c != '\r' && c != ' ' && c != '\t' && !isVisibleAscii(c))
                return {Status::malformed, {}};
        }
        return {Status::incomplete, {}};
    }
    QList<QByteArray> lines = received.left(headEnd).split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    const QList<QByteArray> parts = lines.first().split(' ');
    if (parts.size() != 3)
        return {Status::malformed, {}};
    const QByteArray& method = parts[0];
    const QByteArray& target = parts[1];
    const QByteArray& version = parts[2];
    if (method.isEmpty() || !std::all_of(method.begin(), method.end(), isTokenCharacter))
        return {Status::malformed, {}};
    if (!target.startsWith('/') || !std::all_of(target.begin(), target.end(), isVisibleAscii) ||
        target.contains('#'))
        return {Status::malformed, {}};
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return {Status::malformed, {}};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !std::all_of(line.begin(), line.begin() + colon, isTokenCharacter))
            return {Status::malformed, {}};
    }
    return {Status::complete, {method, target}};
}

LoopbackVerdict judgeLoopbackRequest(const LoopbackHttpRequest& request, const QString& path,
                                     const std::optional<QString>& expectedState)
{
    if (request.method != "GET")
        return LoopbackVerdict::reject;
    const qsizetype question = request.target.indexOf('?');
    const QByteArray requestPath = question < 0 ? request.target : request.target.left(question);
    if (!timingSafeEqual(requestPath, "/" + path.toLatin1()))
        return LoopbackVerdict::reject;
    if (question < 0 || question + 1 == request.target.size())
        return LoopbackVerdict::askForFragment;
    if (expectedState) {
        const OAuthArguments arguments = callbackArguments(QString::fromLatin1(request.target));
        const auto state = arguments.find(QStringLiteral("state"));
        if (state == arguments.end() ||
            !timingSafeEqual(state->second.toUtf8(), expectedState->toUtf8()))
            return LoopbackVerdict::reject;
    }
    return LoopbackVerdict::accept;
}

GoogleLoopbackListener::GoogleLoopbackListener(QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this))
{
    m_server->setMaxPendingConnections(kMaximumConnections);
    connect(m_server, &QTcpServer::newConnection, this, &GoogleLoopbackListener::acceptConnections);
}

GoogleLoopbackListener::~GoogleLoopbackListener()
{
    close();
}

bool GoogleLoopbackListener::listen(std::optional<QString> expectedState, PageMessage pageMessage)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    close();
    m_accepted = false;
    m_path = randomHexToken(16);
    m_expectedState = std::move(expectedState);
    m_pageMessage = std::move(pageMessage);
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        return false;
    m_port = m_server->serverPort();
    return true;
}

void GoogleLoopbackListener::close()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_server->close();
    for (QTcpSocket* socket : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
        socket->abort();
        socket->deleteLater();
    }
}

bool GoogleLoopbackListener::isListening() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_server->isListening();
}

quint16 GoogleLoopbackListener::port() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_port;
}

QString GoogleLoopbackListener::redirectURI() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(port()).arg(m_path);
}

void GoogleLoopbackListener::acceptConnections()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        const int open = int(findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly).size());
        socket->setParent(this);
        if (m_accepted || open > kMaximumConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(kRequestHeadLimitBytes + 1);
        QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(kRequestTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, guarded] {
            if (guarded)
                readFrom(guarded);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void GoogleLoopbackListener::readFrom(QTcpSocket* socket)
{
    if (socket->property(answeredProperty).toBool() || m_accepted)
        return; // answered already
    QByteArray received = socket->property(receivedProperty).toByteArray();
    received += socket->read(kRequestHeadLimitBytes + 1 - received.size());
    socket->setProperty(receivedProperty, received);
    const ParsedLoopbackRequest parsed = parseLoopbackRequest(received);
    using Status = ParsedLoopbackRequest::Status;
    if (parsed.status == Status::incomplete && received.size() <= kRequestHeadLimitBytes)
        return;
    socket->setProperty(answeredProperty, true);
    const QByteArray refusal =
        page(QStringLiteral("Not a Frambolt sign-in"),
             QStringLiteral("This address does not belong to a Google sign-in that Frambolt "
                            "is waiting for."));
    if (parsed.status != Status::complete) {
        respond(socket, 400, refusal, false);
        return;
    }
    switch (judgeLoopbackRequest(parsed.request, m_path, m_expectedState)) {
    case LoopbackVerdict::reject: respond(socket, 400, refusal, false); return;
    case LoopbackVerdict::askForFragment:
        respond(socket, 200,
                page(QStringLiteral("Finishing Google sign-in…"),
                     QStringLiteral("Frambolt is finishing your sign-in."),
                     QString::fromLatin1(fragmentScript)),
                true);
        return;
    case LoopbackVerdict::accept: break;
    }

    m_accepted = true;
    const QString callbackURL = QStringLiteral("http://127.0.0.1:%1").arg(port()) +
                                QString::fromLatin1(parsed.request.target);
    qCInfo(lcCloud) << "Google sign-in callback accepted";
    const std::optional<QString> problem =
        m_pageMessage ? m_pageMessage(callbackURL) : std::nullopt;
    respond(socket, 200,
            problem ? page(QStringLiteral("Google sign-in failed"), *problem)
                    : page(QStringLiteral("Signed in with Google"),
                           QStringLiteral("You can close this tab and return to Frambolt.")),
            false);
    // Stop listening at once: a second callback finds the port closed. The answered
    // connection leaves the listener's care and closes itself once its page is written (or
    // when its time is up), even when the listener is closed or gone before.
    socket->setParent(nullptr);
    m_server->close();
    for (QTcpSocket* other : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
        if (other != socket) {
            other->abort();
            other->deleteLater();
        }
    }
    emit callbackReceived(callbackURL);
}

void GoogleLoopbackListener::respond(QTcpSocket* socket, int status, const QByteArray& html,
                                     bool allowScript)
{
    QByteArray head = status == 200 ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 400 Bad Request\r\n";
    head += "Content-Type: text/html; charset=utf-8\r\n";
    head += "Content-Length: " + QByteArray::number(html.size()) + "\r\n";
    head += "Cache-Control: no-store\r\n";
    head += "Referrer-Policy: no-referrer\r\n";
    head += allowScript
                ? "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; "
                  "script-src 'unsafe-inline'\r\n"
                : "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + html);
    socket->disconnectFromHost();
}

} // namespace frambolt
