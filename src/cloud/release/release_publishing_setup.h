#pragma once

// Where a publication goes: the configured cloud project's database and storage, or their
// local emulators (FIRESTORE_EMULATOR_HOST, FIREBASE_STORAGE_EMULATOR_HOST). Pure; any
// thread.

#include "cloud/firebase_configuration.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace frambolt {

struct ReleasePublishingEndpoints {
    QString projectID;
    QString bucket;
    QString databaseEmulatorHost; // empty: the service itself
    QString storageEmulatorHost;
    QUrl downloadOrigin; // of the public download addresses
};

// None without a project ID and storage bucket in the configuration: then nothing is sent.
std::optional<ReleasePublishingEndpoints>
releasePublishingEndpoints(const CloudInfoDictionary& info, const CloudEnvironment& environment);

} // namespace frambolt
