/*
 * Uploads files to Firebase Storage with the resumable protocol and deletes objects from it. An
 * upload first asks for a session address, then sends the whole file in one request. After an
 * interruption it waits, queries how many bytes arrived and sends the rest from there, until the
 * delays of the retry policy are used up. That state lives in a `StorageUpload` kept alive by its
 * own callbacks, so it does not depend on the `StorageClient` that began it. The decode functions
 * at the end hold no state and turn replies into values or a `StorageError`.
 */
#include "cloud/storage_client.h"

#include "cloud/cloud_log.h"
#include "core/main_thread_check.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace frambolt {

namespace {

// Milliseconds, used here as the idle limit of each request. No total limit is set in this code,
// as the time an upload takes grows with the file.
constexpr int storageTimeoutMs = 60'000;

// An unset variable and a blank one both give an empty string, which the client reads as "no
// emulator".
QString storageEnvironmentValue(const CloudEnvironment& environment, const char* name)
{
    const auto found = environment.find(QString::fromLatin1(name));
    return found == environment.end() ? QString() : found->second.trimmed();
}

// Keeps a local file problem apart from a network one. The status is 0 because no HTTP answer
// exists.
StorageError storageTransportError(const HttpError& error)
{
    return {error.kind == HttpError::Kind::file ? StorageError::Kind::file
                                                : StorageError::Kind::transport,
            0, error.message};
}

StorageError storageInvalidResponse(const QString& why)
{
    return {StorageError::Kind::invalidResponse, 0,
            QStringLiteral("The storage returned an invalid response: %1").arg(why)};
}

// {"error": {"code": 403, "message": "…"}}, else a sentence with the status.
StorageError storageServerError(const HttpResponse& response)
{
    QString message;
    // A plain string under "error" is accepted as well. If the text is absent or blank after
    // trimming, the sentence with the status is used, so the message is never empty.
    if (const auto body = response.json(); body && body->is_object()) {
        const auto error = body->find("error");
        if (error != body->end() && error->is_object()) {
            const auto text = error->find("message");
            if (text != error->end() && text->is_string())
                message = QString::fromStdString(text->get<std::string>()).trimmed();
        } else if (error != body->end() && error->is_string()) {
            message = QString::fromStdString(error->get<std::string>()).trimmed();
        }
    }
    if (message.isEmpty())
        message = QStringLiteral("The storage request failed with status %1.").arg(response.status);
    return {StorageError::Kind::server, response.status, message};
}

// " 1024 " reads as 1024; an empty text, "12x" and "-5" all give nullopt.
std::optional<std::int64_t> storageByteCount(const QByteArray& text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

// One resumable upload from start to its final answer. Owned by the callbacks of its
// requests and timers; ends when `done` has run.
struct StorageUpload : std::enable_shared_from_this<StorageUpload> {
    QPointer<HttpClient> http;
    QString localPath;
    QString objectPath;
    QString contentType;
    QString contentDisposition;
    std::map<QString, QString> metadata;
    QByteArray authorization;
    QUrl objectsUrl;
    UploadRetryPolicy retry;
    StorageClient::Progress progress;
    StorageClient::Callback<StorageObject> done;

    // Measured once in `start`. The announced length, the progress total and the check of the
    // server's byte count all rest on this value.
    std::int64_t size = 0;
    QUrl sessionUrl;
    // Decided once when the session address arrives, then applied to every session request.
    bool sessionGetsToken = false;
    // Never reset, not even after progress, so the delays are a budget for the whole upload. With
    // two delays, the third interruption ends it.
    std::size_t triesUsed = 0;
    // Must be set before `retryLater`, which dereferences it without a check.
    std::optional<StorageError> lastFailure;

    void finish(std::expected<StorageObject, StorageError> result)
    {
        if (!result)
            qCWarning(lcCloud).noquote() << "Storage upload failed:" << result.error().message;
        // Clearing `done` before the call means that a later `finish` does nothing more than log.
        auto callback = std::move(done);
        done = nullptr;
        if (callback)
            callback(std::move(result));
    }

    // Builds what the send and query requests share; the caller adds an offset and a file where
    // needed.
    HttpRequest sessionRequest(const QByteArray& command) const
    {
        HttpRequest request;
        request.method = "POST";
        request.url = sessionUrl;
        request.idleTimeoutMs = storageTimeoutMs;
        request.headers.emplace_back("X-Goog-Upload-Protocol", "resumable");
        request.headers.emplace_back("X-Goog-Upload-Command", command);
        if (sessionGetsToken && !authorization.isEmpty())
            request.headers.emplace_back("Authorization", authorization);
        return request;
    }

    void start()
    {
        const QFileInfo info(localPath);
        // Here the completion runs directly, inside `uploadFile`, and not from the event loop, so
        // a caller must be ready for its callback before that call returns.
        if (!info.isFile()) {
            finish(std::unexpected(StorageError{StorageError::Kind::file, 0,
                                                QStringLiteral("The file to upload is missing.")}));
            return;
        }
        size = info.size();
        nlohmann::json custom = nlohmann::json::object();
        for (const auto& [key, value] : metadata)
            custom[key.toStdString()] = value.toStdString();
        nlohmann::json body = {{"name", objectPath.toStdString()},
                               {"contentType", contentType.toStdString()},
                               {"metadata", custom}};
        if (!contentDisposition.isEmpty())
            body["contentDisposition"] = contentDisposition.toStdString();
        HttpRequest request = HttpRequest::json("POST", objectsUrl, body);
        // Overwrites the first header, which counts on `HttpRequest::json` having put the content
        // type there.
        request.headers.front().second = "application/json; charset=utf-8";
        QUrlQuery query;
        // Encoded by hand because `QUrlQuery` leaves some characters as they are. A "+" in the
        // path would stay a "+", which many servers read as a space; encoded it is "%2B", and
        // "a/b" becomes "a%2Fb".
        query.addQueryItem(QStringLiteral("name"),
                           QString::fromLatin1(QUrl::toPercentEncoding(objectPath)));
        query.addQueryItem(QStringLiteral("uploadType"), QStringLiteral("resumable"));
        request.url.setQuery(query);
        request.idleTimeoutMs = storageTimeoutMs;
        request.headers.emplace_back("X-Goog-Upload-Protocol", "resumable");
        request.headers.emplace_back("X-Goog-Upload-Command", "start");
        // Announces the full size and type of the file up front; this request itself carries just
        // the JSON metadata.
        request.headers.emplace_back("X-Goog-Upload-Header-Content-Length",
                                     QByteArray::number(qint64(size)));
        request.headers.emplace_back("X-Goog-Upload-Header-Content-Type", contentType.toUtf8());
        if (!authorization.isEmpty())
            request.headers.emplace_back("Authorization", authorization);
        http->send(request, [self = shared_from_this()](HttpResult result) {
            auto url = decodeStorageUploadStartReply(result);
            if (!url) {
                self->finish(std::unexpected(url.error()));
                return;
            }
            self->sessionUrl = *url;
            // The ID token goes only to the storage's own origin.
            self->sessionGetsToken = isSameOrigin(*url, self->objectsUrl);
            // The first attempt starts at byte 0; later ones start where the server says it
            // stopped.
            self->send(0);
        });
    }

    // Sends everything from `offset` to the end and closes the upload in the same request. With a
    // file of 1000 bytes and an offset of 700, the last 300 bytes go out. If the client is gone,
    // the upload ends silently and `done` does not run.
    void send(std::int64_t offset)
    {
        if (!http)
            return;
        HttpRequest request = sessionRequest("upload, finalize");
        request.headers.emplace_back("X-Goog-Upload-Offset", QByteArray::number(qint64(offset)));
        request.uploadFilePath = localPath;
        request.uploadFileOffset = offset;
        if (progress) {
            // The client counts from the start of this request, so the offset is added: 100 bytes
            // sent after resuming at 700 are reported as 800 of 1000. The request's own total is
            // ignored in favour of the file size.
            request.uploadProgress = [progress = progress, offset, total = size](
                                         qint64 sent, qint64) { progress(offset + sent, total); };
        }
        http->send(request, [self = shared_from_this()](HttpResult result) {
            // Failures that count as resumable lead to a wait and a query. All other answers,
            // permanent errors included, go to `settle`.
            if (isResumableUploadFailure(result)) {
                self->lastFailure =
                    result ? storageServerError(*result) : storageTransportError(result.error());
                self->retryLater();
                return;
            }
            self->settle(decodeStorageUploadStatusReply(result));
        });
    }

    // Decides what a decoded answer means for the upload: an error or a final state ends it, an
    // active state leads to another try. Both `send` and `query` end up here.
    void settle(std::expected<StorageUploadStatus, StorageError> status)
    {
        if (!status) {
            finish(std::unexpected(status.error()));
            return;
        }
        if (status->isFinal) {
            // The decoder lets a "final" state through without a readable object, so the missing
            // metadata is caught here.
            if (!status->object) {
                finish(
                    std::unexpected(storageInvalidResponse(QStringLiteral("no object metadata"))));
                return;
            }
            // Reports completion explicitly, since a query may find the upload finished although
            // the last progress seen was lower.
            if (progress)
                progress(size, size);
            finish(*status->object);
            return;
        }
        // A count above the file size cannot be resumed from, as the next offset would lie past
        // the end of the file.
        if (status->bytesReceived > size) {
            finish(std::unexpected(
                storageInvalidResponse(QStringLiteral("more bytes than were sent"))));
            return;
        }
        // An upload that ended active holds less than the file: treat it as an interruption.
        lastFailure = storageInvalidResponse(QStringLiteral("the upload did not complete"));
        retryLater();
    }

    void retryLater()
    {
        if (!http)
            return;
        // Once the delays are used up, the upload fails with the most recent interruption as its
        // error. An empty list of delays means that the first interruption is final.
        if (triesUsed >= retry.delaysMs.size()) {
            finish(std::unexpected(*lastFailure));
            return;
        }
        const int delay = retry.delaysMs[triesUsed++];
        qCInfo(lcCloud).noquote() << "Storage upload interrupted (" << lastFailure->message
                                  << "); resuming in" << delay << "ms";
        // The client is the timer's context: if it is destroyed, the timer never fires and
        // releases the upload. This is also why `query` can use `http` without a check.
        QTimer::singleShot(delay, http.data(), [self = shared_from_this()] { self->query(); });
    }

    // Asks the server how much it holds. After a broken connection the local count of sent bytes
    // does not tell how many arrived, so resuming from it could leave a gap.
    void query()
    {
        http->send(sessionRequest("query"), [self = shared_from_this()](HttpResult result) {
            if (isResumableUploadFailure(result)) {
                self->lastFailure =
                    result ? storageServerError(*result) : storageTransportError(result.error());
                self->retryLater();
                return;
            }
            auto status = decodeStorageUploadStatusReply(result);
            if (status && !status->isFinal) {
                if (status->bytesReceived > self->size) {
                    self->finish(std::unexpected(
                        storageInvalidResponse(QStringLiteral("more bytes than were sent"))));
                    return;
                }
                // A successful query uses up no further try. If the server already has all 1000 of
                // 1000 bytes, the request still has to go out, because it carries the "finalize"
                // command.
                self->send(status->bytesReceived);
                return;
            }
            // Reached with a final state, when the file had arrived and just the answer was lost,
            // or with an error that is not worth repeating.
            self->settle(std::move(status));
        });
    }
};

} // namespace

StorageClient::StorageClient(HttpClient& http, QString projectID, QString bucket,
                             QString emulatorHost, UploadRetryPolicy retry)
    : m_http(http), m_projectID(std::move(projectID)), m_bucket(std::move(bucket)),
      m_emulatorHost(std::move(emulatorHost)), m_retry(std::move(retry))
{
}

// The bucket and project come from the configuration; the environment contributes nothing but the
// emulator host.
StorageClient StorageClient::forConfiguration(HttpClient& http,
                                              const FramboltFirebaseConfiguration& configuration,
                                              const CloudEnvironment& environment,
                                              UploadRetryPolicy retry)
{
    return StorageClient(http, configuration.projectID, configuration.storageBucket,
                         storageEnvironmentValue(environment, "FIREBASE_STORAGE_EMULATOR_HOST"),
                         std::move(retry));
}

bool StorageClient::hasStorage() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A blank bucket rules storage out whatever the project is. Otherwise the project and emulator
    // host decide together.
    if (m_bucket.trimmed().isEmpty())
        return false;
    return projectReachesService(m_projectID, m_emulatorHost);
}

