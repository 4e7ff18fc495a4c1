#pragma once

// Publishes the project's X post: one text post through the X API v2 ("POST /2/tweets") with
// the user's token as a bearer token (opaque, never logged), returning the post's ID and web
// address. One request, no retry.
//
// Host: FRAMBOLT_X_API_BASE_URL, else https://api.x.com.
//
// Thread contract: main thread only (the thread of the HttpClient); the completion runs
// there exactly once unless the HttpClient is destroyed first.

#include "cloud/firebase_configuration.h"
#include "cloud/http_client.h"

#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
#include <optional>

namespace frambolt {

struct XPublishResult {
    QString postID; // trimmed
    QUrl postURL;   // "https://x.com/i/web/status/<ID>"

    bool operator==(const XPublishResult&) const = default;
};

struct XPublishError {
    enum class Code {
        requestFailed,
        missingAccessToken,
        missingPostText,
        invalidResponse,
        passedOn
    };
    Code code = Code::requestFailed;
    QString text; // the message of requestFailed and passedOn

    QString description() const;
    bool operator==(const XPublishError&) const = default;
};

class XPublishService {
public:
    using Completion = std::function<void(std::expected<XPublishResult, XPublishError>)>;

    XPublishService(HttpClient& http, QUrl apiBaseURL);
    // FRAMBOLT_X_API_BASE_URL when set, else https://api.x.com.
    static QUrl apiBaseURL(const CloudEnvironment& environment);

    void createPost(const QString& text, const QString& accessToken, Completion done);

private:
    HttpClient& m_http;
    QUrl m_apiBase;
};

// The post's web address; none when the ID cannot form a path segment.
std::optional<QUrl> xPostURL(const QString& postID);

// The API's answer, read: a 2xx body {"data": {"id"}} gives the post; any other status gives
// `requestFailed` with "detail", else the first of "errors"' messages, else "title", or
// `invalidResponse` when the body is not a JSON object.
std::expected<XPublishResult, XPublishError> decodeXCreatePostReply(const HttpResult& result);

} // namespace frambolt
