#pragma once

// The permission guide a window opens when a device it records from is not allowed.
// AccountGate is the one the application runs.
//
// Thread contract: main thread only.

namespace frambolt {

class PermissionGuide {
public:
    virtual ~PermissionGuide() = default;
    // Shows the permission guide in the main window and forgets any remembered intent.
    virtual void showPermissionSetupGuide() = 0;
};

} // namespace frambolt
