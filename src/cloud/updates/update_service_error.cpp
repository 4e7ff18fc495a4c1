/*
 * Turns an update error into the sentence for the user: fixed text for most kinds, the error's own
 * detail where the cause varies. The switch has no default and names every kind, so compilers that
 * warn about unhandled enumerators will point out a newly added one.
 */
#include "cloud/updates/update_service_error.h"

namespace frambolt {

QString UpdateServiceError::description() const
{
    switch (kind) {
    case Kind::firebaseUnavailable:
        return QStringLiteral(
            "Frambolt updates are unavailable because Firebase is not configured for this "
            "build.");
    case Kind::publicFeedUnavailable:
        return QStringLiteral(
            "Frambolt updates are not publicly readable yet. Ask an admin to publish the release "
            "feed and enable public access for it.");
    case Kind::publicManifestInvalid:
        return QStringLiteral("Frambolt found the update feed, but it was invalid.");
    case Kind::invalidReleaseDocument:
        return QStringLiteral("Frambolt could not read that release entry from Firebase.");
    // Staging also uses this kind for an address that is not HTTPS and for an archive that could
    // not be written to disk.
    case Kind::downloadFailed:
        return QStringLiteral("Frambolt could not download the selected update.");
    case Kind::verificationFailed:
        return QStringLiteral(
            "Frambolt could not verify the downloaded update. Nothing was installed.");
    // Also covers an unpacked tree whose VERSION does not match the release or whose program is
    // not executable.
    case Kind::extractedAppMissing:
        return QStringLiteral(
            "Frambolt downloaded the update, but the archive did not contain a valid app "
            "bundle.");
    case Kind::adminRequired:
        return QStringLiteral("Only Frambolt admins can publish app releases.");
    case Kind::invalidVersion: return QStringLiteral("Enter a valid app version like 0.2.4.");
    case Kind::invalidBuildNumber:
        return QStringLiteral("Enter a numeric build number greater than zero.");
    case Kind::missingChangelog:
        return QStringLiteral("Add at least one changelog entry before publishing this release.");
    case Kind::unsupportedAssetType:
        return QStringLiteral(
            "Select a Frambolt release archive (.tar.gz) or an installed Frambolt folder.");
    case Kind::releaseAssetMissing:
        return QStringLiteral("Frambolt could not find the selected release asset.");
    case Kind::signingKeyMissing:
        return detail.isEmpty()
                   ? QStringLiteral("Import the Frambolt release signing key before publishing.")
                   : detail;
    case Kind::untrustedSigningKey:
        return QStringLiteral("This signing key is not trusted by Frambolt builds.");
    case Kind::publishInProgress:
        return QStringLiteral("A release is already being published. Wait for it to finish.");
    // Shown as it is, so whoever creates such an error has to supply a complete sentence, as
    // stageDownloadedArchive does; without a detail the user would see an empty message.
    case Kind::installerLaunchFailed:
    case Kind::processFailed: return detail;
    }
    // Reached only when `kind` holds a value outside the enumeration.
    return detail;
}

} // namespace frambolt
