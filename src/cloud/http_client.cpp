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
enum AbortReason { noAbort = 0, abortCancelled = 1, abortTimedOut = 2 };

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
    static const QRegularExpression pattern(
        QStringLiteral("key|token|secret|sig|signature|password|auth|code|upload_?id|session"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

} // namespace

QString redactedUrlText(const QUrl& url)
{
    QUrl shown = url;
    shown.setUserInfo({});
    shown.setFragment({});
    if (shown.hasQuery()) {
        QUrlQuery query(shown);
        auto items = query.queryItems(QUrl::FullyEncoded);
        for (auto& [name, value] : items) {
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
    // Copying or comparing a tree recurses once per level, so a body nested deeper than any
    // answer of our services is refused before it is built.
    bool tooDeep = false;
    const auto limitDepth = [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        tooDeep = tooDeep || depth >= maximumJsonDepth;
        return !tooDeep;
    };
    auto parsed =
        nlohmann::json::parse(body.constData(), body.constData() + body.size(), limitDepth, false);
    if (tooDeep || parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

HttpCall::HttpCall(QNetworkReply* reply) : m_reply(reply) {}

void HttpCall::cancel()
{
    abortWith(m_reply.data(), abortCancelled);
}

bool HttpCall::isRunning() const
{
    return m_reply && !m_reply->isFinished();
}

HttpClient::HttpClient(QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
}

HttpClient::~HttpClient() = default;

HttpCall HttpClient::send(const HttpRequest& request, HttpCallback done)
{
    QNetworkRequest req(request.url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     request.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                             : QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : request.headers)
        req.setRawHeader(name, value);
    const QString shownUrl = redactedUrlText(request.url);
    qCDebug(lcCloud).noquote() << "HTTP" << request.method << shownUrl;

    QNetworkReply* reply = nullptr;
    if (!request.uploadFilePath.isEmpty()) {
        auto file = std::make_unique<FileRangeDevice>(
            request.uploadFilePath, request.uploadFileOffset, request.uploadFileLength);
        QString error;
        if (!file->openRange(&error)) {
            const QString message =
                QStringLiteral("The file could not be opened for upload: %1").arg(error);
            qCDebug(lcCloud).noquote() << "HTTP" << request.method << shownUrl << message;
            QTimer::singleShot(0, this, [done = std::move(done), message] {
                done(std::unexpected(HttpError{HttpError::Kind::file, 0, message}));
            });
            return {};
        }
        req.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
        reply = m_manager->sendCustomRequest(req, request.method, file.get());
        file.release()->setParent(reply);
    } else if (request.body.isEmpty() && (request.method == "GET" || request.method == "DELETE")) {
        reply = m_manager->sendCustomRequest(req, request.method);
    } else {
        reply = m_manager->sendCustomRequest(req, request.method, request.body);
    }

    if (request.uploadProgress) {
        // Qt ends an upload with a report of 0 of 0 bytes; only reports of the body count.
        connect(reply, &QNetworkReply::uploadProgress, this,
                [progress = request.uploadProgress](qint64 sent, qint64 total) {
                    if (total > 0)
                        progress(sent, total);
                });
    }

    if (request.idleTimeoutMs > 0) {
        auto* idle = new QTimer(reply);
        idle->setSingleShot(true);
        idle->setInterval(request.idleTimeoutMs);
        const auto restart = [idle] { idle->start(); };
        connect(reply, &QNetworkReply::uploadProgress, idle, restart);
        connect(reply, &QNetworkReply::downloadProgress, idle, restart);
        connect(reply, &QNetworkReply::metaDataChanged, idle, restart);
        connect(idle, &QTimer::timeout, reply, [reply] { abortWith(reply, abortTimedOut); });
        idle->start();
    }
    if (request.totalTimeoutMs > 0) {
        QTimer::singleShot(request.totalTimeoutMs, reply,
                           [reply] { abortWith(reply, abortTimedOut); });
    }

    connect(
        reply, &QNetworkReply::finished, this,
        [reply, shownUrl, method = request.method, done = std::move(done)] {
            reply->deleteLater();
            const int reason = reply->property(abortReasonProperty).toInt();
            const QVariant statusAttribute =
                reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            qCDebug(lcCloud).noquote()
                << "HTTP" << method << shownUrl << "ended:"
                << (statusAttribute.isValid()
                        ? QString::number(statusAttribute.toInt())
                        : QStringLiteral("network error %1").arg(reply->error()));
            if (reason == abortTimedOut) {
                done(std::unexpected(HttpError{HttpError::Kind::timedOut, HttpError::timedOutCode,
                                               QStringLiteral("The request timed out.")}));
                return;
            }
            if (reason == abortCancelled) {
                done(std::unexpected(HttpError{HttpError::Kind::cancelled,
                                               QNetworkReply::OperationCanceledError,
                                               QStringLiteral("The request was cancelled.")}));
                return;
            }
            const QVariant& status = statusAttribute;
            if (!status.isValid()) {
                // Qt's texts may quote the whole URL, which can carry an API key.
                QString message = reply->errorString();
                message.replace(reply->url().toString(), reply->url().host());
                done(std::unexpected(HttpError{HttpError::Kind::transport,
                                               static_cast<int>(reply->error()), message}));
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

} // namespace frambolt
