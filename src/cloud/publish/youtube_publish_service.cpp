/*
 * Uploads a video to YouTube through a resumable session and, if asked, sets its cover.
 * uploadVideo checks the token and file, then fills a YouTubeUpload, which asks for a session
 * address, sends the bytes there and lets answer() choose the next step: done, continue from an
 * offset, wait and ask the session, or open a new one. Its requests and timers keep it alive, and
 * these steps share the retry count, the session address and the last failure. The free functions
 * at the end read replies and build addresses and types without touching that state.
 */
#include "cloud/publish/youtube_publish_service.h"

#include "cloud/cloud_log.h"
#include "cloud/publish/publish_text.h"
#include "core/main_thread_check.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace frambolt {

namespace {

using YouTubeError = YouTubePublishError;

constexpr int youTubeTimeoutMs = 60'000;

YouTubeError youTubeError(YouTubeError::Code code, QString text = {})
{
    return {code, std::move(text)};
}

// Falls back to invalidResponse when the body is not a Google error object, for example an HTML
// page from a proxy.
YouTubeError youTubeReplyError(const HttpResponse& response)
{
    return googleAPIError(response.body)
        .value_or(youTubeError(YouTubeError::Code::invalidResponse));
}

// One upload from its session to its result. Owned by the callbacks of its requests and
// timers; ends when `done` has run.
struct YouTubeUpload : std::enable_shared_from_this<YouTubeUpload> {
    // Becomes null when the client is destroyed; send() and queryLater() then return without
    // running done.
    QPointer<HttpClient> http;
    QUrl apiBase;
    UploadRetryPolicy retry;
    QString videoPath;
    QByteArray resource;
    QByteArray videoType;
    // Read once at the start and used as the total in the ranges and progress reports, so the file
    // must keep its length until the upload ends.
    std::int64_t size = 0;
    std::optional<QString> thumbnailPath;
    QByteArray authorization;
    YouTubePublishService::Progress progress;
    YouTubePublishService::Completion done;

    QUrl uploadURL;
    // Counts over the whole upload: neither progress nor a new session sets it back.
    std::size_t triesUsed = 0;
    bool reopenedSession = false;
    // Reported when the tries run out. Until a request fails it holds the default requestFailed,
    // which reads as the general sentence.
    YouTubeError lastFailure;

    void finish(std::expected<YouTubePublishResult, YouTubeError> result)
    {
        if (!result)
            qCWarning(lcCloud).noquote()
                << "YouTube upload failed:" << result.error().description();
        // Emptied before the call, so a second finish() cannot report twice and whatever the
        // callback captured is released with the local copy.
        auto callback = std::move(done);
        done = nullptr;
        if (callback)
            callback(std::move(result));
    }

    void authorize(HttpRequest& request) const
    {
        // The session address comes from a reply header and may name another host; the bearer
        // token goes only to the API's own origin.
        if (isSameOrigin(request.url, apiBase))
            request.headers.emplace_back("Authorization", authorization);
    }

    void openSession()
    {
        HttpRequest request;
        request.method = "POST";
        request.url = apiBase;
        request.url.setPath(QStringLiteral("/upload/youtube/v3/videos"));
        request.url.setQuery(QStringLiteral("part=snippet,status&uploadType=resumable"));
        request.idleTimeoutMs = youTubeTimeoutMs;
        request.headers.emplace_back("Content-Type", "application/json; charset=UTF-8");
        request.headers.emplace_back("X-Upload-Content-Length", QByteArray::number(qint64(size)));
        request.headers.emplace_back("X-Upload-Content-Type", videoType);
        request.body = resource;
        authorize(request);
        http->send(request, [self = shared_from_this()](HttpResult result) {
            auto url = decodeYouTubeSessionReply(result);
            if (!url) {
                self->finish(std::unexpected(url.error()));
                return;
            }
            self->uploadURL = *url;
            // A new session holds nothing yet, so even a reopened one starts at the first byte and
            // progress falls back.
            self->send(0);
        });
    }

    HttpRequest sessionRequest() const
    {
        HttpRequest request;
        request.method = "PUT";
        request.url = uploadURL;
        request.idleTimeoutMs = youTubeTimeoutMs;
        // The upload protocol uses 308 for "resume incomplete", which a client that follows
        // redirects could take for a permanent redirect; answer() needs to see it.
        request.followRedirects = false;
        authorize(request);
        return request;
    }

