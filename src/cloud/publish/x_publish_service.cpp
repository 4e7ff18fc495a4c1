/*
 * Sends one text post to X and turns the reply into a post ID with its address, or into an
 * XPublishError. createPost checks the token and the text before anything goes out; after that
 * decodeXCreatePostReply judges the reply, from network errors through error bodies to the ID, and
 * xPostURL has the last word on whether the ID is usable. Local refusals reach the completion
 * through a queued call, not from inside createPost.
 */
#include "cloud/publish/x_publish_service.h"

#include "cloud/cloud_log.h"
#include "cloud/publish/publish_text.h"
#include "core/main_thread_check.h"

#include <QRegularExpression>
#include <QTimer>

namespace frambolt {

namespace {

using XError = XPublishError;

constexpr int xTimeoutMs = 60'000;

XError xError(XError::Code code, QString text = {})
{
    return {code, std::move(text)};
}

// Uses passedOn so that description() shows the sentence unchanged, without the fallback that
// requestFailed has.
XError xDecodingError(const char* why)
{
    return xError(XError::Code::passedOn,
                  QStringLiteral("The data couldn't be read: %1").arg(QLatin1String(why)));
}

} // namespace

QString XPublishError::description() const
{
    switch (code) {
    case Code::requestFailed: return text.isEmpty() ? QStringLiteral("X post failed.") : text;
    case Code::missingAccessToken:
        return QStringLiteral("Frambolt's X post token is not configured for this build.");
    case Code::missingPostText: return QStringLiteral("Enter post text before publishing to X.");
    case Code::invalidResponse: return QStringLiteral("X returned an invalid response.");
    case Code::passedOn: return text;
    }
    return text;
}

XPublishService::XPublishService(HttpClient& http, QUrl apiBaseURL)
    : m_http(http), m_apiBase(std::move(apiBaseURL))
{
}

QUrl XPublishService::apiBaseURL(const CloudEnvironment& environment)
{
    const auto found = environment.find(QStringLiteral("FRAMBOLT_X_API_BASE_URL"));
    if (found != environment.end() && !found->second.trimmed().isEmpty())
        return QUrl(found->second.trimmed());
    return QUrl(QStringLiteral("https://api.x.com"));
}

void XPublishService::createPost(const QString& text, const QString& accessToken, Completion done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Moves done into a queued call, so the caller gets its answer after createPost has returned.
    // done is empty from then on, which is why each use is followed by a return. With the client
    // as context, the call is dropped if the client goes first.
    const auto failSoon = [this, &done](XError error) {
        QTimer::singleShot(0, &m_http,
                           [done = std::move(done), error] { done(std::unexpected(error)); });
    };
    const auto token = publish::trimmedToken(accessToken);
    if (!token) {
        failSoon(xError(XError::Code::missingAccessToken));
        return;
    }
    const QString post = text.trimmed();
    if (post.isEmpty()) {
        failSoon(xError(XError::Code::missingPostText));
        return;
    }
    QUrl url = m_apiBase;
    // A path in the configured base address is replaced, not extended.
    url.setPath(QStringLiteral("/2/tweets"));
    HttpRequest request = HttpRequest::json("POST", url, {{"text", post.toStdString()}});
    request.headers.emplace_back("Authorization", "Bearer " + token->toUtf8());
    request.idleTimeoutMs = xTimeoutMs;
    // Captures no this, so the service object may be gone when the reply arrives.
    m_http.send(request, [done = std::move(done)](HttpResult result) {
        auto post = decodeXCreatePostReply(result);
        if (!post)
            qCWarning(lcCloud).noquote() << "X post failed:" << post.error().description();
        done(std::move(post));
    });
}

std::optional<QUrl> xPostURL(const QString& postID)
{
    // Post IDs are decimal; anything else could step to another path of the site.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // An ID such as "12/34" or an empty one gives none.
    if (!safe.match(postID).hasMatch())
        return std::nullopt;
    return QUrl(QStringLiteral("https://x.com/i/web/status/") + postID);
}

std::expected<XPublishResult, XPublishError> decodeXCreatePostReply(const HttpResult& result)
{
    if (!result)
        return std::unexpected(xError(XError::Code::passedOn, result.error().message));
    const auto json = result->json();
    if (!result->isSuccess()) {
        if (!json || !json->is_object())
            return std::unexpected(xError(XError::Code::invalidResponse));
        const auto detail = publish::optionalString(*json, "detail");
        const auto title = publish::optionalString(*json, "title");
        const auto item = publish::firstItemMessage(*json);
        // One member of the wrong type spoils the whole error body, even if another holds a usable
        // message.
        if (!detail || !title || !item)
            return std::unexpected(xError(XError::Code::invalidResponse));
        // With a blank detail, an errors message "Duplicate" and the title "Forbidden", the text
        // is "Duplicate"; with all three blank it stays empty and description() supplies the
        // general sentence.
        QString message = detail->trimmed();
        if (message.isEmpty())
            message = *item;
        if (message.isEmpty())
            message = title->trimmed();
        return std::unexpected(xError(XError::Code::requestFailed, message));
    }
    if (!json || !json->is_object())
        return std::unexpected(xDecodingError("the reply is not a JSON object."));
    // A missing or null "data" is an invalid response, while one of the wrong type is a decoding
    // error with its own text; "id" below is split the same way.
    const auto data = json->find("data");
    if (data == json->end() || data->is_null())
        return std::unexpected(xError(XError::Code::invalidResponse));
    if (!data->is_object())
        return std::unexpected(xDecodingError("\"data\" is not an object."));
    const auto id = publish::optionalString(*data, "id");
    if (!id)
        return std::unexpected(xDecodingError("\"id\" is not a string."));
    const QString postID = id->trimmed();
    if (postID.isEmpty())
        return std::unexpected(xError(XError::Code::invalidResponse));
    const auto url = xPostURL(postID);
    if (!url)
        return std::unexpected(xError(XError::Code::invalidResponse));
    return XPublishResult{postID, *url};
}

} // namespace frambolt
