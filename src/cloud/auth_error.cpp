/*
 * Turns an authentication error case into the sentence shown for it and wraps the two in an
 * AuthError. The sentence is chosen once, when the error is built, so the message travels with it.
 */
#include "cloud/auth_error.h"

namespace frambolt {

QString authServiceErrorDescription(AuthServiceError error, const QString& payload)
{
    // Only googleBrowserFlowFailed uses `payload`; the other cases ignore it. The switch has no
    // default, and a value outside the listed cases falls through to the empty string below.
    switch (error) {
    case AuthServiceError::googleBrowserFlowFailed: return payload;
    case AuthServiceError::googleSignInCancelled:
        return QStringLiteral("Google sign-in was cancelled.");
    case AuthServiceError::googleSignInUnavailable:
        return QStringLiteral("Google sign-in is not configured for this Frambolt build yet.");
    case AuthServiceError::googleTokenMissing:
        return QStringLiteral("Google sign-in completed, but Frambolt did not receive a valid "
                              "identity token.");
    case AuthServiceError::keychainSessionUnavailable:
        return QStringLiteral("Frambolt couldn't store your sign-in session in the system keyring. "
                              "Make sure a Secret Service keyring is running and unlocked, then "
                              "sign in again.");
    case AuthServiceError::missingPresentationWindow:
        return QStringLiteral("Frambolt could not find a window to present Google sign-in.");
    case AuthServiceError::signedOut:
        return QStringLiteral("Sign in to Frambolt before refreshing your account plan.");
    case AuthServiceError::unknown:
        return QStringLiteral("Frambolt ran into an unexpected authentication error.");
    }
    return {};
}

// The code stays 0 because it has meaning only for identity errors. Equality also compares the
// message, so two browser failures with different payloads are unequal.
AuthError AuthError::service(AuthServiceError error, const QString& payload)
{
    return AuthError{Source::service, error, 0, authServiceErrorDescription(error, payload)};
}

} // namespace frambolt
