/*
 * Turns sign-up, sign-in, password reset and token refresh into HTTP posts, and their JSON replies
 * into token values or an IdentityError. The accounts calls and the refresh go through send(),
 * which either posts directly or, with an emulator configured, hands over to sendToEmulator() to
 * wait until the emulator is ready. failureOf() sorts each answer into failure or usable JSON
 * object before a decoder reads fields from it. createAuthUri() differs: it passes the raw HTTP
 * result to its caller. Results arrive through callbacks, and the public calls assert that they
 * start on the main thread.
 */
#include "cloud/identity_client.h"

#include "cloud/cloud_log.h"
#include "core/main_thread_check.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

namespace frambolt {

namespace {

struct KnownError {
    // Compared as a whole and case-sensitively with the part of the server's message before " : ".
    const char* serverCode;
    // Not unique: 17004, 17011 and 17999 each stand for two server codes, so code that must tell
    // those apart needs the error's server code.
    int code;
    // Used only when the server sends no detail of its own after the code.
    const char* message;
};

// The service's codes and the sentences shown for them.
constexpr KnownError knownErrors[] = {
    {"EMAIL_EXISTS", 17007, "The email address is already in use by another account."},
    {"INVALID_EMAIL", 17008, "The email address is badly formatted."},
    {"MISSING_EMAIL", 17034, "An email address must be provided."},
    {"INVALID_PASSWORD", 17009, "The password is invalid or the user does not have a password."},
    {"MISSING_PASSWORD", 17035, "A password must be provided."},
    {"INVALID_LOGIN_CREDENTIALS", 17004,
     "The supplied auth credential is malformed or has expired."},
    {"INVALID_IDP_RESPONSE", 17004, "The supplied auth credential is malformed or has expired."},
    {"EMAIL_NOT_FOUND", 17011,
     "There is no user record corresponding to this identifier. The user may have been deleted."},
    {"USER_NOT_FOUND", 17011,
     "There is no user record corresponding to this identifier. The user may have been deleted."},
    {"USER_DISABLED", 17005, "The user account has been disabled by an administrator."},
    {"TOO_MANY_ATTEMPTS_TRY_LATER", 17010,
     "We have blocked all requests from this device due to unusual activity. Try again later."},
    {"OPERATION_NOT_ALLOWED", 17006,
     "The given sign-in provider is disabled for this Firebase project."},
    {"WEAK_PASSWORD", 17026, "The password must be 6 characters long or more."},
    {"TOKEN_EXPIRED", 17021,
     "The user's credential is no longer valid. The user must sign in again."},
    {"INVALID_REFRESH_TOKEN", 17017,
     "This user's credential isn't valid for this project. This can happen if the user's token "
     "has been tampered with, or if the user isn't for the project associated with this API key."},
    {"INVALID_GRANT_TYPE", 17999, "An internal error has occurred."},
    {"MISSING_REFRESH_TOKEN", 17999, "An internal error has occurred."},
    {"API_KEY_INVALID", 17023, "An invalid API Key was supplied in the request."},
};

// Missing keys, null and values that are not strings all come back as an empty string, so callers
// test for emptiness and need no separate type check. The type test must come before get(), which
// throws on a mismatch.
QString text(const nlohmann::json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

// An empty string in the reply counts as absent, the same as a missing key.
std::optional<QString> optionalText(const nlohmann::json& object, const char* key)
{
    const QString value = text(object, key);
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

// Lifetime in seconds, accepted as a JSON string or integer: "1800" and 1800 both give 1800. A
// missing key, text such as "1h", zero or a negative value gives 3600, so the result is always
// positive.
int seconds(const nlohmann::json& object, const char* key)
{
    bool ok = false;
    auto it = object.find(key);
    int value = 0;
    if (it != object.end() && it->is_string())
        value = QString::fromStdString(it->get<std::string>()).toInt(&ok);
    else if (it != object.end() && it->is_number_integer())
        value = it->get<int>(), ok = true;
    return ok && value > 0 ? value : 3600;
}

// The general sentence, for places where no host can be named.
IdentityError networkError()
{
    return IdentityError{IdentityError::networkErrorCode,
                         QStringLiteral("Network error (such as timeout, interrupted "
                                        "connection or unreachable host) has occurred."),
                         {}};
}

// A call to the real service that got no answer: names the host (never the address, which
// carries the key) and what to check.
IdentityError unreachableServiceError(const HttpError& error, const QUrl& url)
{
    // port() is -1 when the address has no explicit port, so the default port is not shown:
    // "localhost:8080" with one, just "localhost" without.
    const QString host =
        url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
    QString what;
    // Time-outs are recognised by kind, because their code is HttpError::timedOutCode and not a Qt
    // network error number like those compared below.
    if (error.kind == HttpError::Kind::timedOut)
        what = QStringLiteral("did not answer");
    else if (error.code == QNetworkReply::ConnectionRefusedError)
        what = QStringLiteral("refused the connection");
    else if (error.code == QNetworkReply::HostNotFoundError)
        what = QStringLiteral("could not be found");
    else
        what = QStringLiteral("could not be reached");
    // Both values go into one arg() call, which fills all places in a single pass; a percent sign
    // inside the host is therefore not taken for a placeholder.
    return IdentityError{IdentityError::networkErrorCode,
                         QStringLiteral("The sign-in service at %1 %2. Check that this computer "
                                        "is online and can reach %1, and the cloud project "
                                        "Frambolt is configured with (FRAMBOLT_FIREBASE_*, or "
                                        "FIREBASE_AUTH_EMULATOR_HOST for an emulator).")
                             .arg(host, what),
                         {}};
}

// Transport failures and unreadable answers as identity errors; HTTP errors carry the
// service's code in {"error": {"message": …}}.
std::optional<IdentityError> failureOf(const HttpResult& result, nlohmann::json& body)
{
    // No HTTP response at all; error statuses do not end up here, since HttpClient delivers them
    // as responses.
    if (!result)
        return networkError();
    auto parsed = result->json();
    // The status is judged before the body, so an error page that is not JSON still yields an
    // error naming its status.
    if (!result->isSuccess()) {
        QString serverMessage;
        if (parsed && parsed->is_object()) {
            auto error = parsed->find("error");
            if (error != parsed->end() && error->is_object())
                serverMessage = text(*error, "message");
        }
        // Without a usable message the status takes its place: a 503 with an HTML body becomes
        // "HTTP 503", which matches no known code and ends as an internal error with that text in
        // brackets.
        if (serverMessage.isEmpty())
            serverMessage = QStringLiteral("HTTP %1").arg(result->status);
        return IdentityError::fromServerMessage(serverMessage);
    }
    // A success status is not enough: the decoders look up keys, so an array, a bare value or
    // unreadable text is refused here.
    if (!parsed || !parsed->is_object()) {
        return IdentityError{IdentityError::internalErrorCode,
                             QStringLiteral("An internal error has occurred."),
                             {}};
    }
    // `body` is written only on success; after a failure the caller's value is unchanged and must
    // not be decoded.
    body = std::move(*parsed);
    return std::nullopt;
}

} // namespace

// Splits the message at the first " : " into code and detail. For the example below the separator
// is at 13, so the code is the first 13 characters and the detail starts at 16; the result is
// 17026 with the server's own sentence. A plain "EMAIL_EXISTS" has no detail and gets 17007 with
// the table's sentence. The server code is kept in either case.
IdentityError IdentityError::fromServerMessage(const QString& serverMessage)
{
    // "WEAK_PASSWORD : Password should be at least 6 characters"
    const qsizetype separator = serverMessage.indexOf(QLatin1String(" : "));
    const QString serverCode =
        (separator >= 0 ? serverMessage.left(separator) : serverMessage).trimmed();
    const QString detail = separator >= 0 ? serverMessage.mid(separator + 3).trimmed() : QString();
    for (const KnownError& known : knownErrors) {
        if (serverCode == QLatin1String(known.serverCode)) {
            return IdentityError{known.code,
                                 detail.isEmpty() ? QString::fromLatin1(known.message) : detail,
                                 serverCode};
        }
    }
    // An unknown code is shown in brackets when there is no detail, so that the message still
    // tells what the server said.
    return IdentityError{
        internalErrorCode,
        detail.isEmpty() ? QStringLiteral("An internal error has occurred. (%1)").arg(serverCode)
                         : detail,
        serverCode};
}

// Succeeds only with a user ID, an ID token and a refresh token; email and display name may be
// absent.
std::expected<IdentityTokens, IdentityError> decodeIdentityTokensReply(const HttpResult& result)
{
    nlohmann::json reply;
    if (auto failure = failureOf(result, reply))
        return std::unexpected(*failure);
    IdentityTokens tokens;
    tokens.uid = text(reply, "localId");
    tokens.email = optionalText(reply, "email");
    tokens.displayName = optionalText(reply, "displayName");
    tokens.idToken = text(reply, "idToken");
    tokens.refreshToken = text(reply, "refreshToken");
    tokens.expiresInSeconds = seconds(reply, "expiresIn");
    // Only a JSON true counts; a missing key or the string "true" means an existing user.
    auto isNew = reply.find("isNewUser");
    tokens.isNewUser = isNew != reply.end() && isNew->is_boolean() && isNew->get<bool>();
    if (tokens.uid.isEmpty() || tokens.idToken.isEmpty() || tokens.refreshToken.isEmpty())
        return std::unexpected(IdentityError{IdentityError::internalErrorCode,
                                             QStringLiteral("An internal error has occurred."),
                                             {}});
    return tokens;
}

// The refresh reply spells its keys with underscores, unlike the accounts replies. Only the ID
// token is required, so refreshToken may be empty in a successful result and the caller has to
// allow for that.
std::expected<RefreshedTokens, IdentityError> decodeRefreshedTokensReply(const HttpResult& result)
{
    nlohmann::json reply;
    if (auto failure = failureOf(result, reply))
        return std::unexpected(*failure);
    RefreshedTokens tokens;
    tokens.idToken = text(reply, "id_token");
    tokens.refreshToken = text(reply, "refresh_token");
    tokens.expiresInSeconds = seconds(reply, "expires_in");
    if (tokens.idToken.isEmpty())
        return std::unexpected(IdentityError{IdentityError::internalErrorCode,
                                             QStringLiteral("An internal error has occurred."),
                                             {}});
    return tokens;
}

// The wait object is created only for an emulator; otherwise m_serviceWait stays null and the
// ready file is not used.
IdentityClient::IdentityClient(HttpClient& http, QString apiKey, QString emulatorHost,
                               QString emulatorReadyFile)
    : m_http(http), m_apiKey(std::move(apiKey)), m_emulatorHost(std::move(emulatorHost))
{
    if (usesEmulator())
        m_serviceWait =
            std::make_unique<IdentityServiceWait>(m_emulatorHost, std::move(emulatorReadyFile));
}

IdentityClient::~IdentityClient() = default;

// The emulator takes the real service's host name as the first part of the path, over plain HTTP;
// the rest of the path is the same for both.
QUrl IdentityClient::accountsUrl(const QString& operation) const
{
    QUrl url(usesEmulator()
                 ? QStringLiteral("http://%1/identitytoolkit.googleapis.com/v1/accounts:%2")
                       .arg(m_emulatorHost, operation)
                 : QStringLiteral("https://identitytoolkit.googleapis.com/v1/accounts:%1")
                       .arg(operation));
    // The key is encoded before it is added because QUrlQuery leaves characters such as "+" as
    // they are, and a server may read that as a space: "a+b" is sent as "a%2Bb".
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("key"),
                       QString::fromLatin1(QUrl::toPercentEncoding(m_apiKey)));
    url.setQuery(query);
    return url;
}

// An HTTP error status still reaches `done` as an answer; only a call without any response becomes
// an IdentityError here.
void IdentityClient::send(const HttpRequest& request, ServiceCallback done)
{
    if (usesEmulator()) {
        sendToEmulator(request, std::move(done));
        return;
    }
    HttpRequest sent = request;
    // Only scheme, host and port are replaced, so path and key query stay as built. An origin
    // without a port gives -1, which clears the port.
    if (m_serviceOrigin.isValid()) {
        sent.url.setScheme(m_serviceOrigin.scheme());
        sent.url.setHost(m_serviceOrigin.host());
        sent.url.setPort(m_serviceOrigin.port());
    }
    if (m_answerLimitMs > 0)
        sent.idleTimeoutMs = m_answerLimitMs;
    // Captures the address after the replacement, so the error names the host that was really
    // called.
    m_http.send(sent, [url = sent.url, done = std::move(done)](HttpResult result) {
        if (!result) {
            const IdentityError error = unreachableServiceError(result.error(), url);
            qCWarning(lcCloud).noquote() << error.message;
            done(std::unexpected(error));
        } else {
            done(std::move(*result));
        }
    });
}

// Affects later calls through send() while no emulator is used; calls already running keep their
// settings. An invalid origin restores the built-in hosts, and a limit of 0 or less leaves each
// request its own idle time-out.
void IdentityClient::setServiceOrigin(const QUrl& origin, int answerLimitMs)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_serviceOrigin = origin;
    m_answerLimitMs = answerLimitMs;
}

// Requires an emulator to be configured, since m_serviceWait is dereferenced without a check.
void IdentityClient::sendToEmulator(const HttpRequest& request, ServiceCallback done)
{
    // The wait runs the callback only while it (and with it this client) exists.
    IdentityServiceWait* wait = m_serviceWait.get();
    // Held as a plain pointer until the wait is over, so the HTTP client must outlive this one.
    HttpClient* http = &m_http;
    wait->whenReady([wait, http, request, done = std::move(done)](auto ready) {
        if (!ready) {
            done(std::unexpected(ready.error()));
            return;
        }
        // A host other than the local emulator gets as long for its answer as it had to
        // take the connection.
        HttpRequest sent = request;
        // An idle time-out of 0 means none, so it has to be replaced as well, not just larger
        // values. With a patience of 5000 the default 60000 becomes 5000, while a request set to
        // 2000 keeps 2000.
        const int answerLimit = static_cast<int>(wait->patience().count());
        if (!wait->isLocal() && (sent.idleTimeoutMs == 0 || sent.idleTimeoutMs > answerLimit))
            sent.idleTimeoutMs = answerLimit;
        // Shared by the timer and the reply, which can come in either order: an early reply sets
        // `arrived` and the timer does nothing; a late one finds `noticeHeld` and releases the
        // notice, so holds and releases stay paired.
        struct Answer {
            bool arrived = false;
            bool noticeHeld = false;
        };
        auto answer = std::make_shared<Answer>();
        // The HTTP callback is not tied to the wait's lifetime and must check this pointer. The
        // timer needs no check, because the wait is its context object and its destruction drops
        // the timer's callback.
        QPointer<IdentityServiceWait> guard(wait);
        QTimer::singleShot(kSlowAnswerNoticeMs, wait, [wait, answer] {
            if (answer->arrived)
                return;
            answer->noticeHeld = true;
            wait->holdNotice();
        });
        http->send(sent, [guard, answer, done](HttpResult result) {
            answer->arrived = true;
            if (answer->noticeHeld && guard)
                guard->releaseNotice();
            if (!result) {
                // The transport error's own details are dropped in favour of the wait's
                // description, or of the general sentence once the wait is gone.
                done(std::unexpected(guard ? guard->unansweredError() : networkError()));
                return;
            }
            done(std::move(*result));
        });
    });
}

// Merges both kinds of failure into one result: no answer at all, and an answer the decoder
// refuses.
void IdentityClient::postAccounts(const QString& operation, const nlohmann::json& body,
                                  Callback<IdentityTokens> done)
{
    send(HttpRequest::json("POST", accountsUrl(operation), body),
         [done = std::move(done)](auto answer) {
             if (!answer)
                 done(std::unexpected(answer.error()));
             else
                 done(decodeIdentityTokensReply(*answer));
         });
}

void IdentityClient::signUp(const QString& email, const QString& password,
                            Callback<IdentityTokens> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A braced list of pairs that each start with a string becomes a JSON object. The secure token
    // is requested because the decoder refuses a reply without ID and refresh tokens.
    postAccounts(QStringLiteral("signUp"),
                 {{"email", email.toStdString()},
                  {"password", password.toStdString()},
                  {"returnSecureToken", true}},
                 std::move(done));
}

void IdentityClient::signInWithPassword(const QString& email, const QString& password,
                                        Callback<IdentityTokens> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    postAccounts(QStringLiteral("signInWithPassword"),
                 {{"email", email.toStdString()},
                  {"password", password.toStdString()},
                  {"returnSecureToken", true}},
                 std::move(done));
}

void IdentityClient::signInWithIdp(const QString& postBody, const QString& requestUri,
                                   Callback<IdentityTokens> done, const QString& sessionId)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    nlohmann::json body = {{"postBody", postBody.toStdString()},
                           {"requestUri", requestUri.toStdString()},
                           {"returnSecureToken", true},
                           {"returnIdpCredential", true}};
    // The key is left out entirely, not sent as an empty string, when there is no session.
    if (!sessionId.isEmpty())
        body["sessionId"] = sessionId.toStdString();
    postAccounts(QStringLiteral("signInWithIdp"), body, std::move(done));
}

