#pragma once

namespace frambolt {

class AccountSession;
class ActiveProject;
class AppAlert;
class AppLog;
class AppModelDialogs;
class AppPreferences;
class SettingsStore;
struct AppServices;

// The model's parts, services and stores that the flows over it are made from (AppFlows), as
// one value; AppModel::parts() fills it. Each part outlives the flows made from it.
struct AppParts {
    const AppServices& services;
    SettingsStore& settingsStore;
    AppModelDialogs& dialogs;
    AppLog& log;
    AppPreferences& preferences;
    AccountSession& accountSession;
    ActiveProject& activeProject;
    AppAlert& alert;
    // A preview instance shows the sign-in gate and captures nothing.
    bool isPreview = false;
};

} // namespace frambolt
