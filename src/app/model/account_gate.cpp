/*
 * Keeps the account state and decides whether the user may go on or must first see the permission
 * guide or the sign-in gate. Reports from the authentication service enter through applyAuthState,
 * which publishes them, releases start-up waiters and steers the usage and release observations.
 * requestUsageAccess is the check before a feature runs; when it opens the gate it can store the
 * wanted action, which handleSuccessfulAuthentication carries out once a session exists. Fields
 * are changed before the matching signal is emitted, so listeners read the new state.
 */
#include "app/model/account_gate.h"

#include "app/model/app_log.h"
#include "app/model/app_preferences.h"
#include "app/model/app_updates.h"
#include "app/model/permissions_flow.h"
#include "cloud/firebase_configuration.h"

#include <QPointer>

#include <type_traits>
#include <utility>
#include <variant>

namespace frambolt {

namespace {

// How a line of text names the user: the e-mail address, else the user ID.
QString userLogName(const std::optional<FramboltAuthenticatedUser>& user)
{
    if (!user)
        return QStringLiteral("unknown user");
    return user->email ? *user->email : user->uid;
}

CloudInfoDictionary toCloudInfo(const QVariantMap& info)
{
    // Only string entries are carried over: from a version text and a numeric entry, just the text
    // arrives. Keys and values become UTF-8.
    CloudInfoDictionary json = CloudInfoDictionary::object();
    for (auto it = info.begin(); it != info.end(); ++it)
        if (it.value().typeId() == QMetaType::QString)
            json[it.key().toStdString()] = it.value().toString().toStdString();
    return json;
}

CloudEnvironment toCloudEnvironment(const QProcessEnvironment& environment)
{
    CloudEnvironment map;
    for (const QString& name : environment.keys())
        map[name] = environment.value(name);
    return map;
}

} // namespace

AccountGate::AccountGate(Collaborators collaborators, CloudConfigurationSource cloud,
                         QObject* parent)
    : QObject(parent), m_services(collaborators.services), m_settings(collaborators.settings),
      m_log(collaborators.log), m_permissions(collaborators.permissions),
      m_preferences(collaborators.preferences), m_updates(collaborators.updates),
      m_presentAlert(std::move(collaborators.presentAlert)), m_cloud(std::move(cloud))
{
}

// Changes just these two fields: no signal is emitted, no service is called and waiting
// continuations are not released.
void AccountGate::presentPreviewSignedOutState()
{
    m_authStatus = FramboltAuthStatus::signedOut();
    m_isAuthenticationGatePresented = true;
}

void AccountGate::applyAuthState(const AuthStateUpdate& update)
{
    // The old status is kept so that a repeated loading or signed-out report is not logged again.
    const FramboltAuthStatus previous = m_authStatus;
    m_authStatus = update.status;
    m_user = update.user;
    m_profile = update.profile;
    // Status, user and profile are replaced together before this signal, so a listener cannot see
    // a new status beside the old user.
    emit authStateChanged();

    switch (update.status.kind) {
    // Loading is not a settled state, so start-up waiters stay queued and the published usage is
    // left as it is.
    case FramboltAuthStatus::Kind::loading:
        if (previous.kind != FramboltAuthStatus::Kind::loading)
            m_log.append(QStringLiteral("Resolving Frambolt account session"));
        return;
    case FramboltAuthStatus::Kind::signedOut:
        // Signed out counts as settled. Waiters run here, before the usage is cleared, but already
        // see the new status and user.
        resolveInitialAuthStateIfNeeded();
        emit recordingBarHideRequested();
        clearPublishedUsage();
        if (previous.kind != FramboltAuthStatus::Kind::signedOut)
            m_log.append(QStringLiteral("Frambolt account signed out"));
        return;
    case FramboltAuthStatus::Kind::configurationError:
        // A configuration problem also releases the waiters; otherwise start-up work would wait
        // for a sign-in that may not come.
        resolveInitialAuthStateIfNeeded();
        emit recordingBarHideRequested();
        m_updates.stopReleaseObservation();
        m_log.append(QStringLiteral("Authentication configuration issue: ") +
                     update.status.message);
        return;
    case FramboltAuthStatus::Kind::signedIn: break;
    }

    // A sign-in without a profile is not settled: the waiters stay queued and the gate keeps its
    // state until a report brings the profile.
    if (!update.profile) {
        // The user is known, the plan not yet: the profile follows in a second report.
        m_services.aiUsageService->stopObserving();
        clearPublishedUsage();
        m_log.append(QStringLiteral("Loading Frambolt account plan"));
        return;
    }
    // Waiters run before the gate closes, so a continuation that reads the gate flag here still
    // sees its earlier value.
    resolveInitialAuthStateIfNeeded();
    m_gateMessage.reset();
    refreshAIUsageObservation();
    m_updates.refreshAppUpdateObservation(m_authStatus);
    m_isAuthenticationGatePresented = false;
    emit gateChanged();
    m_log.append(QStringLiteral("Frambolt account ready: ") + userLogName(update.user));
}

// Runs the waiters at the first settled state; later calls return at once, so each waiter runs a
// single time.
void AccountGate::resolveInitialAuthStateIfNeeded()
{
    if (m_hasResolvedInitialAuthState)
        return;
    // The flag is set before the waiters run, so a waiter that calls
    // waitForInitialAuthStateResolution has its continuation run immediately instead of queued in
    // a list nobody will empty again.
    m_hasResolvedInitialAuthState = true;
    // The list is moved into a local first, so the loop does not walk a member that a waiter could
    // reach. The clear leaves the moved-from vector definitely empty.
    auto waiters = std::move(m_authResolutionContinuations);
    m_authResolutionContinuations.clear();
    for (auto& waiter : waiters)
        waiter();
}

void AccountGate::waitForInitialAuthStateResolution(std::function<void()> continuation)
{
    if (m_hasResolvedInitialAuthState) {
        continuation();
        return;
    }
    m_authResolutionContinuations.push_back(std::move(continuation));
}

// Publishes the user at once, without waiting for the service's report. The gate stays as it is
// and start-up waiters are not released: handleSuccessfulAuthentication or a full signed-in report
// closes the gate, and applyAuthState releases the waiters.
void AccountGate::applyAuthenticatedResult(const FramboltAuthenticatedUser& user,
                                           const std::optional<FramboltUserProfile>& profile)
{
    m_authStatus = FramboltAuthStatus::signedIn();
    m_user = user;
    m_profile = profile;
    emit authStateChanged();
    m_gateMessage.reset();
    emit gateChanged();
    refreshAIUsageObservation();
    m_updates.refreshAppUpdateObservation(m_authStatus);
}

void AccountGate::clearAuthenticationGateMessage()
{
    m_gateMessage.reset();
    emit gateChanged();
}

void AccountGate::setAuthenticationGatePresented(bool presented)
{
    // An unchanged value emits nothing, which keeps a view that writes the flag back on
    // gateChanged from looping.
    if (m_isAuthenticationGatePresented == presented)
        return;
    m_isAuthenticationGatePresented = presented;
    emit gateChanged();
}

void AccountGate::applySignOut()
{
    // Both observations stop before the user is forgotten, and the user and profile go before the
    // usage. A listener to usageChanged therefore gets the empty summary for no profile, and
    // hasAuthenticatedSession is already false although the status changes only afterwards.
    m_services.aiUsageService->stopObserving();
    m_services.appUpdateService->stopObserving();
    m_user.reset();
    m_profile.reset();
    clearPublishedUsage();
    m_authStatus = FramboltAuthStatus::signedOut();
    emit authStateChanged();
    m_log.append(QStringLiteral("Signed out of Frambolt"));
}

void AccountGate::clearPublishedUsage()
{
    m_aiUsageSummary.reset();
    emit usageChanged();
}

void AccountGate::refreshAIUsageObservation()
{
    // Without a session the old user's figures are withdrawn as well. Past this check m_user holds
    // a value, which the dereference below relies on.
    if (!hasAuthenticatedSession()) {
        m_services.aiUsageService->stopObserving();
        clearPublishedUsage();
        return;
    }
    // The service may keep the callback longer than this object lives; the QPointer then reads as
    // null and the summary is ignored.
    QPointer<AccountGate> self(this);
    m_services.aiUsageService->startObserving(m_user->uid, m_profile,
                                              [self](const FramboltAIUsageSummary& summary) {
                                                  if (self)
                                                      self->setAIUsageSummary(summary);
                                              });
}

void AccountGate::presentAuthenticationGate(const std::optional<PendingUsageIntent>& intent)
{
    // A call without an intent keeps the one already stored. If a recording was requested and
    // handleSuccessfulAuthentication finds no session, the gate is shown again with nullopt and
    // the recording request still stands.
    if (intent)
        m_pendingIntent = intent;
    emit recordingBarHideRequested();
    m_isLogsWindowPresented = false;
    m_isAuthenticationGatePresented = true;
    m_log.append(QStringLiteral("Showing sign-in gate"));
    emit gateChanged();
    emit mainWindowRequested();
}

void AccountGate::dismissAuthenticationGate()
{
    m_isAuthenticationGatePresented = false;
    m_gateMessage.reset();
    m_isLogsWindowPresented = false;
    // Dismissing the gate gives up the stored action, so a later sign-in does not start something
    // the user turned away from.
    m_pendingIntent.reset();
    emit gateChanged();
}

// Closes the gate and carries out the action that led to it, or shows the recording bar when there
// was none. Without a session it presents the gate again and runs nothing.
void AccountGate::handleSuccessfulAuthentication(const std::function<void()>& showRecordingBar)
{
    if (!hasAuthenticatedSession()) {
        presentAuthenticationGate(std::nullopt);
        return;
    }
    m_isAuthenticationGatePresented = false;
    m_gateMessage.reset();
    emit gateChanged();
    // The intent is taken out before it is carried out, so it runs once, and an intent stored
    // while the action runs is not wiped afterwards.
    const std::optional<PendingUsageIntent> intent = std::exchange(m_pendingIntent, std::nullopt);
    if (!intent) {
        showRecordingBar();
        return;
    }
    using Intent = PendingUsageIntent;
    // The branch is chosen at compile time for each type the variant can hold. A type without a
    // branch here compiles and does nothing, so a new intent needs one added.
    std::visit(
        [&](const auto& action) {
            using Action = std::decay_t<decltype(action)>;
            if constexpr (std::is_same_v<Action, Intent::SelectCaptureMode>) {
                m_services.recordingFlow->startCaptureSelectionFlow(action.mode);
            } else if constexpr (std::is_same_v<Action, Intent::StartRecording>) {
                // startRecording takes no mode, so the requested one is written to the preferences
                // first.
                m_preferences.setCapturePreference(&CapturePreferences::captureMode, action.mode);
                m_services.recordingFlow->startRecording();
            } else if constexpr (std::is_same_v<Action, Intent::OpenExternal>) {
                emit openExternalRequested(QList<QUrl>(action.urls.begin(), action.urls.end()));
            } else if constexpr (std::is_same_v<Action, Intent::ShowOverlay>) {
                showRecordingBar();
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

void AccountGate::showManageUsersWindow(const std::function<void()>& openWindow)
{
    // An admin call with an empty openWindow does nothing; the alert is only for users without
    // admin access.
    if (hasAdminAccess()) {
        if (openWindow)
            openWindow();
        return;
    }
    m_presentAlert(FramboltAlert::make(
        QStringLiteral("Admin Access Required"),
        QStringLiteral("Sign in with an admin account to manage Frambolt users.")));
}

void AccountGate::startObservingAuthState()
{
    if (m_hasStartedObservingAuthState)
        return;
    // Set before the service is called, so a second call, even one made while the handler is being
    // installed, does not install another.
    m_hasStartedObservingAuthState = true;
    QPointer<AccountGate> self(this);
    m_services.authService->startObservingAuthState([self](const AuthStateUpdate& update) {
        if (self)
            self->applyAuthState(update);
    });
}

// Both parts are needed: a signed-in status without a user is no session, and neither is a user
// left beside another status.
bool AccountGate::hasAuthenticatedSession() const
{
    return m_authStatus.kind == FramboltAuthStatus::Kind::signedIn && m_user.has_value();
}

void AccountGate::setLogsWindowPresented(bool presented)
{
    m_isLogsWindowPresented = presented;
    emit gateChanged();
}

void AccountGate::setAIUsageSummary(std::optional<FramboltAIUsageSummary> summary)
{
    m_aiUsageSummary = std::move(summary);
    emit usageChanged();
}

// Returns true only when the caller may go on now. Permissions are checked before the session, so
// a signed-out user who also lacks permissions sees the guide first, and the intent is not stored
// in that case.
bool AccountGate::requestUsageAccess(const std::optional<PendingUsageIntent>& intent)
{
    if (!m_permissions.hasRequiredStartupPermissions()) {
        showPermissionSetupGuide();
        return false;
    }
    if (hasAuthenticatedSession())
        return true;
    presentAuthenticationGate(intent);
    return false;
}

void AccountGate::showPermissionSetupGuide()
{
    // The guide takes the place of the gate and the logs window, so both flags are cleared, and an
    // action stored earlier is dropped.
    emit recordingBarHideRequested();
    m_isAuthenticationGatePresented = false;
    m_isLogsWindowPresented = false;
    m_pendingIntent.reset();
    // Both settings are written before gateChanged and mainWindowRequested, so a listener that
    // reads them then finds the new values. An earlier dismissal is undone here.
    m_settings.setValue(QStringLiteral("frambolt.permissions.setup.dismissed"), false);
    m_settings.setValue(QStringLiteral("frambolt.permissions.setup.forceShow"), true);
    m_log.append(QStringLiteral("Showing permissions setup guide"));
    emit gateChanged();
    emit mainWindowRequested();
}

void AccountGate::showLogsWindow()
{
    // The gate and the logs window replace each other. Unlike dismissAuthenticationGate, this
    // leaves the pending intent stored, so a sign-in afterwards still carries it out.
    m_isAuthenticationGatePresented = false;
    m_gateMessage.reset();
    m_isLogsWindowPresented = true;
    emit recordingBarHideRequested();
    emit gateChanged();
    emit mainWindowRequested();
}

FramboltAIUsageSummary AccountGate::effectiveUsageSummary() const
{
    // Before the first summary arrives, and after the usage is cleared, callers get an empty
    // summary built from the current profile.
    return m_aiUsageSummary ? *m_aiUsageSummary : FramboltAIUsageSummary::empty(m_profile);
}

bool AccountGate::isAITokenLimitReached() const
{
    const FramboltAIUsageSummary summary = effectiveUsageSummary();
    // Reaching the limit exactly counts: with a limit of 1000, 999 used tokens give false and 1000
    // give true.
    return summary.totalTokensUsed >= summary.tokenLimit;
}

bool AccountGate::hasAdminAccess() const
{
    // The decision uses the profile and the e-mail address, with no look at the status; without a
    // user the address is passed as absent.
    return FramboltAdminAccess::hasAdminAccess(m_profile, m_user ? m_user->email : std::nullopt);
}

std::optional<QUrl> AccountGate::resolvedFirebaseFunctionsBaseURL() const
{
    // The configuration is loaded again on each call, from the dictionary and environment stored
    // at construction, so later changes to the process environment do not show here.
    const auto configuration = FramboltFirebaseConfiguration::load(
        toCloudInfo(m_cloud.infoDictionary), toCloudEnvironment(m_cloud.environment));
    if (!configuration)
        return std::nullopt;
    return configuration->functionsBaseURL;
}

bool AccountGate::canUseFramboltAIBackend() const
{
    return hasAuthenticatedSession() && resolvedFirebaseFunctionsBaseURL().has_value();
}

bool AccountGate::isGoogleSignInAvailable() const
{
    // This tests whether a preview answer is present, not its value: a stored false is returned as
    // false and the configuration is not consulted.
    if (m_cloud.previewGoogleSignInAvailability)
        return *m_cloud.previewGoogleSignInAvailability;
    return FramboltFirebaseConfiguration::load(toCloudInfo(m_cloud.infoDictionary),
                                               toCloudEnvironment(m_cloud.environment))
        .has_value();
}

} // namespace frambolt