// The caller gets the HTTP response undecoded, error statuses included, and has to check status
// and body itself.
void IdentityClient::createAuthUri(const QString& providerId, const QString& continueUri,
                                   const QString& identifier, HttpCallback done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    HttpRequest request = HttpRequest::json("POST", accountsUrl(QStringLiteral("createAuthUri")),
                                            {{"providerId", providerId.toStdString()},
                                             {"continueUri", continueUri.toStdString()},
                                             {"identifier", identifier.toStdString()}});
    // Limits the whole call, also when bytes keep trickling in and restart the idle clock. Time
    // spent waiting for the emulator does not count, as the request starts only after that.
    request.totalTimeoutMs = 60'000;
    if (!usesEmulator()) {
        m_http.send(request, std::move(done));
        return;
    }
    // This callback takes an HttpError, so an IdentityError is converted: the message survives,
    // while the code is the connection-refused number whatever the cause, time-outs included.
    sendToEmulator(request, [done = std::move(done)](auto answer) {
        if (!answer)
            done(std::unexpected(HttpError{HttpError::Kind::transport,
                                           QNetworkReply::ConnectionRefusedError,
                                           answer.error().message}));
        else
            done(std::move(*answer));
    });
}

// Only builds the address and sends nothing; without an emulator there is none to give.
std::optional<QUrl> IdentityClient::emulatorAccountChooserURL(const QString& providerId,
                                                              const QString& continueUri) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!usesEmulator())
        return std::nullopt;
    QUrl url(QStringLiteral("http://%1/emulator/auth/handler").arg(m_emulatorHost));
    QUrlQuery query;
    // Values are encoded first so that a redirect address with its own query stays one item: "a&b"
    // is added as "a%26b" and does not split the outer query.
    const auto add = [&query](const char* key, const QString& value) {
        query.addQueryItem(QString::fromLatin1(key),
                           QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add("apiKey", m_apiKey);
    add("providerId", providerId);
    add("appName", QStringLiteral("frambolt"));
    add("authType", QStringLiteral("signInViaRedirect"));
    add("redirectUrl", continueUri);
    // Passes the query on in encoded form and has it parsed strictly, so the nested address keeps
    // its escapes.
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

void IdentityClient::sendPasswordResetEmail(const QString& email, Callback<void> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    send(HttpRequest::json("POST", accountsUrl(QStringLiteral("sendOobCode")),
                           {{"requestType", "PASSWORD_RESET"}, {"email", email.toStdString()}}),
         [done = std::move(done)](auto answer) {
             if (!answer) {
                 done(std::unexpected(answer.error()));
                 return;
             }
             nlohmann::json reply;
             // The reply's fields are not used, but it must still be a JSON object: an empty body
             // with status 200 is reported as an internal error.
             if (auto failure = failureOf(*answer, reply)) {
                 done(std::unexpected(*failure));
                 return;
             }
             done({});
         });
}

// Posts a form, not JSON, to the token service, with the API key in the address and the refresh
// token in the body. Going through send(), it gets the same emulator wait and origin replacement
// as the accounts calls.
void IdentityClient::refreshIdToken(const QString& refreshToken, Callback<RefreshedTokens> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QUrl url(
        usesEmulator()
            ? QStringLiteral("http://%1/securetoken.googleapis.com/v1/token").arg(m_emulatorHost)
            : QStringLiteral("https://securetoken.googleapis.com/v1/token"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("key"),
                       QString::fromLatin1(QUrl::toPercentEncoding(m_apiKey)));
    url.setQuery(query);

    // Form values need the same encoding as the key: a "+", "&" or "=" inside the token would
    // otherwise change how the form is read.
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    form.addQueryItem(QStringLiteral("refresh_token"),
                      QString::fromLatin1(QUrl::toPercentEncoding(refreshToken)));
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    // The fully encoded text is plain ASCII, so the conversion to Latin-1 loses nothing.
    request.body = form.query(QUrl::FullyEncoded).toLatin1();

    send(request, [done = std::move(done)](auto answer) {
        if (!answer)
            done(std::unexpected(answer.error()));
        else
            done(decodeRefreshedTokensReply(*answer));
    });
}

} // namespace frambolt