    void send(std::int64_t offset)
    {
        if (!http)
            return;
        // The size > 0 part lets an empty file through to the request below, since offset 0
        // already equals its size.
        if (offset >= size && size > 0) {
            // The session holds every byte but has not answered with the video: ask again.
            queryLater();
            return;
        }
        HttpRequest request = sessionRequest();
        request.headers.emplace_back("Content-Type", videoType);
        // A send from the start carries the whole file and needs no range. Resuming at 524288 of
        // 2000000 bytes gives "bytes 524288-1999999/2000000", the last position being inclusive.
        if (offset > 0) {
            request.headers.emplace_back(
                "Content-Range",
                QStringLiteral("bytes %1-%2/%3").arg(offset).arg(size - 1).arg(size).toLatin1());
        }
        request.uploadFilePath = videoPath;
        request.uploadFileOffset = offset;
        if (progress) {
            // sent is taken as counted within this request, so the offset is added: 1000 bytes
            // sent after resuming at 524288 report 525288.
            request.uploadProgress = [progress = progress, offset, total = size](
                                         qint64 sent, qint64) { progress(offset + sent, total); };
        }
        http->send(request, [self = shared_from_this()](HttpResult result) {
            self->answer(std::move(result));
        });
    }

    // The answer to an upload or a status query.
    void answer(HttpResult result)
    {
        // Only transport errors and timeouts go on to the retry path; any other client error ends
        // the upload at once with its message.
        if (!result && result.error().kind != HttpError::Kind::transport &&
            result.error().kind != HttpError::Kind::timedOut) {
            finish(std::unexpected(
                youTubeError(YouTubeError::Code::passedOn, result.error().message)));
            return;
        }
        if (isResumableUploadFailure(result)) {
            lastFailure = result
                              ? youTubeReplyError(*result)
                              : youTubeError(YouTubeError::Code::passedOn, result.error().message);
            queryLater();
            return;
        }
        // Dereferencing relies on the two checks above having returned for every result without a
        // response, so isResumableUploadFailure has to say yes to transport errors and timeouts.
        const HttpResponse& response = *result;
        if (response.isSuccess()) {
            auto id = decodeYouTubeInsertReply(response);
            if (!id) {
                finish(std::unexpected(id.error()));
                return;
            }
            if (progress)
                progress(size, size);
            uploaded(*id);
            return;
        }
        if (response.status == 308) {
            const auto offset = resumeOffsetFromRange(response.header("Range"));
            // An offset equal to the size is allowed: send() turns it into another query. One
            // beyond it cannot belong to this file.
            if (!offset || *offset > size) {
                finish(std::unexpected(youTubeError(YouTubeError::Code::invalidResponse)));
                return;
            }
            send(*offset);
            return;
        }
        // Happens once per upload; a second 404 or 410 falls through to the error below.
        if ((response.status == 404 || response.status == 410) && !reopenedSession) {
            qCInfo(lcCloud) << "The YouTube upload session expired; opening a new one";
            reopenedSession = true;
            openSession();
            return;
        }
        finish(std::unexpected(youTubeReplyError(response)));
    }

    void queryLater()
    {
        if (!http)
            return;
        // With delays of 1000 and 3000 ms, two interruptions are waited out and the third ends the
        // upload with lastFailure.
        if (triesUsed >= retry.delaysMs.size()) {
            finish(std::unexpected(lastFailure));
            return;
        }
        const int delay = retry.delaysMs[triesUsed++];
        qCInfo(lcCloud).noquote() << "YouTube upload interrupted (" << lastFailure.description()
                                  << "); asking the session in" << delay << "ms";
        // The client is the timer's context, so query() does not run after it is destroyed and can
        // use http without a check.
        QTimer::singleShot(delay, http.data(), [self = shared_from_this()] { self->query(); });
    }

    void query()
    {
        HttpRequest request = sessionRequest();
        // The star asks for the state without sending data. A 308 answer makes answer() resume; a
        // success means the video was already complete.
        request.headers.emplace_back("Content-Range",
                                     QStringLiteral("bytes */%1").arg(size).toLatin1());
        http->send(request, [self = shared_from_this()](HttpResult result) {
            self->answer(std::move(result));
        });
    }

