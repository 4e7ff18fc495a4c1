#pragma once

// Probes of what this machine lets the application capture, as the app model asks them.
//
// Thread contract: main thread.

#include "app/model/services/app_service.h"
#include "platform/permission_types.h"

#include <QString>

namespace frambolt {

class MachinePermissions;

class PermissionsProbe : public AppService {
public:
    using InertDefault = MachinePermissions; // not inert: the probes of this desktop
    QString name() const override { return QStringLiteral("PermissionsService"); }
    // Screen capture is possible without prompting the user.
    virtual bool screenCapturePreflight() = 0;
    // Synthetic input and global key grabs work.
    virtual bool accessibilityTrusted() = 0;
    // Current camera or microphone access without prompting.
    virtual PermissionState avPermissionState(CaptureMediaType type) = 0;
    // Why screen capture is denied (empty when it is not).
    virtual QString screenDenialReason() { return {}; }
};

// The capability probes of this desktop.
class MachinePermissions final : public PermissionsProbe {
public:
    bool screenCapturePreflight() override;
    bool accessibilityTrusted() override;
    PermissionState avPermissionState(CaptureMediaType type) override;
    QString screenDenialReason() override { return m_screenReason; }

private:
    QString m_screenReason;
};

} // namespace frambolt
