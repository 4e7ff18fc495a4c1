#pragma once

// The errors of the authentication service: its own cases with their fixed sentences, the
// configuration error and the identity service's errors passed on unchanged.

#include <QString>

#include <optional>

namespace frambolt {

enum class AuthServiceError {
    googleBrowserFlowFailed,
    googleSignInCancelled,
    googleSignInUnavailable,
    googleTokenMissing,
    keychainSessionUnavailable,
    missingPresentationWindow,
    signedOut,
    unknown,
};

// The fixed sentence of a case; `payload` is the text of googleBrowserFlowFailed.
QString authServiceErrorDescription(AuthServiceError error, const QString& payload = {});

// A failed operation: the configuration error, a case of AuthServiceError, or the identity
// service's own error passed on unchanged.
struct AuthError {
    enum class Source { configuration, service, identity };
    Source source = Source::service;
    std::optional<AuthServiceError> serviceError; // for Source::service
    int code = 0;                                 // identity code for Source::identity
    QString message;

    QString description() const { return message; }
    bool operator==(const AuthError&) const = default;
    bool is(AuthServiceError error) const
    {
        return source == Source::service && serviceError == error;
    }

    static AuthError service(AuthServiceError error, const QString& payload = {});
};

} // namespace frambolt
