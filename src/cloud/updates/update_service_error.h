#pragma once

#include <QString>

namespace frambolt {

// The failures of the update feed, of installing an update and of publishing a release, each
// with the sentence the user is shown.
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
        // Publishing.
        adminRequired,
        invalidVersion,
        invalidBuildNumber,
        missingChangelog,
        unsupportedAssetType,
        releaseAssetMissing,
        signingKeyMissing,
        untrustedSigningKey,
        publishInProgress,
    };
    Kind kind = Kind::publicFeedUnavailable;
    // The text of `installerLaunchFailed` and `processFailed`; what went wrong for
    // `signingKeyMissing`.
    QString detail;

    UpdateServiceError() = default;
    UpdateServiceError(Kind kind, QString detail = {}) : kind(kind), detail(std::move(detail)) {}

    QString description() const;
    bool operator==(const UpdateServiceError&) const = default;
};

} // namespace frambolt