QUrl StorageClient::objectsUrl() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // An emulator host switches the base address to plain http. The bucket is encoded so that it
    // stays a single path segment: "demo-bucket" gives "/v0/b/demo-bucket/o".
    const QString base = m_emulatorHost.isEmpty()
                             ? QStringLiteral("https://firebasestorage.googleapis.com")
                             : QStringLiteral("http://%1").arg(m_emulatorHost);
    return QUrl(base + QStringLiteral("/v0/b/") +
                    QString::fromLatin1(QUrl::toPercentEncoding(m_bucket)) + QStringLiteral("/o"),
                QUrl::StrictMode);
}

void StorageClient::uploadFile(const QString& localPath, const QString& objectPath,
                               const QString& contentType,
                               const std::map<QString, QString>& metadata, const QString& idToken,
                               Progress progress, Callback<StorageObject> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Shorthand for the overload with options, leaving the content disposition empty so that it is
    // omitted from the metadata sent.
    uploadFile(localPath, objectPath, StorageUploadOptions{contentType, {}, metadata}, idToken,
               std::move(progress), std::move(done));
}

void StorageClient::uploadFile(const QString& localPath, const QString& objectPath,
                               const StorageUploadOptions& options, const QString& idToken,
                               Progress progress, Callback<StorageObject> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!hasStorage()) {
        // Deferred to the event loop, so this failure does not reach the callback before
        // `uploadFile` has returned.
        QTimer::singleShot(0, &m_http, [done = std::move(done)] {
            done(std::unexpected(StorageError{StorageError::Kind::unavailable, 0,
                                              QStringLiteral("No cloud storage is configured.")}));
        });
        return;
    }
    // Everything is copied or moved into the upload, which holds no pointer to this object. The
    // `StorageClient` may therefore be destroyed while the upload runs.
    auto upload = std::make_shared<StorageUpload>();
    upload->http = &m_http;
    upload->localPath = localPath;
    upload->objectPath = objectPath;
    upload->contentType = options.contentType;
    upload->contentDisposition = options.contentDisposition;
    upload->metadata = options.metadata;
    const QString token = idToken.trimmed();
    // Without a token no Authorization header is sent at all, instead of a "Bearer" with nothing
    // after it.
    if (!token.isEmpty())
        upload->authorization = "Bearer " + token.toUtf8();
    upload->objectsUrl = objectsUrl();
    upload->retry = m_retry;
    upload->progress = std::move(progress);
    upload->done = std::move(done);
    upload->start();
}

