/*
 * Settles where a Gemini request goes and which key it carries, then builds it. resolvedKey must
 * come before generateContentRequest, which puts the key into a header unchecked.
 */
#include "cloud/ai/gemini_api.h"

namespace frambolt::GeminiAPI {

QUrl baseURL(const CloudEnvironment& environment)
{
    if (auto it = environment.find(QStringLiteral("FRAMBOLT_GEMINI_API_BASE_URL"));
        it != environment.end()) {
        // An override that is malformed, has no host or uses another scheme is passed over
        // silently in favour of the default.
        const QUrl url(it->second.trimmed(), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && !url.host().isEmpty() &&
            (scheme == QLatin1String("https") || scheme == QLatin1String("http")))
            return url;
    }
    return QUrl(QString::fromLatin1(defaultBaseURL));
}

std::optional<QString> resolvedKey(const std::optional<QString>& given,
                                   const CloudEnvironment& environment, KeyProblem* problem)
{
    QString key = given.value_or(QString()).trimmed();
    if (key.isEmpty()) {
        if (auto it = environment.find(QStringLiteral("FRAMBOLT_GEMINI_API_KEY"));
            it != environment.end())
            key = it->second.trimmed();
    }
    // A blank given key falls back to the environment, but a malformed one is refused without
    // trying it.
    if (key.isEmpty()) {
        *problem = KeyProblem::missing;
        return std::nullopt;
    }
    // Spelled out as ASCII ranges because QChar's own letter test also accepts accented and
    // non-Latin letters.
    for (QChar c : key) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                             (u >= u'0' && u <= u'9') || u == u'-' || u == u'_';
        if (!allowed) {
            *problem = KeyProblem::malformed;
            return std::nullopt;
        }
    }
    return key;
}

HttpRequest generateContentRequest(const QUrl& base, const QString& model, const QString& key,
                                   const nlohmann::json& body)
{
    QUrl url = base;
    QString path = url.path();
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // A base path of "/proxy/" or "/proxy" gives "/proxy/v1beta/models/…"; without the chop the
    // first would contain a double slash.
    url.setPath(path + QStringLiteral("/v1beta/models/") + model +
                QStringLiteral(":generateContent"));
    HttpRequest request = HttpRequest::json("POST", url, body);
    // Lossless for a key from resolvedKey, which lets through ASCII characters only.
    request.headers.emplace_back("x-goog-api-key", key.toLatin1());
    request.idleTimeoutMs = timeoutSeconds * 1000;
    return request;
}

} // namespace frambolt::GeminiAPI
