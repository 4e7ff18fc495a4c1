#include "cloud/google_oauth.h"

#include "cloud/identity_client.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QUrlQuery>

namespace frambolt {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decodes `text`; absent when an escape is not "%" and two hex digits, or when the
// bytes it makes are not UTF-8.
std::optional<QString> percentDecoded(const QString& text)
{
    const QByteArray raw = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            bytes.append(raw[i]);
            continue;
        }
        if (i + 2 >= raw.size())
            return std::nullopt;
        const int high = hexValue(raw[i + 1]);
        const int low = hexValue(raw[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
        i += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

QString jsonText(const nlohmann::json& object, const char* key, bool* present = nullptr)
{
    auto it = object.find(key);
    const bool isText = it != object.end() && it->is_string();
    if (present)
        *present = isText;
    return isText ? QString::fromStdString(it->get<std::string>()) : QString();
}

AuthError networkError(const HttpError& error)
{
    return AuthError{AuthError::Source::identity, std::nullopt, IdentityError::networkErrorCode,
                     error.message.isEmpty()
                         ? QStringLiteral("Network error (such as timeout, interrupted "
                                          "connection or unreachable host) has occurred.")
                         : error.message};
}

AuthError decodingError()
{
    return AuthError{AuthError::Source::identity, std::nullopt, IdentityError::internalErrorCode,
                     QStringLiteral("The data couldn't be read because it is missing.")};
}

std::optional<QString> valueOf(const OAuthArguments& arguments, const char* key)
{
    auto it = arguments.find(QString::fromLatin1(key));
    if (it == arguments.end())
        return std::nullopt;
    return it->second;
}

} // namespace

OAuthArguments parseOAuthArguments(const std::optional<QString>& text)
{
    OAuthArguments arguments;
    if (!text || text->isEmpty())
        return arguments;
    for (const QString& piece : text->split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        const QString rawKey = equals < 0 ? piece : piece.left(equals);
        const QString rawValue = equals < 0 ? QString() : piece.mid(equals + 1);
        const QString key = percentDecoded(rawKey).value_or(rawKey);
        QString spaced = rawValue;
        spaced.replace(QLatin1Char('+'), QLatin1Char(' '));
        arguments[key] = percentDecoded(spaced).value_or(rawValue);
    }
    return arguments;
}

OAuthArguments callbackArguments(const QString& callback)
{
    // Split by hand: QUrl would rewrite an invalid escape ("%zz" → "%25zz") before the
    // arguments are read.
    const qsizetype hash = callback.indexOf(QLatin1Char('#'));
    const QString beforeFragment = hash < 0 ? callback : callback.left(hash);
    const qsizetype question = beforeFragment.indexOf(QLatin1Char('?'));
    OAuthArguments merged = parseOAuthArguments(
        question < 0 ? std::nullopt : std::optional(beforeFragment.mid(question + 1)));
    const OAuthArguments fragment =
        parseOAuthArguments(hash < 0 ? std::nullopt : std::optional(callback.mid(hash + 1)));
    for (const auto& [key, value] : fragment)
        merged[key] = value;
    return merged;
}

std::expected<GoogleCallbackPayload, AuthError>
extractGoogleCallbackPayload(const QString& callback)
{
    const OAuthArguments arguments = callbackArguments(callback);
    if (arguments.contains(QStringLiteral("error"))) {
        const auto description = valueOf(arguments, "error_description");
        return std::unexpected(
            AuthError::service(AuthServiceError::googleBrowserFlowFailed,
                               description ? *description : arguments.at(QStringLiteral("error"))));
    }
    return GoogleCallbackPayload{valueOf(arguments, "id_token"),
                                 valueOf(arguments, "access_token")};
}

QString GoogleCredential::postBody() const
{
    const auto encoded = [](const QString& value) {
        return QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    QString body = QStringLiteral("id_token=") + encoded(idToken);
    if (kind == Kind::google && accessToken)
        body += QStringLiteral("&access_token=") + encoded(*accessToken);
    body += QStringLiteral("&providerId=") + encoded(providerID);
    return body;
}

std::expected<GoogleCredential, AuthError> googleCredential(const GoogleCallbackPayload& payload)
{
    if (!payload.idToken || payload.idToken->isEmpty())
        return std::unexpected(AuthError::service(AuthServiceError::googleTokenMissing));
    GoogleCredential credential;
    credential.idToken = *payload.idToken;
    if (payload.accessToken && !payload.accessToken->isEmpty()) {
        credential.kind = GoogleCredential::Kind::google;
        credential.accessToken = payload.accessToken;
    } else {
        credential.kind = GoogleCredential::Kind::generic;
    }
    return credential;
}

std::expected<GoogleCreateAuthURIResponse, AuthError>
decodeCreateAuthUriReply(const HttpResult& result)
{
    if (!result)
        return std::unexpected(networkError(result.error()));
    const auto parsed = result->json();
    if (!result->isSuccess()) {
        QString message;
        if (parsed && parsed->is_object()) {
            auto error = parsed->find("error");
            if (error != parsed->end() && error->is_object())
                message = jsonText(*error, "message");
        }
        if (message.isEmpty())
            message = httpStatusText(result->status);
        return std::unexpected(
            AuthError::service(AuthServiceError::googleBrowserFlowFailed, message));
    }
    if (!parsed || !parsed->is_object())
        return std::unexpected(decodingError());
    GoogleCreateAuthURIResponse response;
    bool hasAuthUri = false, hasProvider = false, hasSession = false;
    response.authUri = jsonText(*parsed, "authUri", &hasAuthUri);
    response.providerId = jsonText(*parsed, "providerId", &hasProvider);
    response.sessionId = jsonText(*parsed, "sessionId", &hasSession);
    if (!hasAuthUri || !hasProvider || !hasSession)
        return std::unexpected(decodingError());
    return response;
}

std::optional<QUrl> withAccountChooserPrompt(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;
    QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("prompt")))
        return url;
    QUrl prompted = url;
    QString text = url.query(QUrl::FullyEncoded);
    if (!text.isEmpty())
        text += QLatin1Char('&');
    text += QStringLiteral("prompt=select_account");
    prompted.setQuery(text, QUrl::StrictMode);
    if (!prompted.isValid())
        return std::nullopt;
    return prompted;
}

QByteArray randomUrlSafeToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QString randomHexToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return QString::fromLatin1(raw.toHex());
}