void StorageClient::deleteObject(const QString& objectPath, const QString& idToken,
                                 Callback<void> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!hasStorage()) {
        QTimer::singleShot(0, &m_http, [done = std::move(done)] {
            done(std::unexpected(StorageError{StorageError::Kind::unavailable, 0,
                                              QStringLiteral("No cloud storage is configured.")}));
        });
        return;
    }
    HttpRequest request;
    request.method = "DELETE";
    // The object path has to be one segment, so its slashes are encoded: "a/b.mp4" becomes
    // "a%2Fb.mp4". `FullyEncoded` keeps the escapes already made for the bucket.
    request.url = QUrl(objectsUrl().toString(QUrl::FullyEncoded) + QLatin1Char('/') +
                           QString::fromLatin1(QUrl::toPercentEncoding(objectPath)),
                       QUrl::StrictMode);
    request.idleTimeoutMs = storageTimeoutMs;
    const QString token = idToken.trimmed();
    if (!token.isEmpty())
        request.headers.emplace_back("Authorization", "Bearer " + token.toUtf8());
    // A deletion is tried once; the retry policy applies to uploads alone. The callback captures
    // nothing of this object, so the client may go before the answer comes.
    m_http.send(request, [done = std::move(done)](HttpResult result) {
        if (!result) {
            done(std::unexpected(storageTransportError(result.error())));
            return;
        }
        if (!result->isSuccess()) {
            done(std::unexpected(storageServerError(*result)));
            return;
        }
        done({});
    });
}