    // From here the video exists, so a refused cover does not turn the result into an error: the
    // reason ends up in thumbnailWarning.
    void uploaded(const QString& videoID)
    {
        YouTubePublishResult result{videoID, youTubeWatchURL(videoID), std::nullopt};
        if (!thumbnailPath) {
            finish(result);
            return;
        }
        HttpRequest request;
        request.method = "POST";
        request.url = apiBase;
        request.url.setPath(QStringLiteral("/upload/youtube/v3/thumbnails/set"));
        QUrlQuery query;
        // Encoded first, so that an ID with an ampersand in it stays one value: "a&b" travels as
        // "a%26b".
        query.addQueryItem(QStringLiteral("videoId"),
                           QString::fromLatin1(QUrl::toPercentEncoding(videoID)));
        request.url.setQuery(query);
        request.idleTimeoutMs = youTubeTimeoutMs;
        request.headers.emplace_back("Content-Type", publishMimeType(*thumbnailPath).toUtf8());
        request.uploadFilePath = *thumbnailPath;
        authorize(request);
        http->send(request, [self = shared_from_this(), result](HttpResult reply) mutable {
            std::optional<QString> why;
            if (!reply)
                why = reply.error().message;
            else if (!reply->isSuccess())
                why = youTubeReplyError(*reply).description();
            if (why) {
                qCWarning(lcCloud).noquote() << "YouTube did not take the thumbnail:" << *why;
                result.thumbnailWarning =
                    QStringLiteral("The video was uploaded, but YouTube did not accept its "
                                   "cover: %1")
                        .arg(*why);
            }
            self->finish(result);
        });
    }
};

} // namespace

QString YouTubePublishError::description() const
{
    switch (code) {
    case Code::requestFailed:
        return text.isEmpty() ? QStringLiteral("YouTube upload failed.") : text;
    case Code::missingAccessToken:
        return QStringLiteral("Frambolt's YouTube upload token is not configured for this build.");
    case Code::uploadURLMissing: return QStringLiteral("YouTube did not return an upload URL.");
    case Code::invalidResponse: return QStringLiteral("YouTube returned an invalid response.");
    case Code::passedOn: return text;
    }
    return text;
}

YouTubePublishService::YouTubePublishService(HttpClient& http, QUrl apiBaseURL,
                                             UploadRetryPolicy retry)
    : m_http(http), m_apiBase(std::move(apiBaseURL)), m_retry(std::move(retry))
{
}

QUrl YouTubePublishService::apiBaseURL(const CloudEnvironment& environment)
{
    const auto found = environment.find(QStringLiteral("FRAMBOLT_YOUTUBE_API_BASE_URL"));
    if (found != environment.end() && !found->second.trimmed().isEmpty())
        return QUrl(found->second.trimmed());
    return QUrl(QStringLiteral("https://www.googleapis.com"));
}

void YouTubePublishService::uploadVideo(const QString& videoPath, const QString& title,
                                        const QString& description, const QStringList& keywords,
                                        const std::optional<QString>& thumbnailPath,
                                        const QString& accessToken, Progress progress,
                                        Completion done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Answers from a queued call instead of inside uploadVideo. It empties done, so each use is
    // followed by a return.
    const auto failSoon = [this, &done](YouTubeError error) {
        QTimer::singleShot(0, &m_http,
                           [done = std::move(done), error] { done(std::unexpected(error)); });
    };
    const auto token = publish::trimmedToken(accessToken);
    if (!token) {
        failSoon(youTubeError(YouTubeError::Code::missingAccessToken));
        return;
    }
    const QFileInfo video(videoPath);
    if (!video.isFile() || !video.isReadable()) {
        failSoon(youTubeError(YouTubeError::Code::passedOn,
                              QStringLiteral("The video file could not be read.")));
        return;
    }
    nlohmann::json tags = nlohmann::json::array();
    for (const QString& keyword : keywords)
        tags.push_back(keyword.toStdString());
    const nlohmann::json resource = {{"snippet",
                                      {{"title", title.toStdString()},
                                       {"description", description.toStdString()},
                                       {"tags", tags}}},
                                     {"status", {{"privacyStatus", "unlisted"}}}};

    // Has to be owned by a shared_ptr before openSession(), which calls shared_from_this(); after
    // that the pending request's callback keeps it alive.
    auto upload = std::make_shared<YouTubeUpload>();
    upload->http = &m_http;
    upload->apiBase = m_apiBase;
    upload->retry = m_retry;
    // Absolute, so a later change of the working directory cannot point a resumed send at another
    // file.
    upload->videoPath = video.absoluteFilePath();
    upload->resource = QByteArray::fromStdString(resource.dump());
    upload->videoType = publishMimeType(videoPath).toUtf8();
    upload->size = video.size();
    upload->thumbnailPath = thumbnailPath;
    upload->authorization = "Bearer " + token->toUtf8();
    upload->progress = std::move(progress);
    upload->done = std::move(done);
    upload->openSession();
}

