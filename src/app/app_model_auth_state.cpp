// The account side of the app model: how each reported authentication state is applied,
// the callers waiting for the first settled state, the sign-in gate, and what follows a
// sign-in made through the sign-in window.
#include "app/app_model.h"

#include "app/capture_overlay_panel_manager.h"

#include <QPointer>

#include <type_traits>
#include <utility>
#include <variant>

namespace frambolt {

namespace {

// Handed to the update service when observation starts; applyObservedAppReleases does not shorten
// the list itself.
constexpr int kObservedReleaseLimit = 12;

// How a line of text names the user: the e-mail address, else the user ID.
QString userLogName(const std::optional<FramboltAuthenticatedUser>& user)
{
    if (!user)
        return QStringLiteral("unknown user");
    return user->email ? *user->email : user->uid;
}

} // namespace

void AppModel::applyAuthState(const AuthStateUpdate& update)
{
    // Copied before the overwrite so that the cases below can tell a change from a repeat: of two
    // loading reports in a row, the second logs nothing.
    const FramboltAuthStatus previous = m_authStatus;
    m_authStatus = update.status;
    m_user = update.user;
    m_profile = update.profile;
    // Listeners run here with the new status, user and profile, but before the gate, usage and
    // releases have been adjusted.
    emit authStateChanged();

    switch (update.status.kind) {
    case FramboltAuthStatus::Kind::loading:
        if (previous.kind != FramboltAuthStatus::Kind::loading)
            appendLog(QStringLiteral("Resolving Frambolt account session"));
        // Loading is not a settled state, so the waiting callers keep waiting.
        return;
    case FramboltAuthStatus::Kind::signedOut:
        // Being signed out counts as settled: the waiters run now rather than waiting for a
        // sign-in.
        resolveInitialAuthStateIfNeeded();
        emit recordingBarHideRequested();
        clearPublishedUsage();
        if (previous.kind != FramboltAuthStatus::Kind::signedOut)
            appendLog(QStringLiteral("Frambolt account signed out"));
        return;
    case FramboltAuthStatus::Kind::configurationError:
        resolveInitialAuthStateIfNeeded();
        emit recordingBarHideRequested();
        stopReleaseObservation();
        appendLog(QStringLiteral("Authentication configuration issue: ") + update.status.message);
        return;
    case FramboltAuthStatus::Kind::signedIn:
        break;
    }

    // Example: a first report with a user but no profile stops usage and leaves waiters and gate
    // alone; a second one with the profile releases the waiters and closes the gate.
    if (!update.profile) {
        // The user is known, the plan not yet: the profile follows in a second report.
        m_services.aiUsageService->stopObserving();
        clearPublishedUsage();
        appendLog(QStringLiteral("Loading Frambolt account plan"));
        return;
    }
    resolveInitialAuthStateIfNeeded();
    m_gateMessage.reset();
    refreshAIUsageObservation();
    refreshAppUpdateObservation();
    m_isAuthenticationGatePresented = false;
    emit gateChanged();
    appendLog(QStringLiteral("Frambolt account ready: ") + userLogName(update.user));
}

// Runs the waiters once, in the order they were added. Signing out does not clear the flag, so
// later callers never wait again.
void AppModel::resolveInitialAuthStateIfNeeded()
{
    if (m_hasResolvedInitialAuthState)
        return;
    // Set before the waiters run, so a waiter that calls waitForInitialAuthStateResolution is
    // served at once. Moving the list to a local keeps the loop independent of the member.
    m_hasResolvedInitialAuthState = true;
    auto waiters = std::move(m_authResolutionContinuations);
    m_authResolutionContinuations.clear();
    for (auto& waiter : waiters)
        waiter();
}

// Once the state is settled, the continuation runs inside this call, before it returns. It must
// not be empty, since it is called without a check.
void AppModel::waitForInitialAuthStateResolution(std::function<void()> continuation)
{
    if (m_hasResolvedInitialAuthState) {
        continuation();
        return;
    }
    m_authResolutionContinuations.push_back(std::move(continuation));
}

// Applies a sign-in result directly, without a service report. The gate's presented flag stays as
// it is; handleSuccessfulAuthentication closes the gate.
void AppModel::applyAuthenticatedResult(const FramboltAuthenticatedUser& user,
                                        const std::optional<FramboltUserProfile>& profile)
{
    m_authStatus = FramboltAuthStatus::signedIn();
    m_user = user;
    m_profile = profile;
    emit authStateChanged();
    m_gateMessage.reset();
    emit gateChanged();
    refreshAIUsageObservation();
    refreshAppUpdateObservation();
}

void AppModel::clearAuthenticationGateMessage()
{
    m_gateMessage.reset();
    emit gateChanged();
}

void AppModel::setAuthenticationGatePresented(bool presented)
{
    // Suppresses gateChanged for a repeated value, so a listener that writes the same value back
    // causes no loop.
    if (m_isAuthenticationGatePresented == presented)
        return;
    m_isAuthenticationGatePresented = presented;
    emit gateChanged();
}

// Stops the release observation but keeps the releases already published, unlike
// stopReleaseObservation. As the status is signedOut afterwards, a following signedOut report adds
// no second log line.
void AppModel::applySignOut()
{
    m_services.aiUsageService->stopObserving();
    m_services.appUpdateService->stopObserving();
    m_user.reset();
    m_profile.reset();
    // Sends usageChanged while m_authStatus still has its old value, although the user and profile
    // are already gone.
    clearPublishedUsage();
    m_authStatus = FramboltAuthStatus::signedOut();
    emit authStateChanged();
    appendLog(QStringLiteral("Signed out of Frambolt"));
}

void AppModel::clearPublishedUsage()
{
    m_aiUsageSummary.reset();
    emit usageChanged();
}

void AppModel::stopReleaseObservation()
{
    m_services.appUpdateService->stopObserving();
    m_recentAppReleases.clear();
    m_latestRelease.reset();
    emit updatesChanged();
}

void AppModel::refreshAIUsageObservation()
{
    // The dereference of m_user below relies on this check.
    if (!hasAuthenticatedSession()) {
        m_services.aiUsageService->stopObserving();
        clearPublishedUsage();
        return;
    }
    // Becomes null when the model is destroyed, so a late summary is dropped.
    QPointer<AppModel> self(this);
    m_services.aiUsageService->startObserving(
        m_user->uid, m_profile, [self](const FramboltAIUsageSummary& summary) {
            if (self)
                self->setAIUsageSummary(summary);
        });
}

void AppModel::refreshAppUpdateObservation()
{
    // One of three sources is enough: the preview override, the last applied status or the
    // service's own error. Published releases are then cleared as well.
    const bool configurationIssue = m_previewAuthConfigurationIssueOverride.has_value()
        || m_authStatus.kind == FramboltAuthStatus::Kind::configurationError
        || m_services.authService->configurationError().has_value();
    if (configurationIssue) {
        stopReleaseObservation();
        return;
    }
    QPointer<AppModel> self(this);
    m_services.appUpdateService->startObservingReleases(
        kObservedReleaseLimit, [self](std::vector<FramboltAppRelease> releases) {
            if (self)
                self->applyObservedAppReleases(std::move(releases));
        });
}

void AppModel::applyObservedAppReleases(std::vector<FramboltAppRelease> releases)
{
    m_recentAppReleases = std::move(releases);
    // The first entry counts as the latest without sorting or comparing versions, so the list's
    // order matters: {1.4, 1.3} gives 1.4, and an empty list gives none.
    if (m_recentAppReleases.empty())
        m_latestRelease.reset();
    else
        m_latestRelease = m_recentAppReleases.front();
    emit updatesChanged();
}

void AppModel::presentAuthenticationGate(const std::optional<PendingUsageIntent>& intent)
{
    // An empty intent keeps the one remembered earlier. When handleSuccessfulAuthentication finds
    // no session, it passes nullopt, and the pending action survives for the next attempt.
    if (intent)
        m_pendingIntent = intent;
    emit recordingBarHideRequested();
    m_isLogsWindowPresented = false;
    m_isAuthenticationGatePresented = true;
    appendLog(QStringLiteral("Showing sign-in gate"));
    emit gateChanged();
    emit mainWindowRequested();
}

void AppModel::dismissAuthenticationGate()
{
    m_isAuthenticationGatePresented = false;
    m_gateMessage.reset();
    m_isLogsWindowPresented = false;
    // Dismissing gives up the pending action, so a later sign-in does not run it unexpectedly.
    m_pendingIntent.reset();
    emit gateChanged();
}

void AppModel::handleSuccessfulAuthentication(CaptureOverlayPanelManager& overlay)
{
    if (!hasAuthenticatedSession()) {
        presentAuthenticationGate(std::nullopt);
        return;
    }
    m_isAuthenticationGatePresented = false;
    m_gateMessage.reset();
    emit gateChanged();
    // Taken out before it runs, so it runs once, and an action that opens the gate again can store
    // a new intent without losing it.
    const std::optional<PendingUsageIntent> intent = std::exchange(m_pendingIntent, std::nullopt);
    if (!intent) {
        overlay.show(*this);
        return;
    }
    using Intent = PendingUsageIntent;
    // The chain has no final else: an alternative without a branch here compiles and does nothing,
    // so a new intent type needs its own branch.
    std::visit(
        [&](const auto& action) {
            using Action = std::decay_t<decltype(action)>;
            if constexpr (std::is_same_v<Action, Intent::SelectCaptureMode>) {
                m_services.recordingFlow->startCaptureSelectionFlow(action.mode);
            } else if constexpr (std::is_same_v<Action, Intent::StartRecording>) {
                // The mode must be stored first, because startRecording is called without
                // arguments.
                setCapturePreference(&CapturePreferences::captureMode, action.mode);
                m_services.recordingFlow->startRecording();
            } else if constexpr (std::is_same_v<Action, Intent::OpenExternal>) {
                emit openExternalRequested(QList<QUrl>(action.urls.begin(), action.urls.end()));
            } else if constexpr (std::is_same_v<Action, Intent::ShowOverlay>) {
                overlay.show(*this);
            } else if constexpr (std::is_same_v<Action, Intent::CaptureScreenshot>) {
                m_services.recordingFlow->captureScreenshot();
            } else if constexpr (std::is_same_v<Action, Intent::OpenProjectPanel>) {
                emit openProjectPanelRequested();
            } else if constexpr (std::is_same_v<Action, Intent::OpenLastProject>) {
                emit openLastProjectRequested();
            }
        },
        intent->value);
}

void AppModel::showCodeWindow(const std::function<bool()>& showCodeForPreferredEditor)
{
    if (showCodeForPreferredEditor && showCodeForPreferredEditor())
        return;
    setActiveAlert(FramboltAlert::make(
        QStringLiteral("No Project Open"),
        QStringLiteral("Open a Frambolt project before showing its source code.")));
}

void AppModel::showManageUsersWindow(const std::function<void()>& openWindow)
{
    // For an admin an empty openWindow does nothing, and no alert appears; the alert is for
    // missing access only.
    if (hasAdminAccess()) {
        if (openWindow)
            openWindow();
        return;
    }
    setActiveAlert(FramboltAlert::make(
        QStringLiteral("Admin Access Required"),
        QStringLiteral("Sign in with an admin account to manage Frambolt users.")));
}

} // namespace frambolt
