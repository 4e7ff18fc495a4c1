#pragma once

#include <QString>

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

} // namespace frambolt
