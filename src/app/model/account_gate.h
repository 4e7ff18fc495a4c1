#pragma once

#include "app/app_model_state.h"
#include "app/app_services.h"
#include "app/settings_store.h"
#include "cloud/account_model.h"
#include "cloud/ai_usage_summary.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

class AppLog;
class AppPreferences;
class AppUpdates;
class PermissionsFlow;

// What the cloud configuration is read from.
struct CloudConfigurationSource {
    // The information dictionary (version, cloud keys); empty when the build has none.
    QVariantMap infoDictionary;
    QProcessEnvironment environment;
    // A preview instance's fixed answer to whether Google sign-in is offered.
    std::optional<bool> previewGoogleSignInAvailability;
};

// The account and the sign-in gate: the authentication states the account service reports,
// the user, profile and live AI usage, the callers waiting for the first settled state, and
// the gate in the main window (sign-in, permission guide, logs) with the action a user asked
// for while it had to be shown.
//
// Thread contract: main thread only. Service callbacks re-enter the main thread and hold this
// object through a QPointer. Every collaborator outlives this object.
class AccountGate : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        AppServices& services;
        SettingsStore& settings;
        AppLog& log;
        PermissionsFlow& permissions;
        AppPreferences& preferences;
        AppUpdates& updates;
        // Shows an alert in the main window.
        std::function<void(FramboltAlert)> presentAlert;
    };

    AccountGate(Collaborators collaborators, CloudConfigurationSource cloud,
                QObject* parent = nullptr);

    // --- account state ----------------------------------------------------------------
    const FramboltAuthStatus& authStatus() const { return m_authStatus; }
    const std::optional<FramboltAuthenticatedUser>& authenticatedUser() const { return m_user; }
    const std::optional<FramboltUserProfile>& userProfile() const { return m_profile; }
    // Signed in with a user present.
    bool hasAuthenticatedSession() const;
    bool hasAdminAccess() const;
    // Installs the account service's handler once.
    void startObservingAuthState();
    bool hasStartedObservingAuthState() const { return m_hasStartedObservingAuthState; }
    // The account service's handler: publishes one reported state (status, user and
    // profile together), then logs, releases the start-up waiters on the first settled state
    // (signed out, configuration error, signed in with a profile) and starts or stops the
    // usage and release observations as the state asks.
    void applyAuthState(const AuthStateUpdate& update);
    // A sign-in's user and profile, published as signed in. Neither closes the gate nor logs:
    // the sign-in operation logs and the service's own report follows.
    void applyAuthenticatedResult(const FramboltAuthenticatedUser& user,
                                  const std::optional<FramboltUserProfile>& profile);
    // After the service signed the user out: stops both observations, forgets the user,
    // profile and usage, publishes signed out and logs "Signed out of Frambolt".
    void applySignOut();
    // A preview instance starts signed out with the gate showing.
    void presentPreviewSignedOutState();

    // --- first settled state ----------------------------------------------------------
    // Runs `continuation` once the first settled authentication state has been applied (at
    // once when it already was); waiters run in arrival order. No time limit.
    void waitForInitialAuthStateResolution(std::function<void()> continuation);
    void resolveInitialAuthStateIfNeeded();
    bool hasResolvedInitialAuthState() const { return m_hasResolvedInitialAuthState; }

    // --- AI usage ---------------------------------------------------------------------
    const std::optional<FramboltAIUsageSummary>& aiUsageSummary() const { return m_aiUsageSummary; }
    void setAIUsageSummary(std::optional<FramboltAIUsageSummary> summary);
    // The published usage, else an empty one for the profile's plan.
    FramboltAIUsageSummary effectiveUsageSummary() const;
    bool isAITokenLimitReached() const;
    // Starts (signed in with a user) or stops the live AI usage counter.
    void refreshAIUsageObservation();

    // --- cloud configuration ------------------------------------------------------------
    std::optional<QUrl> resolvedFirebaseFunctionsBaseURL() const;
    bool canUseFramboltAIBackend() const;
    bool isGoogleSignInAvailable() const;

    // --- the gate -----------------------------------------------------------------------
    bool isAuthenticationGatePresented() const { return m_isAuthenticationGatePresented; }
    const std::optional<QString>& authenticationGateMessage() const { return m_gateMessage; }
    bool isLogsWindowPresented() const { return m_isLogsWindowPresented; }
    void setLogsWindowPresented(bool presented);
    void clearAuthenticationGateMessage();
    // Only the gate's flag; the remembered action and the message stay.
    void setAuthenticationGatePresented(bool presented);
    // True when the caller may go ahead; false after showing the permission guide or the
    // sign-in gate (which remembers the intent).
    bool requestUsageAccess(const std::optional<PendingUsageIntent>& intent);
    const std::optional<PendingUsageIntent>& pendingUsageIntent() const { return m_pendingIntent; }
    // Shows the permission guide in the main window and forgets any remembered intent.
    void showPermissionSetupGuide();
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
    void authStateChanged();
    void gateChanged();
    void usageChanged();
    // The main window should come forward (sign-in gate, logs, guide).
    void mainWindowRequested();
    // The floating recording bar should hide.
    void recordingBarHideRequested();
    // Actions resumed after a sign-in that the application carries out.
    void openExternalRequested(const QList<QUrl>& urls);
    void openProjectPanelRequested();
    void openLastProjectRequested();

private:
    void clearPublishedUsage();

    AppServices& m_services;
    SettingsStore& m_settings;
    AppLog& m_log;
    PermissionsFlow& m_permissions;
    AppPreferences& m_preferences;
    AppUpdates& m_updates;
    std::function<void(FramboltAlert)> m_presentAlert;
    CloudConfigurationSource m_cloud;
    FramboltAuthStatus m_authStatus = FramboltAuthStatus::loading();
    std::optional<FramboltAuthenticatedUser> m_user;
    std::optional<FramboltUserProfile> m_profile;
    std::optional<FramboltAIUsageSummary> m_aiUsageSummary;
    bool m_isAuthenticationGatePresented = false;
    std::optional<QString> m_gateMessage;
    bool m_isLogsWindowPresented = false;
    std::optional<PendingUsageIntent> m_pendingIntent;
    bool m_hasStartedObservingAuthState = false;
    bool m_hasResolvedInitialAuthState = false;
    std::vector<std::function<void()>> m_authResolutionContinuations;
};

} // namespace frambolt
