#pragma once

// The one-shot loopback listener that receives the browser's redirect at the end of Google
// sign-in. It listens on 127.0.0.1 only, on a port the system picks, under a path of 32
// random hex digits. Each connection carries one request (at most 16 KiB of head, read
// within 10 s). Only a GET on that path whose "state" matches (when the flow has one) is
// accepted; the listener then answers with a page that tells the user to return to Frambolt,
// stops listening and reports the callback. Anything else gets 400 and the listener keeps
// waiting. A GET on the path without a query gets a page whose script sends the URL's
// fragment again as its query (a browser never sends the fragment itself).
//
// Thread contract: main thread only (the thread that made it).

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace frambolt {

// The request line of an HTTP request head.
struct LoopbackHttpRequest {
    QByteArray method;
    QByteArray target; // origin form: "/path?query"
    bool operator==(const LoopbackHttpRequest&) const = default;
};

struct ParsedLoopbackRequest {
    enum class Status { incomplete, complete, malformed };
    Status status = Status::incomplete;
    LoopbackHttpRequest request; // set when complete
};

// Reads the head of one HTTP/1.x request from the bytes received so far: incomplete until
// the empty line that ends the head; malformed when the request line or a header line is
// not HTTP's, or the target is not an origin-form path without control characters.
ParsedLoopbackRequest parseLoopbackRequest(const QByteArray& received);

enum class LoopbackVerdict { accept, askForFragment, reject };

// What the listener does with a complete request: accept a GET on "/" + `path` whose
// "state" argument equals `expectedState` (any state when absent); answer a GET on the path
// without a query with the fragment page; reject everything else.
LoopbackVerdict judgeLoopbackRequest(const LoopbackHttpRequest& request, const QString& path,
                                     const std::optional<QString>& expectedState);

class GoogleLoopbackListener : public QObject {
    Q_OBJECT
public:
    static constexpr int kRequestHeadLimitBytes = 16 * 1024;
    static constexpr int kRequestTimeoutMs = 10'000;
    static constexpr int kMaximumConnections = 16;

    // Builds the page text for an accepted callback (its text URL): the sign-in's error, or
    // absent for "You can close this tab and return to Frambolt.".
    using PageMessage = std::function<std::optional<QString>(const QString& callbackURL)>;

    explicit GoogleLoopbackListener(QObject* parent = nullptr);
    ~GoogleLoopbackListener() override;

    // Starts listening with a new random path; false when no port could be opened.
    bool listen(std::optional<QString> expectedState, PageMessage pageMessage = {});
    // Stops listening and drops every open connection; no callback follows.
    void close();
    bool isListening() const;

    // The port of the last listen, also after the listener stopped.
    quint16 port() const;
    // "http://127.0.0.1:<port>/<path>", the redirect address handed to the browser.
    QString redirectURI() const;

signals:
    // The one accepted callback, as "http://127.0.0.1:<port>" + the request target. The
    // listener has stopped by then.
    void callbackReceived(const QString& callbackURL);

private:
    void acceptConnections();
    void readFrom(QTcpSocket* socket);
    void respond(QTcpSocket* socket, int status, const QByteArray& html, bool allowScript);

    QTcpServer* m_server;
    QString m_path;
    std::optional<QString> m_expectedState;
    PageMessage m_pageMessage;
    quint16 m_port = 0;
    bool m_accepted = false;
};

} // namespace frambolt
