#pragma once

#include "app/flows/account/permission_guide.h"
#include "app/flows/account/usage_access.h"
#include "app/model/state/app_model_state.h"
#include "platform/settings_store.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

namespace frambolt {

class AccountSession;
class AppLog;
class AppPreferences;
class PermissionsFlow;

// The sign-in gate in the main window (sign-in, permission guide, logs) in front of the
// account, with the action a user asked for while it had to be shown and its resumption
// after a sign-in.
//
// Thread contract: main thread only. Every collaborator outlives this object.
class AccountGate : public QObject, public UsageAccess, public PermissionGuide {
    Q_OBJECT
public:
    struct Collaborators {
        SettingsStore& settings;
        AppLog& log;
        PermissionsFlow& permissions;
        AppPreferences& preferences;
        const AccountSession& session;
        // Shows an alert in the main window.
        std::function<void(FramboltAlert)> presentAlert;
    };

    explicit AccountGate(Collaborators collaborators, QObject* parent = nullptr);

    bool isAuthenticationGatePresented() const { return m_isAuthenticationGatePresented; }
    const std::optional<QString>& authenticationGateMessage() const { return m_gateMessage; }
    bool isLogsWindowPresented() const { return m_isLogsWindowPresented; }
    void setLogsWindowPresented(bool presented);
    void clearAuthenticationGateMessage();
    // Only the gate's flag; the remembered action and the message stay.
    void setAuthenticationGatePresented(bool presented);
    // A sign-in was applied to the account: the message goes and, with `close`, the gate
    // closes; the remembered action stays.
    void settleAfterSignIn(bool close);
    // True when the caller may go ahead; false after showing the permission guide or the
    // sign-in gate (which remembers the intent).
    bool requestUsageAccess(const std::optional<PendingUsageIntent>& intent) override;
    const std::optional<PendingUsageIntent>& pendingUsageIntent() const { return m_pendingIntent; }
    // Shows the permission guide in the main window and forgets any remembered intent.
    void showPermissionSetupGuide() override;
    // Shows the sign-in gate; a given intent replaces the remembered one.
    void presentAuthenticationGate(const std::optional<PendingUsageIntent>& intent);
    // Closes the gate and drops the remembered action.
    void dismissAuthenticationGate();
    void showLogsWindow();
    // The sign-in window reported success: without a session the gate shows again (keeping
    // the remembered action); otherwise the gate closes and the remembered action runs once,
    // or `showRecordingBar` runs when there was none.
    void handleSuccessfulAuthentication(const std::function<void()>& showRecordingBar);
    // Runs `openWindow` for an administrator; anyone else gets the alert "Admin Access
    // Required".
    void showManageUsersWindow(const std::function<void()>& openWindow);

signals:
    void gateChanged();
    // The main window should come forward (sign-in gate, logs, guide).
    void mainWindowRequested();
    // The floating recording bar should hide.
    void recordingBarHideRequested();
    // Actions resumed after a sign-in that the application carries out. A resumed recording
    // has its capture mode stored already.
    void captureSelectionRequested(CaptureMode mode);
    void recordingRequested();
    void screenshotRequested();
    void openExternalRequested(const QList<QUrl>& urls);
    void openProjectPanelRequested();
    void openLastProjectRequested();

private:
    SettingsStore& m_settings;
    AppLog& m_log;
    PermissionsFlow& m_permissions;
    AppPreferences& m_preferences;
    const AccountSession& m_session;
    std::function<void(FramboltAlert)> m_presentAlert;
    bool m_isAuthenticationGatePresented = false;
    std::optional<QString> m_gateMessage;
    bool m_isLogsWindowPresented = false;
    std::optional<PendingUsageIntent> m_pendingIntent;
};

} // namespace frambolt