QByteArray pkceCodeChallenge(const QByteArray& verifier)
{
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

GoogleOAuthEndpoints GoogleOAuthEndpoints::fromBaseURL(const std::optional<QString>& baseURL)
{
    if (!baseURL || baseURL->trimmed().isEmpty()) {
        return {QUrl(QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")),
                QUrl(QStringLiteral("https://oauth2.googleapis.com/token"))};
    }
    QString base = baseURL->trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return {QUrl(base + QStringLiteral("/o/oauth2/v2/auth")),
            QUrl(base + QStringLiteral("/token"))};
}

QUrl GoogleAuthorizationRequest::url(const GoogleOAuthEndpoints& endpoints) const
{
    QUrl url = endpoints.authorization;
    QUrlQuery query;
    const auto add = [&query](const char* key, const QString& value) {
        query.addQueryItem(QString::fromLatin1(key),
                           QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add("client_id", clientID);
    add("redirect_uri", redirectURI);
    add("response_type", QStringLiteral("code"));
    add("scope", QStringLiteral("openid email profile"));
    add("code_challenge", QString::fromLatin1(codeChallenge));
    add("code_challenge_method", QStringLiteral("S256"));
    add("state", state);
    add("prompt", QStringLiteral("select_account"));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

HttpRequest googleTokenRequest(const GoogleOAuthEndpoints& endpoints, const QString& clientID,
                               const std::optional<QString>& clientSecret, const QString& code,
                               const QByteArray& codeVerifier, const QString& redirectURI)
{
    QUrlQuery form;
    const auto add = [&form](const char* key, const QString& value) {
        form.addQueryItem(QString::fromLatin1(key),
                          QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add("grant_type", QStringLiteral("authorization_code"));
    add("code", code);
    add("client_id", clientID);
    if (clientSecret && !clientSecret->isEmpty())
        add("client_secret", *clientSecret);
    add("redirect_uri", redirectURI);
    add("code_verifier", QString::fromLatin1(codeVerifier));
    HttpRequest request;
    request.method = "POST";
    request.url = endpoints.token;
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    request.headers.emplace_back("Accept", "application/json");
    request.body = form.query(QUrl::FullyEncoded).toLatin1();
    request.totalTimeoutMs = 60'000;
    return request;
}

std::expected<GoogleCallbackPayload, AuthError> decodeGoogleTokenReply(const HttpResult& result)
{
    if (!result)
        return std::unexpected(networkError(result.error()));
    const auto parsed = result->json();
    const bool isObject = parsed && parsed->is_object();
    if (!result->isSuccess() || (isObject && parsed->contains("error"))) {
        QString message;
        if (isObject) {
            message = jsonText(*parsed, "error_description");
            if (message.isEmpty())
                message = jsonText(*parsed, "error");
        }
        if (message.isEmpty())
            message = httpStatusText(result->status);
        return std::unexpected(
            AuthError::service(AuthServiceError::googleBrowserFlowFailed, message));
    }
    if (!isObject)
        return std::unexpected(decodingError());
    GoogleCallbackPayload payload;
    bool present = false;
    const QString idToken = jsonText(*parsed, "id_token", &present);
    if (present)
        payload.idToken = idToken;
    const QString accessToken = jsonText(*parsed, "access_token", &present);
    if (present)
        payload.accessToken = accessToken;
    return payload;
}

} // namespace frambolt