std::expected<QUrl, StorageError> decodeStorageUploadStartReply(const HttpResult& result)
{
    if (!result)
        return std::unexpected(storageTransportError(result.error()));
    if (!result->isSuccess())
        return std::unexpected(storageServerError(*result));
    // A missing status header is tolerated, but one that says anything other than "active" means
    // there is no session to send to.
    const QByteArray status = result->header("X-Goog-Upload-Status").trimmed().toLower();
    if (!status.isEmpty() && status != "active")
        return std::unexpected(storageInvalidResponse(QStringLiteral("the session is not active")));
    const QUrl url(QString::fromUtf8(result->header("X-Goog-Upload-URL").trimmed()),
                   QUrl::StrictMode);
    // All later requests of the upload go to this address, so it must be absolute, with a host and
    // an http or https scheme.
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return std::unexpected(storageInvalidResponse(QStringLiteral("no upload address")));
    return url;
}

std::expected<StorageUploadStatus, StorageError>
decodeStorageUploadStatusReply(const HttpResult& result)
{
    if (!result)
        return std::unexpected(storageTransportError(result.error()));
    if (!result->isSuccess())
        return std::unexpected(storageServerError(*result));
    const QByteArray state = result->header("X-Goog-Upload-Status").trimmed().toLower();
    StorageUploadStatus status;
    if (state == "active") {
        // The count is mandatory for an active session because it becomes the offset of the next
        // send; guessing 0 would repeat or misplace bytes.
        const auto received = storageByteCount(result->header("X-Goog-Upload-Size-Received"));
        if (!received)
            return std::unexpected(storageInvalidResponse(QStringLiteral("no received size")));
        status.bytesReceived = *received;
        return status;
    }
    if (!state.isEmpty() && state != "final")
        return std::unexpected(storageInvalidResponse(QStringLiteral("an unknown session state")));
    status.isFinal = true;
    if (const auto body = result->json()) {
        // An unreadable object is not an error at this point: `object` stays empty, and the state
        // header decides below whether that is acceptable.
        if (auto object = decodeStorageObject(*body))
            status.object = std::move(*object);
    }
    // Without a state header, the object metadata is the sole evidence that the upload finished,
    // so at least one of the two has to be there.
    if (state.isEmpty() && !status.object)
        return std::unexpected(storageInvalidResponse(QStringLiteral("no session state")));
    // Optional in a final answer, where `settle` no longer looks at the count.
    if (const auto received = storageByteCount(result->header("X-Goog-Upload-Size-Received")))
        status.bytesReceived = *received;
    return status;
}

