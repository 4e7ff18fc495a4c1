#pragma once

// Publishes an exported video to YouTube through the Data API v3 as an unlisted video: a
// resumable upload session with title, description and tags, the file sent from disk, and
// the cover as the video's thumbnail when one is given. An interrupted upload (a transport
// failure, a time-out or a 5xx answer) is resumed: the service asks the session how much it
// holds ("Content-Range: bytes */<size>", answered by 308 with a "Range") and sends the rest,
// waiting between tries as its retry policy says; an expired session (404 or 410) is opened
// once more. A thumbnail the API rejects does not fail the call, since the video exists:
// the result carries a warning instead. The token is opaque, sent as a bearer token to the
// API's own origin and never logged.
//
// Host: FRAMBOLT_YOUTUBE_API_BASE_URL, else https://www.googleapis.com.
//
// Thread contract: main thread only (the thread of the HttpClient); the completion runs
// there exactly once unless the HttpClient is destroyed first.

#include "cloud/firebase_configuration.h"
#include "cloud/http_client.h"
#include "cloud/upload_retry.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

namespace frambolt {

struct YouTubePublishResult {
    QString videoID; // trimmed
    QUrl videoURL;   // the watch page
    // Set when the video was uploaded but its thumbnail was not accepted.
    std::optional<QString> thumbnailWarning;

    bool operator==(const YouTubePublishResult&) const = default;
};

struct YouTubePublishError {
    enum class Code {
        requestFailed,
        missingAccessToken,
        uploadURLMissing,
        invalidResponse,
        passedOn
    };
    Code code = Code::requestFailed;
    QString text; // the message of requestFailed and passedOn

    QString description() const;
    bool operator==(const YouTubePublishError&) const = default;
};

class YouTubePublishService {
public:
    using Progress = std::function<void(std::int64_t sentBytes, std::int64_t totalBytes)>;
    using Completion =
        std::function<void(std::expected<YouTubePublishResult, YouTubePublishError>)>;

    YouTubePublishService(HttpClient& http, QUrl apiBaseURL, UploadRetryPolicy retry = {});
    // FRAMBOLT_YOUTUBE_API_BASE_URL when set, else https://www.googleapis.com.
    static QUrl apiBaseURL(const CloudEnvironment& environment);

    void uploadVideo(const QString& videoPath, const QString& title, const QString& description,
                     const QStringList& keywords, const std::optional<QString>& thumbnailPath,
                     const QString& accessToken, Progress progress, Completion done);

private:
    HttpClient& m_http;
    QUrl m_apiBase;
    UploadRetryPolicy m_retry;
};

// The content type of a local file by its extension: the system's MIME table, else a fixed
// table (mov, mp4/m4v, png, jpg/jpeg), else "application/octet-stream".
QString publishMimeType(const QString& path);
// "https://www.youtube.com/watch?v=<ID>", the ID as a query value.
QUrl youTubeWatchURL(const QString& videoID);

// The API's answers, read. The error of a non-2xx body: `requestFailed` with the message of
// {"error": {"message", "errors": [{"message"}]}}, or none when the body has no such object.
std::optional<YouTubePublishError> googleAPIError(const QByteArray& body);
// The upload address of a session reply ("Location").
std::expected<QUrl, YouTubePublishError> decodeYouTubeSessionReply(const HttpResult& result);
// The trimmed video ID of a finished upload's reply.
std::expected<QString, YouTubePublishError> decodeYouTubeInsertReply(const HttpResponse& response);
// The next byte to send from a 308 answer's "Range" ("bytes=0-N" gives N + 1; none gives 0);
// none when the header is malformed.
std::optional<std::int64_t> resumeOffsetFromRange(const QByteArray& range);

} // namespace frambolt
