#include "cloud/release/release_publishing_setup.h"

#include "cloud/updates/release_feed.h"

namespace frambolt {

std::optional<ReleasePublishingEndpoints>
releasePublishingEndpoints(const CloudInfoDictionary& info, const CloudEnvironment& environment)
{
    const auto configuration = FramboltFirebaseConfiguration::load(info, environment);
    if (!configuration || configuration->projectID.trimmed().isEmpty() ||
        configuration->storageBucket.trimmed().isEmpty())
        return std::nullopt;
    const auto variable = [&environment](const char* name) {
        const auto found = environment.find(QString::fromLatin1(name));
        return found == environment.end() ? QString() : found->second.trimmed();
    };
    return ReleasePublishingEndpoints{
        configuration->projectID, configuration->storageBucket, variable("FIRESTORE_EMULATOR_HOST"),
        variable("FIREBASE_STORAGE_EMULATOR_HOST"), storageDownloadOrigin(info, environment)};
}

} // namespace frambolt