// Requires a non-empty "name" and nothing else. Other text members that are missing or of the
// wrong type become empty strings.
std::expected<StorageObject, StorageError> decodeStorageObject(const nlohmann::json& body)
{
    if (!body.is_object())
        return std::unexpected(
            storageInvalidResponse(QStringLiteral("the object is not a JSON object")));
    const auto text = [&body](const char* key) -> std::optional<QString> {
        const auto found = body.find(key);
        if (found == body.end() || !found->is_string())
            return std::nullopt;
        return QString::fromStdString(found->get<std::string>());
    };
    StorageObject object;
    const auto name = text("name");
    if (!name || name->isEmpty())
        return std::unexpected(storageInvalidResponse(QStringLiteral("the object has no name")));
    object.name = *name;
    object.bucket = text("bucket").value_or(QString());
    object.contentType = text("contentType").value_or(QString());
    const auto size = body.find("size");
    if (size != body.end()) {
        // The size may arrive as a decimal string or as a number. "2048" and 2048 both give 2048;
        // "abc" gives -1, which marks a size that could not be read. A missing member leaves the
        // struct's default.
        if (size->is_string()) {
            object.size =
                storageByteCount(QByteArray::fromStdString(size->get<std::string>())).value_or(-1);
        } else if (size->is_number_unsigned()) {
            const auto value = size->get<std::uint64_t>();
            // Values beyond the signed 64-bit range become -1 rather than wrapping to some
            // negative number.
            object.size = value <= std::uint64_t(INT64_MAX) ? std::int64_t(value) : -1;
        } else if (size->is_number_integer()) {
            // Any negative number ends up as -1, so -7 reads the same as an unreadable size.
            object.size = std::max<std::int64_t>(size->get<std::int64_t>(), -1);
        }
    }
    const auto metadata = body.find("metadata");
    if (metadata != body.end() && metadata->is_object()) {
        for (const auto& [key, value] : metadata->items()) {
            // Entries that are not strings are skipped without failing the object.
            if (value.is_string())
                object.metadata[QString::fromStdString(key)] =
                    QString::fromStdString(value.get<std::string>());
        }
    }
    return object;
}

} // namespace frambolt
