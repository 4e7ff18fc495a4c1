#pragma once

#include "app/flows/permissions/permission_status.h"
#include "app/model/state/app_model_state.h"
#include "app/model/services/permissions_probe.h"
#include "platform/settings_store.h"
#include "platform/permission_types.h"

#include <QObject>

#include <functional>

namespace frambolt {

class AppLog;
class AppPreferences;

// The privacy permissions the application needs and how they are resolved: the snapshot read
// at start, the first resolution of the process, refreshes, single requests, and what stands
// in for the reset and relaunch of privacy grants on this desktop.
//
// Thread contract: main thread only. Every collaborator outlives this object.
class PermissionsFlow : public PermissionStatus {
    Q_OBJECT
public:
    struct Collaborators {
        PermissionsProbe& probe;
        SettingsStore& settings;
        AppPreferences& preferences;
        AppLog& log;
        // Shows an alert in the main window.
        std::function<void(FramboltAlert)> presentAlert;
    };

    explicit PermissionsFlow(Collaborators collaborators, QObject* parent = nullptr);

    const PermissionSnapshot& permissions() const override { return m_permissions; }
    void setPermissions(const PermissionSnapshot& permissions);
    // Screen recording and accessibility are both authorized.
    bool hasRequiredStartupPermissions() const;
    bool permissionRelaunchRecommended() const { return m_permissionRelaunchRecommended; }
    bool permissionsResetPendingRelaunch() const { return m_permissionsResetPendingRelaunch; }

    // The snapshot at start, without logging or signals: every permission granted for a
    // preview instance, else what the probes answer.
    void readPermissionSnapshot(bool previewMode);
    // The first permission resolution of the process; later calls do nothing.
    void resolveStartupPermissionsIfNeeded();
    // Full refreshes: the guide's refresh command, the guide appearing, the application
    // becoming active while the guide shows.
    void requestPermissions();
    void refreshPermissionSnapshotRecoveringKnownGrants();
    void refreshPermissionSnapshot();
    // A permission card's grant command: probes again and, when still missing, shows what to
    // do on this desktop.
    void requestPermission(PermissionSettingsDestination destination);
    // The guide's reset command. This desktop keeps no per-application grants to reset, so it
    // answers with an info alert.
    void resetPrivacyPermissions();
    // Marks the relaunch and asks the application to quit.
    void relaunchForPermissions();

signals:
    // The application should quit (a relaunch for permissions follows when requested).
    void quitRequested();

private:
    void fullPermissionRefresh(const QString& deferral, const QString& prefix,
                               const QString& context, bool rememberGrant);
    void applyPendingPermissionResetUIState();

    PermissionsProbe& m_probe;
    SettingsStore& m_settings;
    AppPreferences& m_preferences;
    AppLog& m_log;
    std::function<void(FramboltAlert)> m_presentAlert;
    PermissionSnapshot m_permissions;
    bool m_permissionRelaunchRecommended = false;
    bool m_permissionsResetPendingRelaunch = false;
    bool m_hasResolvedStartupPermissions = false;
};

} // namespace frambolt
