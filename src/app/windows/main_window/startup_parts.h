#pragma once

namespace frambolt {

class AccountGate;
class AccountSession;
class PermissionsFlow;
class SettingsStore;

// What decides the first thing the user sees, at the application's start and each time the
// main window's content comes on screen; every part outlives what it is handed to.
struct StartupParts {
    // Presents and dismisses the sign-in gate, the permission guide and the logs panel.
    AccountGate& gate;
    // Whether the permissions the application needs at start are granted.
    PermissionsFlow& permissions;
    // The first settled authentication state and whether it is signed in.
    AccountSession& account;
    // The stored "frambolt.permissions.setup.*" Booleans.
    SettingsStore& settings;
};

} // namespace frambolt
