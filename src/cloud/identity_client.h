#pragma once

// REST client of the cloud identity service (account sign-up, password sign-in, out-of-band
// mails, identity-provider sign-in) and of its secure-token service (ID token refresh).
// With an emulator host it sends every request to that host over plain HTTP. Stateless
// apart from its endpoint; never logs passwords, tokens or request URLs.
//
// Thread contract: main thread only; callbacks run on the main thread.

#include "cloud/http_client.h"

#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

// A failure of the identity layer. `code` follows the numbering of the platform's auth
// client (17009 wrong password, 17020 network, 17995 session storage refused, …) so callers
// can test for a code; `message` is the sentence to show; `serverCode` the service's own
// code ("INVALID_PASSWORD") when the service answered.
struct IdentityError {
    static constexpr int keychainErrorCode = 17995;
    static constexpr int networkErrorCode = 17020;
    static constexpr int internalErrorCode = 17999;

    int code = internalErrorCode;
    QString message;
    QString serverCode;

    QString description() const { return message; }
    bool operator==(const IdentityError&) const = default;

    // Maps a service error code ("EMAIL_EXISTS", "WEAK_PASSWORD : …") to an error.
    static IdentityError fromServerMessage(const QString& serverMessage);
};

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

    // `emulatorHost` is "host:port" (FIREBASE_AUTH_EMULATOR_HOST) or empty.
    IdentityClient(HttpClient& http, QString apiKey, QString emulatorHost);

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

    // How long a request waits for a local emulator that is still starting (its port refuses
    // connections) before the refusal is the answer.
    static constexpr int kEmulatorStartPatienceMs = 120000;
    static constexpr int kEmulatorRetryIntervalMs = 250;

private:
    // Sends `request`; with an emulator, a refused connection is tried again until the
    // emulator answers or the patience runs out, so the application need not wait for the
    // emulator before it starts.
    void send(const HttpRequest& request, HttpCallback done);
    QUrl accountsUrl(const QString& operation) const;
    void postAccounts(const QString& operation, const nlohmann::json& body,
                      Callback<IdentityTokens> done);

    HttpClient& m_http;
    QString m_apiKey;
    QString m_emulatorHost;
    // Pending retries hold it weakly and give up once the client is gone.
    std::shared_ptr<IdentityClient*> m_self = std::make_shared<IdentityClient*>(this);
};

} // namespace frambolt