QString publishMimeType(const QString& path)
{
    const QString extension = QFileInfo(path).suffix();
    if (!extension.isEmpty()) {
        const QMimeDatabase database;
        // Looks up the extension alone, so the content plays no part in the type.
        const QList<QMimeType> types =
            database.mimeTypesForFileName(QStringLiteral("file.") + extension);
        // The default type says only that nothing matched, so the short list below gets its
        // chance.
        if (!types.isEmpty() && !types.front().isDefault() && !types.front().name().isEmpty())
            return types.front().name();
    }
    const QString lower = extension.toLower();
    if (lower == QLatin1String("mov"))
        return QStringLiteral("video/quicktime");
    if (lower == QLatin1String("mp4") || lower == QLatin1String("m4v"))
        return QStringLiteral("video/mp4");
    if (lower == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (lower == QLatin1String("jpg") || lower == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    return QStringLiteral("application/octet-stream");
}

QUrl youTubeWatchURL(const QString& videoID)
{
    QUrl url(QStringLiteral("https://www.youtube.com/watch"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("v"), QString::fromLatin1(QUrl::toPercentEncoding(videoID)));
    url.setQuery(query);
    return url;
}

std::optional<YouTubePublishError> googleAPIError(const QByteArray& body)
{
    HttpResponse response;
    response.body = body;
    const auto json = response.json();
    if (!json || !json->is_object())
        return std::nullopt;
    const auto error = json->find("error");
    if (error == json->end() || !error->is_object())
        return std::nullopt;
    const auto message = publish::optionalString(*error, "message");
    const auto itemMessage = publish::firstItemMessage(*error);
    if (!message || !itemMessage)
        return std::nullopt;
    // May be empty, in which case description() gives the general sentence.
    const QString resolved = !message->trimmed().isEmpty() ? message->trimmed() : *itemMessage;
    return youTubeError(YouTubeError::Code::requestFailed, resolved);
}

std::expected<QUrl, YouTubePublishError> decodeYouTubeSessionReply(const HttpResult& result)
{
    if (!result)
        return std::unexpected(youTubeError(YouTubeError::Code::passedOn, result.error().message));
    if (!result->isSuccess())
        return std::unexpected(youTubeReplyError(*result));
    // An empty header gives an invalid URL and a relative address has no host; both end as
    // uploadURLMissing.
    const QUrl url(QString::fromUtf8(result->header("Location").trimmed()), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return std::unexpected(youTubeError(YouTubeError::Code::uploadURLMissing));
    return url;
}

std::expected<QString, YouTubePublishError> decodeYouTubeInsertReply(const HttpResponse& response)
{
    const auto json = response.json();
    if (!json || !json->is_object())
        return std::unexpected(youTubeError(
            YouTubeError::Code::passedOn,
            QStringLiteral("The data couldn't be read because it isn't in the correct format.")));
    const auto id = publish::optionalString(*json, "id");
    if (!id)
        return std::unexpected(youTubeError(
            YouTubeError::Code::passedOn,
            QStringLiteral("The data couldn't be read because \"id\" is not a string.")));
    const QString trimmed = id->trimmed();
    if (trimmed.isEmpty())
        return std::unexpected(youTubeError(YouTubeError::Code::invalidResponse));
    return trimmed;
}

std::optional<std::int64_t> resumeOffsetFromRange(const QByteArray& range)
{
    const QByteArray text = range.trimmed();
    // No Range means the session has stored nothing.
    if (text.isEmpty())
        return 0;
    // The range must start at 0. Eighteen digits at most keep the number and the added one within
    // 64 bits.
    static const QRegularExpression pattern(QStringLiteral("^bytes=0-(\\d{1,18})$"));
    const auto match = pattern.match(QString::fromLatin1(text));
    if (!match.hasMatch())
        return std::nullopt;
    // The header names the last stored byte and the next one is wanted: "bytes=0-524287" gives
    // 524288.
    return match.captured(1).toLongLong() + 1;
}

} // namespace frambolt
