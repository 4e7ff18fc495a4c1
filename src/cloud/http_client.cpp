/*
 * Sends HTTP requests through Qt's network manager and turns each finished reply into a response
 * or a typed error. send() collects the whole body, while stream() hands over the head and then
 * the body in pieces; both use the same request set-up and time-outs. An abort records its reason
 * as a property on the reply before it takes place, and the finished handlers read that property
 * first to tell a time-out from a cancellation. An HTTP error status such as 404 counts as a
 * response, not as an error. Logged addresses pass through redactedUrlText(), so credentials in a
 * query stay out of the log.
 */
#include "cloud/http_client.h"

#include "cloud/cloud_log.h"
#include "cloud/file_range_device.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace frambolt {

namespace {

// Why a call was aborted, kept on the reply so its finished handler can tell.
constexpr const char* abortReasonProperty = "frambolt.abortReason";
// noAbort must stay 0: a reply without the property yields an invalid QVariant, whose toInt() is
// 0.
enum AbortReason { noAbort = 0, abortCancelled = 1, abortTimedOut = 2 };

// The first reason wins, so a cancel that follows a time-out does not relabel it. The property is
// set before abort() because Qt emits finished() from within that call, and the handler already
// needs the reason. A null or finished reply is left alone, which makes late timers and repeated
// cancels harmless.
void abortWith(QNetworkReply* reply, AbortReason reason)
{
    if (!reply || reply->isFinished())
        return;
    if (reply->property(abortReasonProperty).toInt() == noAbort)
        reply->setProperty(abortReasonProperty, reason);
    reply->abort();
}

// Query items whose values may be credentials or capabilities.
bool isCredentialQueryName(const QString& name)
{
    // The pattern is unanchored and matches anywhere in a name: "pageToken" and "X-Goog-Signature"
    // are hidden, and so is a plain "author" because of "auth". Hiding too much only costs log
    // detail.
    static const QRegularExpression pattern(
        QStringLiteral("key|token|secret|sig|signature|password|auth|code|upload_?id|session"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

} // namespace

// Drops user info and fragment and blanks suspicious query values but keeps their names:
// "?key=abc&alt=media" becomes "?key=REDACTED&alt=media".
QString redactedUrlText(const QUrl& url)
{
    QUrl shown = url;
    shown.setUserInfo({});
    shown.setFragment({});
    if (shown.hasQuery()) {
        QUrlQuery query(shown);
        auto items = query.queryItems(QUrl::FullyEncoded);
        for (auto& [name, value] : items) {
            // Names are decoded before the test, so an escaped spelling such as "%6Bey" is still
            // recognised as "key".
            if (isCredentialQueryName(QUrl::fromPercentEncoding(name.toUtf8())))
                value = QStringLiteral("REDACTED");
        }
        query.setQueryItems(items);
        shown.setQuery(query);
    }
    return shown.toString(QUrl::FullyEncoded);
}

bool isSameOrigin(const QUrl& url, const QUrl& origin)
{
    const auto port = [](const QUrl& u) {
        return u.port(u.scheme() == QLatin1String("https") ? 443 : 80);
    };
    return url.scheme() == origin.scheme() && url.host() == origin.host() &&
           port(url) == port(origin);
}

HttpRequest HttpRequest::json(QByteArray method, QUrl url, const nlohmann::json& body)
{
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers.emplace_back("Content-Type", "application/json");
    // dump() throws when a string in the body is not valid UTF-8, so callers must pass converted
    // text.
    request.body = QByteArray::fromStdString(body.dump());
    return request;
}

QString httpStatusText(int status)
{
    struct Known {
        int status;
        const char* text;
    };
    static constexpr Known known[] = {
        {400, "bad request"},       {401, "unauthorized"},      {402, "payment required"},
        {403, "forbidden"},         {404, "not found"},         {405, "method not allowed"},
        {408, "request timed out"}, {409, "conflict"},          {410, "no longer exists"},
        {413, "request too large"}, {429, "too many requests"}, {500, "internal server error"},
        {501, "unimplemented"},     {502, "bad gateway"},       {503, "service unavailable"},
        {504, "gateway timed out"},
    };
    // Listed codes get their own words and the rest fall through to their class. The limits run
    // from high to low, so the first that fits is the right one: 418 passes 500 and stops at 400
    // as "client error".
    for (const Known& entry : known) {
        if (entry.status == status)
            return QString::fromLatin1(entry.text);
    }
    if (status >= 500)
        return QStringLiteral("server error");
    if (status >= 400)
        return QStringLiteral("client error");
    if (status >= 300)
        return QStringLiteral("redirected");
    return QStringLiteral("success");
}

// Names compare without regard to case, as HTTP asks. The first of several equal headers wins, and
// a missing header looks the same as an empty one.
QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

std::optional<nlohmann::json> HttpResponse::json() const
{
    return parseJsonLimited(body.constData(), body.size());
}

std::optional<nlohmann::json> parseJsonLimited(const char* data, qsizetype size)
{
    // Copying or comparing a tree recurses once per level, so a body nested deeper than any
    // answer of our services is refused before it is built.
    bool tooDeep = false;
    // The flag stays set once the limit is reached. It is needed beside the return value, because
    // a false from the callback only drops that part of the tree and does not by itself report a
    // failure.
    const auto limitDepth = [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        tooDeep = tooDeep || depth >= HttpResponse::maximumJsonDepth;
        return !tooDeep;
    };
    // The last argument turns exceptions off, so malformed or empty text comes back as a discarded
    // value and ends as no result.
    auto parsed = nlohmann::json::parse(data, data + size, limitDepth, false);
    if (tooDeep || parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

QByteArray HttpResponseHead::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool HttpResponseHead::isChunked() const
{
    // The header may list several codings, for example "gzip, Chunked", hence the lower-casing and
    // the search within the value.
    return header("Transfer-Encoding").toLower().contains("chunked");
}

QString HttpError::incompleteBodyMessage()
{
    return QStringLiteral("The connection closed before the reply was complete.");
}

HttpCall::HttpCall(QNetworkReply* reply) : m_reply(reply) {}

void HttpCall::cancel()
{
    abortWith(m_reply.data(), abortCancelled);
}

// False for an empty call as well, such as the one send() returns when its file cannot be opened.
bool HttpCall::isRunning() const
{
    return m_reply && !m_reply->isFinished();
}

HttpClient::HttpClient(QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
}

HttpClient::~HttpClient() = default;

namespace {

// Arms the upload progress reports and the idle and total clocks of a started call.
void armTimeouts(QNetworkReply* reply, const HttpRequest& request)
{
    if (request.uploadProgress) {
        // Qt ends an upload with a report of 0 of 0 bytes; only reports of the body count.
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                         [progress = request.uploadProgress](qint64 sent, qint64 total) {
                             if (total > 0)
                                 progress(sent, total);
                         });
    }
    if (request.idleTimeoutMs > 0) {
        // The timer is a child of the reply and goes away with it, so it cannot fire on a deleted
        // one.
        auto* idle = new QTimer(reply);
        idle->setSingleShot(true);
        idle->setInterval(request.idleTimeoutMs);
        // Each sign of life in either direction starts the interval afresh. With a limit of 30000
        // ms, a download lasting an hour is fine while no gap reaches 30 seconds; the total limit
        // below is never extended.
        const auto restart = [idle] { idle->start(); };
        QObject::connect(reply, &QNetworkReply::uploadProgress, idle, restart);
        QObject::connect(reply, &QNetworkReply::downloadProgress, idle, restart);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, idle, restart);
        QObject::connect(idle, &QTimer::timeout, reply,
                         [reply] { abortWith(reply, abortTimedOut); });
        idle->start();
    }
    if (request.totalTimeoutMs > 0) {
        QTimer::singleShot(request.totalTimeoutMs, reply,
                           [reply] { abortWith(reply, abortTimedOut); });
    }
}

QNetworkRequest networkRequest(const HttpRequest& request)
{
    QNetworkRequest req(request.url);
    // The first policy follows redirects but refuses a step from https down to http. With the
    // manual policy, the caller receives the 3xx reply itself.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     request.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                             : QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : request.headers)
        req.setRawHeader(name, value);
    return req;
}

// The error a finished reply ended with, or none when it carries an HTTP response.
std::optional<HttpError> finishedError(QNetworkReply* reply)
{
    // Qt reports a time-out made by abort() and a cancellation with the same error code, so only
    // the recorded reason can separate them. No result here means just that the call was not
    // aborted; callers still have to look for a status or a connection error.
    const int reason = reply->property(abortReasonProperty).toInt();
    if (reason == abortTimedOut) {
        return HttpError{HttpError::Kind::timedOut, HttpError::timedOutCode,
                         QStringLiteral("The request timed out.")};
    }
    if (reason == abortCancelled) {
        return HttpError{HttpError::Kind::cancelled, QNetworkReply::OperationCanceledError,
                         QStringLiteral("The request was cancelled.")};
    }
    return std::nullopt;
}

HttpError transportError(QNetworkReply* reply)
{
    // Qt's texts may quote the whole URL, which can carry an API key.
    QString message = reply->errorString();
    message.replace(reply->url().toString(), reply->url().host());
    return HttpError{HttpError::Kind::transport, static_cast<int>(reply->error()), message};
}

// The body bytes a streamed call handed over, against the length its reply promised.
struct BodyTally {
    qint64 received = 0;
    bool expected = true; // a HEAD reply states the length of a body it does not carry
};

// Whether fewer body bytes arrived than the reply's Content-Length promised. A body Qt
// decompressed has a length of its own, so only an unencoded one is measured.
bool isShortOfContentLength(QNetworkReply* reply, const BodyTally& tally)
{
    // 204 and 304 replies have no body, yet a 304 may state the length of the one it stands for.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!tally.expected || status == 204 || status == 304)
        return false;
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return false;
    bool ok = false;
    const qint64 promised = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
    // With 1000 bytes promised and 600 received this is true. A missing or unreadable length
    // leaves `ok` false and proves nothing, and surplus bytes do not count as short.
    return ok && promised >= 0 && tally.received < promised;
}

} // namespace

QNetworkReply* HttpClient::start(const HttpRequest& request)
{
    qCDebug(lcCloud).noquote() << "HTTP" << request.method << redactedUrlText(request.url);
    const QNetworkRequest req = networkRequest(request);
    QNetworkReply* reply = nullptr;
    // GET and DELETE without content are sent with no body at all. Other methods take the overload
    // with a body even when it is empty, so an empty POST still goes out as a request with a
    // zero-length body.
    if (request.body.isEmpty() && (request.method == "GET" || request.method == "DELETE"))
        reply = m_manager->sendCustomRequest(req, request.method);
    else
        reply = m_manager->sendCustomRequest(req, request.method, request.body);
    armTimeouts(reply, request);
    return reply;
}

HttpCall HttpClient::send(const HttpRequest& request, HttpCallback done)
{
    const QString shownUrl = redactedUrlText(request.url);
    QNetworkReply* reply = nullptr;
    // A file path takes precedence: request.body is not sent in this branch.
    if (!request.uploadFilePath.isEmpty()) {
        qCDebug(lcCloud).noquote() << "HTTP" << request.method << shownUrl;
        auto file = std::make_unique<FileRangeDevice>(
            request.uploadFilePath, request.uploadFileOffset, request.uploadFileLength);
        QString error;
        if (!file->openRange(&error)) {
            const QString message =
                QStringLiteral("The file could not be opened for upload: %1").arg(error);
            qCDebug(lcCloud).noquote() << "HTTP" << request.method << shownUrl << message;
            // The failure is delivered from the event loop, so `done` does not run before send()
            // has returned, just as with a network reply. With the client as context, it is
            // dropped if the client goes first.
            QTimer::singleShot(0, this, [done = std::move(done), message] {
                done(std::unexpected(HttpError{HttpError::Kind::file, 0, message}));
            });
            return {};
        }
        QNetworkRequest req = networkRequest(request);
        req.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
        reply = m_manager->sendCustomRequest(req, request.method, file.get());
        // Qt reads from the device while the upload runs, so it must live as long as the reply.
        // Ownership passes to the reply only once that exists; until then the unique pointer holds
        // it.
        file.release()->setParent(reply);
        armTimeouts(reply, request);
    } else {
        reply = start(request);
    }

    connect(reply, &QNetworkReply::finished, this,
            [reply, shownUrl, method = request.method, done = std::move(done)] {
                // The reply is still emitting its signal, so it may only be scheduled for
                // deletion, not deleted here.
                reply->deleteLater();
                const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                qCDebug(lcCloud).noquote()
                    << "HTTP" << method << shownUrl << "ended:"
                    << (status.isValid() ? QString::number(status.toInt())
                                         : QStringLiteral("network error %1").arg(reply->error()));
                // The abort reason comes before the status, because a call aborted after its
                // headers arrived can already have a status and would otherwise pass for a
                // complete response.
                if (auto error = finishedError(reply)) {
                    done(std::unexpected(*error));
                    return;
                }
                // No status means that no HTTP answer came, for example after a failed name lookup
                // or a refused connection.
                if (!status.isValid()) {
                    done(std::unexpected(transportError(reply)));
                    return;
                }
                HttpResponse response;
                response.status = status.toInt();
                for (const auto& pair : reply->rawHeaderPairs())
                    response.headers.emplace_back(pair.first, pair.second);
                response.body = reply->readAll();
                done(std::move(response));
            });
    return HttpCall(reply);
}

HttpCall HttpClient::stream(const HttpRequest& request, HttpStreamHandlers handlers)
{
    QNetworkReply* reply = start(request);
    // Both handlers below need the callbacks, the head flag and the tally after stream() has
    // returned, so these live in shared pointers that the connections keep alive.
    auto shared = std::make_shared<HttpStreamHandlers>(std::move(handlers));
    auto headSent = std::make_shared<bool>(false);
    auto tally = std::make_shared<BodyTally>();
    tally->expected = request.method != "HEAD";

    // The head goes out with the first body bytes or at the end, whichever comes first, so
    // a redirect's own head is never reported.
    const auto sendHead = [reply, shared, headSent] {
        // Returns whether the head is out, now or from an earlier call. False means there is no
        // status yet, so no body may be handed over. The flag is set before the callback runs, so
        // the head cannot be sent twice.
        if (*headSent)
            return true;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return false;
        *headSent = true;
        HttpResponseHead head;
        head.status = status.toInt();
        for (const auto& pair : reply->rawHeaderPairs())
            head.headers.emplace_back(pair.first, pair.second);
        if (shared->head)
            shared->head(head);
        return true;
    };
    const auto aborted = [reply] {
        return reply->property(abortReasonProperty).toInt() != noAbort;
    };

    connect(reply, &QNetworkReply::readyRead, this, [reply, shared, sendHead, aborted, tally] {
        if (aborted() || !sendHead())
            return;
        // A head or chunk callback may cancel the call, so the reason is tested again before each
        // read and no piece follows a cancellation.
        while (reply->bytesAvailable() > 0 && !aborted()) {
            const QByteArray piece = reply->read(reply->bytesAvailable());
            tally->received += piece.size();
            if (shared->chunk && !piece.isEmpty())
                shared->chunk(piece);
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, shared, sendHead, aborted, tally] {
        // Deferred deletion matters here: a cancel from inside a chunk callback emits finished()
        // while the read loop above is still on the stack and about to use the reply again.
        reply->deleteLater();
        if (auto error = finishedError(reply)) {
            if (shared->done)
                shared->done(std::unexpected(*error));
            return;
        }
        // A reply without body bytes never passed through readyRead with data, so its head goes
        // out here, ahead of `done`.
        const bool hasHead = sendHead();
        if (hasHead && !aborted()) {
            const QByteArray rest = reply->readAll();
            tally->received += rest.size();
            if (shared->chunk && !rest.isEmpty())
                shared->chunk(rest);
        }
        if (auto error = finishedError(reply)) {
            if (shared->done)
                shared->done(std::unexpected(*error));
            return;
        }
        // Failures of the connection, also in the middle of a body; an HTTP error status is
        // a response (Qt reports a 400 as ProtocolInvalidOperationError, hence the one
        // protocol code that counts: a broken framing).
        const int code = reply->error();
        // The range covers Qt's connection and proxy errors, which lie below its content errors. A
        // closed connection (2) falls inside it; a 404, which Qt reports as 203, does not.
        const bool connectionError =
            (code > QNetworkReply::NoError && code < QNetworkReply::ContentAccessDenied) ||
            code == QNetworkReply::ProtocolFailure;
        // An error code alone does not fail the call: a 404 with a head ends normally, and the
        // caller reads the status there. Without a head there was no response, so any code counts.
        if (code != QNetworkReply::NoError && (!hasHead || connectionError)) {
            if (shared->done)
                shared->done(std::unexpected(transportError(reply)));
            return;
        }
        // Qt may end a body cut short as if it were whole.
        if (hasHead && code == QNetworkReply::NoError && isShortOfContentLength(reply, *tally)) {
            if (shared->done) {
                shared->done(std::unexpected(HttpError{HttpError::Kind::transport,
                                                       QNetworkReply::RemoteHostClosedError,
                                                       HttpError::incompleteBodyMessage()}));
            }
            return;
        }
        // An empty result says that the transfer is complete, not that the server accepted the
        // request.
        if (shared->done)
            shared->done({});
    });
    return HttpCall(reply);
}

} // namespace frambolt
