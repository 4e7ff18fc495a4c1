#pragma once

// A small HTTP client on Qt Network for the cloud clients: JSON bodies, headers, an idle
// and a total time-out, cancellation and uploads streamed from a file (whole, or a range of
// it from an offset) with upload progress. Results come back as values; HTTP error statuses
// are responses, not errors. Each call is logged at debug level with its method, its address
// with the values of credential-like query items redacted, and its status; header values
// and bodies are never logged.
//
// Thread contract: an HttpClient and every call it starts live on the thread that created
// the client (the main thread in the application, or a worker thread with an event loop);
// callbacks run on that thread.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <expected>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace frambolt {

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // When set, the body is streamed from this file instead of `body`: the bytes from
    // `uploadFileOffset`, `uploadFileLength` of them (-1: to the end of the file).
    QString uploadFilePath;
    qint64 uploadFileOffset = 0;
    qint64 uploadFileLength = -1;
    // Bytes of the body sent so far and the body's size; called on the client's thread.
    std::function<void(qint64 sent, qint64 total)> uploadProgress;
    // Off for protocols whose 3xx answers are replies of their own (308 Resume Incomplete).
    bool followRedirects = true;
    // Milliseconds without any bytes moving before the call fails; 0 disables.
    int idleTimeoutMs = 60'000;
    // Milliseconds for the whole call; 0 disables.
    int totalTimeoutMs = 0;

    // A request with a compact JSON body and "Content-Type: application/json".
    static HttpRequest json(QByteArray method, QUrl url, const nlohmann::json& body);
};

struct HttpResponse {
    int status = 0;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    bool isSuccess() const { return status >= 200 && status < 300; }
    QByteArray header(const QByteArray& name) const; // case-insensitive; empty when absent
    // Arrays and objects nested deeper than this make a body unreadable.
    static constexpr int maximumJsonDepth = 128;
    // The body parsed as JSON; absent when it is not JSON or nested too deeply.
    std::optional<nlohmann::json> json() const;
};

// Bytes parsed as one JSON value (any type at the top); absent when they are not JSON or
// nest deeper than HttpResponse::maximumJsonDepth.
std::optional<nlohmann::json> parseJsonLimited(const char* data, qsizetype size);

// Status and headers of a streamed response, known before its body.
struct HttpResponseHead {
    int status = 0;
    std::vector<std::pair<QByteArray, QByteArray>> headers;

    bool isSuccess() const { return status >= 200 && status < 300; }
    QByteArray header(const QByteArray& name) const; // case-insensitive; empty when absent
    // Whether the body comes in chunks. Qt takes such a body for complete also when the
    // connection closes between two chunks (or inside one) without the closing empty chunk,
    // so a successful end is no proof that the whole body arrived: a reader whose format has
    // a last record checks that it came.
    bool isChunked() const;
};

struct HttpError {
    enum class Kind { transport, timedOut, cancelled, file };
    // The code for a time-out, the same as the platform's "request timed out".
    static constexpr int timedOutCode = -1001;
    // The text of a body that ended before its framing said it would.
    static QString incompleteBodyMessage();

    Kind kind = Kind::transport;
    int code = 0; // timedOutCode for time-outs, else the Qt network error number
    QString message;

    bool operator==(const HttpError&) const = default;
};

using HttpResult = std::expected<HttpResponse, HttpError>;

// The address as the logs show it: no user information, and the values of query items that
// may carry a credential (keys, tokens, signatures, upload session IDs) replaced by "REDACTED".
QString redactedUrlText(const QUrl& url);

// Whether `url` has the scheme, host and port of `origin` (default ports filled in): a
// credential meant for one service goes only to addresses of that origin.
bool isSameOrigin(const QUrl& url, const QUrl& origin);
// The short text of an HTTP status ("bad request", "internal server error"), lower case;
// "server error" or "client error" for a code without one of its own.
QString httpStatusText(int status);
using HttpCallback = std::function<void(HttpResult)>;

// Handlers of a streamed call. `head` runs once when the status and headers are known,
// before any `chunk`; `chunk` runs for every piece of the body as it arrives, in order;
// `done` runs exactly once at the end: success when the body ended normally (with or
// without a head; a call that ends without one had no HTTP response), else the error. A body
// shorter than its Content-Length is a transport error; for a chunked body see
// HttpResponseHead::isChunked().
// A handler may cancel the call; after a cancellation no further `chunk` runs.
struct HttpStreamHandlers {
    std::function<void(const HttpResponseHead&)> head;
    std::function<void(const QByteArray&)> chunk;
    std::function<void(std::expected<void, HttpError>)> done;
};

// Handle of a running call. Cancelling ends the call with a `cancelled` error; a finished
// or cancelled call ignores further cancellation.
class HttpCall {
public:
    HttpCall() = default;
    explicit HttpCall(QNetworkReply* reply);
    void cancel();
    bool isRunning() const;

private:
    QPointer<QNetworkReply> m_reply;
};

class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // Starts a call; `done` runs exactly once unless the client is destroyed first.
    HttpCall send(const HttpRequest& request, HttpCallback done);
    // Starts a call whose body is handed over piece by piece; uploads from files are not
    // supported here. Time-outs as for send(): the idle clock restarts with every piece.
    HttpCall stream(const HttpRequest& request, HttpStreamHandlers handlers);

private:
    QNetworkReply* start(const HttpRequest& request);

    QNetworkAccessManager* m_manager;
};

} // namespace frambolt
