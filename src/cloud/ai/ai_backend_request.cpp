#include "cloud/ai/ai_backend_request.h"

#include <cmath>

namespace frambolt {

AIServiceFailure AIServiceFailure::transport(const HttpError& error)
{
    Kind kind = Kind::transport;
    if (error.kind == HttpError::Kind::timedOut)
        kind = Kind::timedOut;
    else if (error.kind == HttpError::Kind::cancelled)
        kind = Kind::cancelled;
    else if (error.kind == HttpError::Kind::file)
        kind = Kind::file;
    return {kind, QStringLiteral("HttpError"), error.code, error.message};
}

AIServiceFailure AIServiceFailure::decoding(const QString& detail)
{
    return {Kind::decoding, QStringLiteral("JSONDecoding"), 0,
            QStringLiteral("The reply could not be read: %1.").arg(detail)};
}

AIServiceFailure AIServiceFailure::file(const QString& message)
{
    return {Kind::file, QStringLiteral("File"), 0, message};
}

FramboltAIBackendCaller FramboltAIBackendCaller::withinUsage(std::optional<QUrl> functionsBaseURL,
                                                             QString userID, QString idToken,
                                                             bool aiTokenLimitReached)
{
    if (aiTokenLimitReached)
        return {std::move(functionsBaseURL), {}, {}};
    return {std::move(functionsBaseURL), std::move(userID), std::move(idToken)};
}

bool FramboltAIBackendCaller::isSignedIn() const
{
    return functionsBaseURL && functionsBaseURL->isValid() && !trimmedUserID().isEmpty() &&
           !trimmedIDToken().isEmpty();
}

HttpRequest functionsRequest(const QUrl& base, const QString& function, const nlohmann::json& body,
                             const QString& idToken, double timeoutSeconds, double totalSeconds)
{
    QUrl url = base;
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + function);
    HttpRequest request = HttpRequest::json("POST", url, body);
    request.headers.emplace_back("Authorization", "Bearer " + idToken.trimmed().toUtf8());
    request.idleTimeoutMs = int(std::lround(timeoutSeconds * 1000));
    request.totalTimeoutMs = int(std::lround(totalSeconds * 1000));
    return request;
}

std::optional<QString> envelopeMessage(const std::optional<nlohmann::json>& body,
                                       std::initializer_list<const char*> keys,
                                       const QString& fallback)
{
    if (!body || !body->is_object())
        return std::nullopt;
    std::optional<QString> message;
    for (const char* key : keys) {
        auto it = body->find(key);
        if (it == body->end() || it->is_null())
            continue;
        if (!it->is_string())
            return std::nullopt;
        const QString text = QString::fromStdString(it->get<std::string>()).trimmed();
        if (!message && !text.isEmpty())
            message = text;
    }
    return message ? *message : fallback;
}

std::optional<QString> openAIErrorMessage(const std::optional<nlohmann::json>& body)
{
    if (!body || !body->is_object())
        return std::nullopt;
    auto error = body->find("error");
    if (error == body->end() || !error->is_object())
        return std::nullopt;
    auto message = error->find("message");
    if (message == error->end() || !message->is_string())
        return std::nullopt;
    // A blank message says nothing: the caller's own sentence stands in for it.
    QString text = QString::fromStdString(message->get<std::string>());
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QByteArray> strictBase64(const QByteArray& text)
{
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    return decoded.decoded;
}

QString formattedTimeoutInterval(double seconds)
{
    const long long minutes = std::llround(seconds / 60);
    if (minutes < 2)
        return QStringLiteral("1 minute");
    return QStringLiteral("%1 minutes").arg(minutes);
}

} // namespace frambolt
