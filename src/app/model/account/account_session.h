#pragma once

#include "app/model/state/app_model_state.h"
#include "app/model/services/auth_state_source.h"
#include "cloud/account_model.h"
#include "cloud/ai_usage_summary.h"
#include "cloud/firebase_configuration.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

class AIUsageObservation;
class AppLog;
class AppUpdates;
class ReleaseObservation;

// What the cloud configuration is read from.
struct CloudConfigurationSource {
    // The information dictionary (version, cloud keys); empty when the build has none.
    QVariantMap infoDictionary;
    QProcessEnvironment environment;
    // A preview instance's fixed answer to whether Google sign-in is offered.
    std::optional<bool> previewGoogleSignInAvailability;
};

// The account: the authentication states the account service reports, the user, profile and
// live AI usage, the callers waiting for the first settled state, and what the cloud
// configuration offers. The sign-in gate in front of it is AccountGate.
//
// Thread contract: main thread only. Service callbacks re-enter the main thread and hold this
// object through a QPointer. Every collaborator outlives this object.
class AccountSession : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        AIUsageObservation& usage;
        ReleaseObservation& releases;
        AuthStateSource& auth;
        AppLog& log;
        AppUpdates& updates;
    };

    AccountSession(Collaborators collaborators, CloudConfigurationSource cloud,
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
    // usage and release observations as the state asks; a settled sign-in closes the gate.
    void applyAuthState(const AuthStateUpdate& update);
    // A sign-in's user and profile, published as signed in. Neither closes the gate nor logs:
    // the sign-in operation logs and the service's own report follows.
    void applyAuthenticatedResult(const FramboltAuthenticatedUser& user,
                                  const std::optional<FramboltUserProfile>& profile);
    // After the service signed the user out: stops both observations, forgets the user,
    // profile and usage, publishes signed out and logs "Signed out of Frambolt".
    void applySignOut();
    // A preview instance starts signed out.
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
    // The loaded cloud project (none in the local default mode) and the environment that
    // names the emulator hosts.
    std::optional<FramboltFirebaseConfiguration> firebaseConfiguration() const;
    CloudEnvironment cloudEnvironment() const;
    bool canUseFramboltAIBackend() const;
    bool isGoogleSignInAvailable() const;
    // The address of the account dashboard page: "FRAMBOLT_ACCOUNT_DASHBOARD_URL" in the
    // environment, else "FramboltAccountDashboardURL" in the information dictionary; none when
    // neither gives an http or https address with a host.
    std::optional<QUrl> accountDashboardURL() const;

signals:
    void authStateChanged();
    void usageChanged();
    // The floating recording bar should hide (signed out, configuration problem).
    void recordingBarHideRequested();
    // A sign-in was applied: the sign-in gate drops its message and, with `closeGate`, closes.
    void signInSettled(bool closeGate);

private:
    void clearPublishedUsage();

    AIUsageObservation& m_usage;
    ReleaseObservation& m_releases;
    AuthStateSource& m_auth;
    AppLog& m_log;
    AppUpdates& m_updates;
    CloudConfigurationSource m_cloud;
    FramboltAuthStatus m_authStatus = FramboltAuthStatus::loading();
    std::optional<FramboltAuthenticatedUser> m_user;
    std::optional<FramboltUserProfile> m_profile;
    std::optional<FramboltAIUsageSummary> m_aiUsageSummary;
    bool m_hasStartedObservingAuthState = false;
    bool m_hasResolvedInitialAuthState = false;
    std::vector<std::function<void()>> m_authResolutionContinuations;
};

} // namespace frambolt
