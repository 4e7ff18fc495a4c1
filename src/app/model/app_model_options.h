#pragma once

#include "app/model/app_services.h"

#include <QProcessEnvironment>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace frambolt {

class AppModelDialogs;
class SecretStore;
class SettingsStore;

// Where the model keeps its settings and secrets. Empty members take the defaults: for a
// normal instance the user's settings files and the session secret store; for a preview
// instance an isolated in-memory store and a private memory secret store.
struct AppModelStorage {
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<SettingsStore> legacySettings;
    std::shared_ptr<SecretStore> secrets;
};

struct AppModelOptions {
    bool previewMode = false;
    std::optional<QString> previewAuthConfigurationIssue;
    std::optional<bool> previewGoogleSignInAvailability;
    AppModelStorage storage;
    AppServiceFactories services;
    // The information dictionary (version, cloud keys); empty when the build has none.
    QVariantMap infoDictionary;
    // The process environment the credential fallbacks read.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The model's modal dialogs; none: those of `services.dialogs`.
    std::shared_ptr<AppModelDialogs> dialogs;
};

} // namespace frambolt
