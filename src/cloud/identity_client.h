#pragma once

// REST client of the cloud identity service (account sign-up, password sign-in, out-of-band
// mails, identity-provider sign-in) and of its secure-token service (ID token refresh).
// With an emulator host it sends every request to that host over plain HTTP. Stateless
// apart from its endpoint; never logs passwords, tokens or request URLs.
//
// Thread contract: main thread only; callbacks run on the main thread.

#include "cloud/http_client.h"
#include "cloud/identity_error.h"
#include "cloud/identity_service_wait.h"

#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

// The result of any sign-in: the user and a fresh token pair.
struct IdentityTokens {
    QString uid;
    std::optional<QString> email;
    std::optional<QString> displayName;
    QString idToken;
    QString refreshToken;
    int expiresInSeconds = 3600;
    bool isNewUser = false;
};

struct RefreshedTokens {
    QString idToken;
    QString refreshToken;
    int expiresInSeconds = 3600;
};

// The service's answer to a sign-up or sign-in: the tokens, or the error it names. A reply
// without a user id, ID token or refresh token is an internal error.
std::expected<IdentityTokens, IdentityError> decodeIdentityTokensReply(const HttpResult& result);
// The secure-token service's answer to a refresh; one without an ID token is an internal error.
std::expected<RefreshedTokens, IdentityError> decodeRefreshedTokensReply(const HttpResult& result);

class IdentityClient {
public:
    template <class T>
    using Callback = std::function<void(std::expected<T, IdentityError>)>;

    // `emulatorHost` is "host:port" (FIREBASE_AUTH_EMULATOR_HOST) or empty; `emulatorReadyFile`
    // names the file the local emulator's start creates once it is ready (see
    // IdentityServiceWait), or is empty.
    IdentityClient(HttpClient& http, QString apiKey, QString emulatorHost,
                   QString emulatorReadyFile = {});
    ~IdentityClient();

    void signUp(const QString& email, const QString& password, Callback<IdentityTokens> done);
    void signInWithPassword(const QString& email, const QString& password,
                            Callback<IdentityTokens> done);
    void sendPasswordResetEmail(const QString& email, Callback<void> done);
    // Sign-in with an identity provider's credential ("id_token=…&providerId=google.com").
    // `requestUri` is the address the provider redirected to; `sessionId` the one that
    // createAuthUri handed out for that redirect (empty when there was none).
    void signInWithIdp(const QString& postBody, const QString& requestUri,
                       Callback<IdentityTokens> done, const QString& sessionId = {});
    // Asks the service for the authorization URL of `providerId` that returns to
    // `continueUri`; the raw reply (see decodeCreateAuthUriReply).
    void createAuthUri(const QString& providerId, const QString& continueUri,
                       const QString& identifier, HttpCallback done);
    // The emulator's own account chooser for `providerId`, which sends the browser on to
    // `continueUri`; absent without an emulator. The emulator answers createAuthUri for an
    // identity provider with "not implemented" and offers this page instead.
    std::optional<QUrl> emulatorAccountChooserURL(const QString& providerId,
                                                  const QString& continueUri) const;
    void refreshIdToken(const QString& refreshToken, Callback<RefreshedTokens> done);

    bool usesEmulator() const { return !m_emulatorHost.isEmpty(); }
    // Sends the real service's calls to `origin` ("http://127.0.0.1:port") instead of the
    // service's own hosts, each given `answerLimitMs` without a byte before it fails (0: the
    // request's own limit); for tests against loopback servers.
    void setServiceOrigin(const QUrl& origin, int answerLimitMs = 0);
    // The wait for the emulator before each request; null without an emulator.
    IdentityServiceWait* serviceWait() const { return m_serviceWait.get(); }

    // Milliseconds after which a request to an emulator that took it but has not answered
    // yet shows the wait's notice.
    static constexpr int kSlowAnswerNoticeMs = 1000;

private:
    // The answer of the service, or, with an emulator, why none came: it was not ready
    // within the wait's patience, or took the request and did not answer.
    using ServiceCallback = std::function<void(std::expected<HttpResponse, IdentityError>)>;
    // Sends `request`; with an emulator, only once it can answer (see IdentityServiceWait).
    // Transport failures of the real service are reported as identity network errors that
    // name the service's host and what to check.
    void send(const HttpRequest& request, ServiceCallback done);
    void sendToEmulator(const HttpRequest& request, ServiceCallback done);
    QUrl accountsUrl(const QString& operation) const;
    void postAccounts(const QString& operation, const nlohmann::json& body,
                      Callback<IdentityTokens> done);

    HttpClient& m_http;
    QString m_apiKey;
    QString m_emulatorHost;
    QUrl m_serviceOrigin;
    int m_answerLimitMs = 0;
    std::unique_ptr<IdentityServiceWait> m_serviceWait;
};

} // namespace frambolt
