#pragma once

#include <QString>

namespace frambolt {

// The failures of the update feed and of installing an update, each with the sentence the
// user is shown.
struct UpdateServiceError {
    enum class Kind {
        firebaseUnavailable,
        publicFeedUnavailable,
        publicManifestInvalid,
        invalidReleaseDocument,
        downloadFailed,
        verificationFailed,
        extractedAppMissing,
        installerLaunchFailed,
        processFailed,
    };
    Kind kind = Kind::publicFeedUnavailable;
    // The text of `installerLaunchFailed` and `processFailed`.
    QString detail;

    UpdateServiceError() = default;
    UpdateServiceError(Kind kind, QString detail = {}) : kind(kind), detail(std::move(detail)) {}

    QString description() const;
    bool operator==(const UpdateServiceError&) const = default;
};

} // namespace frambolt
