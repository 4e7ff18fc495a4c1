#pragma once

// The pure parts of Google sign-in: reading OAuth callback arguments, the tokens a callback
// or a token reply carries, the identity-service credential made from them, the reply of
// "accounts:createAuthUri", and the authorization-code request with its PKCE proof (S256).
// No state, no I/O; any thread. Tokens, codes and verifiers are never logged.

#include "cloud/auth_error.h"
#include "cloud/http_client.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <expected>
#include <map>
#include <optional>

namespace frambolt {

// The identity service's provider identifier for Google.
inline const QString kGoogleProviderID = QStringLiteral("google.com");

using OAuthArguments = std::map<QString, QString>;

// "a=1&b=x+y" → {a: "1", b: "x y"}. Pieces split at "&" (empty pieces dropped) and at their
// first "="; a piece without "=" is a key with an empty value. Keys and values are
// percent-decoded ("+" is a space in values); an invalid escape leaves the raw text. A later
// piece with the same key wins.
OAuthArguments parseOAuthArguments(const std::optional<QString>& text);

// The arguments of a callback URL's text: its query's, with its fragment's laid over them
// (the fragment wins).
OAuthArguments callbackArguments(const QString& callback);

struct GoogleCallbackPayload {
    std::optional<QString> idToken;
    std::optional<QString> accessToken;
    bool operator==(const GoogleCallbackPayload&) const = default;
};

// The tokens of a browser callback; a callback carrying "error" fails with
// googleBrowserFlowFailed and "error_description" (even when empty), else "error".
std::expected<GoogleCallbackPayload, AuthError>
extractGoogleCallbackPayload(const QString& callback);

// A credential for the identity service's signInWithIdp.
struct GoogleCredential {
    enum class Kind { google, generic };
    Kind kind = Kind::google;
    QString providerID = kGoogleProviderID;
    QString idToken;
    std::optional<QString> accessToken; // only for Kind::google

    // "id_token=…&access_token=…&providerId=google.com", each value percent-encoded.
    QString postBody() const;
    bool operator==(const GoogleCredential&) const = default;
};

// ID and access token → the Google credential; ID token alone → the generic credential;
// no or an empty ID token → googleTokenMissing.
std::expected<GoogleCredential, AuthError> googleCredential(const GoogleCallbackPayload& payload);

// The JSON of a successful "accounts:createAuthUri" reply (all three keys required).
struct GoogleCreateAuthURIResponse {
    QString authUri;
    QString providerId;
    QString sessionId;
    bool operator==(const GoogleCreateAuthURIResponse&) const = default;
};

// A reply of "accounts:createAuthUri": a status outside 2xx fails with
// googleBrowserFlowFailed carrying {"error":{"message":…}} or the status's text; a success
// missing a key fails with a decoding error; a transport failure passes on as a network error.
std::expected<GoogleCreateAuthURIResponse, AuthError>
decodeCreateAuthUriReply(const HttpResult& result);

// `url` with "prompt=select_account" added unless it has a "prompt" already; absent when it
// is not an http(s) URL with a host (googleSignInUnavailable).
std::optional<QUrl> withAccountChooserPrompt(const QUrl& url);

// `bytes` random bytes from the system's secure source as base64url without padding.
QByteArray randomUrlSafeToken(int bytes);
// `bytes` random bytes from the system's secure source as lower-case hex.
QString randomHexToken(int bytes);
// The S256 code challenge of a PKCE verifier: base64url(SHA-256(verifier)), no padding.
QByteArray pkceCodeChallenge(const QByteArray& verifier);

// Where Google's authorization and token endpoints live; FRAMBOLT_GOOGLE_OAUTH_BASE_URL
// replaces both hosts (tests, proxies).
struct GoogleOAuthEndpoints {
    QUrl authorization; // …/o/oauth2/v2/auth
    QUrl token;         // …/token

    static GoogleOAuthEndpoints fromBaseURL(const std::optional<QString>& baseURL);
};

// The authorization-code request with PKCE for a desktop client.
struct GoogleAuthorizationRequest {
    QString clientID;
    QString redirectURI;
    QByteArray codeChallenge;
    QString state;

    QUrl url(const GoogleOAuthEndpoints& endpoints) const;
};

// The form POST that trades an authorization code for tokens.
HttpRequest googleTokenRequest(const GoogleOAuthEndpoints& endpoints, const QString& clientID,
                               const std::optional<QString>& clientSecret, const QString& code,
                               const QByteArray& codeVerifier, const QString& redirectURI);

// The token endpoint's reply: its ID and access tokens; an "error" reply fails with
// googleBrowserFlowFailed and its "error_description", else "error", else the status text.
std::expected<GoogleCallbackPayload, AuthError> decodeGoogleTokenReply(const HttpResult& result);

} // namespace frambolt
