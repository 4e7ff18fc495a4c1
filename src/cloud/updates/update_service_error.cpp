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
    case Kind::downloadFailed:
        return QStringLiteral("Frambolt could not download the selected update.");
    case Kind::verificationFailed:
        return QStringLiteral(
            "Frambolt could not verify the downloaded update. Nothing was installed.");
    case Kind::extractedAppMissing:
        return QStringLiteral(
            "Frambolt downloaded the update, but the archive did not contain a valid app "
            "bundle.");
    case Kind::installerLaunchFailed:
    case Kind::processFailed: return detail;
    }
    return detail;
}

} // namespace frambolt
