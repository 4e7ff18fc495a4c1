/*
 * Holds the account state of the application: status, user, plan profile and AI usage. Reports
 * from the auth source enter through applyAuthState, while a finished sign-in or sign-out is
 * applied directly; each updates the fields, signals the change and starts or stops the observers
 * that depend on it. Callers that need the first settled state queue a continuation, which runs
 * once that state is known. Questions about usage, admin rights and cloud configuration are
 * answered from these fields and the given configuration source on each call. The methods belong
 * to the main thread.
 */
#include "app/model/account/account_session.h"
#include "app/model/services/ai_usage_observation.h"
#include "app/model/services/auth_state_source.h"
#include "app/model/services/release_observation.h"

#include "app/model/log/app_log.h"
#include "app/model/updates/app_updates.h"
#include "cloud/firebase_configuration.h"
#include "core/main_thread_check.h"

#include <QPointer>

#include <utility>

namespace frambolt {

namespace {

// How a line of text names the user: the e-mail address, else the user ID.
QString userLogName(const std::optional<FramboltAuthenticatedUser>& user)
{
    if (!user)
        return QStringLiteral("unknown user");
    return user->email ? *user->email : user->uid;
}

// Only entries that hold a string are carried over; a number or a list is left out, not converted.
CloudInfoDictionary toCloudInfo(const QVariantMap& info)
{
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

AccountSession::AccountSession(Collaborators collaborators, CloudConfigurationSource cloud,
                               QObject* parent)
    : QObject(parent), m_usage(collaborators.usage), m_releases(collaborators.releases),
      m_auth(collaborators.auth), m_log(collaborators.log), m_updates(collaborators.updates),
      m_cloud(std::move(cloud))
{
}

// Changes the status alone and sends no signal, so a view already on screen is not told.
void AccountSession::presentPreviewSignedOutState()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_authStatus = FramboltAuthStatus::signedOut();
}

// The three fields are replaced together before the signal, so receivers do not see a new status
// with the old user. The former status is kept to log loading and sign-out only when they are
// news, not on repeated reports.
void AccountSession::applyAuthState(const AuthStateUpdate& update)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const FramboltAuthStatus previous = m_authStatus;
    m_authStatus = update.status;
    m_user = update.user;
    m_profile = update.profile;
    emit authStateChanged();

    switch (update.status.kind) {
    // Loading settles nothing, so the waiting continuations stay queued.
    case FramboltAuthStatus::Kind::loading:
        if (previous.kind != FramboltAuthStatus::Kind::loading)
            m_log.appendLog(QStringLiteral("Resolving Frambolt account session"));
        return;
    // Signed out is a settled answer too: those waiting for the first state are released and can
    // offer sign-in.
    case FramboltAuthStatus::Kind::signedOut:
        resolveInitialAuthStateIfNeeded();
        emit recordingBarHideRequested();
        clearPublishedUsage();
        if (previous.kind != FramboltAuthStatus::Kind::signedOut)
            m_log.appendLog(QStringLiteral("Frambolt account signed out"));
        return;
    // Also counts as settled, or the start-up would wait for a session that cannot come. The issue
    // is logged on each report, as its message may differ.
    case FramboltAuthStatus::Kind::configurationError:
        resolveInitialAuthStateIfNeeded();
        emit recordingBarHideRequested();
        m_updates.stopReleaseObservation();
        m_log.appendLog(QStringLiteral("Authentication configuration issue: ") +
                        update.status.message);
        return;
    case FramboltAuthStatus::Kind::signedIn: break;
    }

    // Continuations are not released on this path: they would otherwise start work before the plan
    // is known.
    if (!update.profile) {
        // The user is known, the plan not yet: the profile follows in a second report.
        m_usage.stopObserving();
        clearPublishedUsage();
        m_log.appendLog(QStringLiteral("Loading Frambolt account plan"));
        return;
    }
    resolveInitialAuthStateIfNeeded();
    refreshAIUsageObservation();
    m_updates.refreshAppUpdateObservation(m_authStatus);
    // The argument tells the two routes apart: true for a report from the auth source, false from
    // applyAuthenticatedResult.
    emit signInSettled(true);
    m_log.appendLog(QStringLiteral("Frambolt account ready: ") + userLogName(update.user));
}

// Runs the queued continuations once; later calls return at the flag.
void AccountSession::resolveInitialAuthStateIfNeeded()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_hasResolvedInitialAuthState)
        return;
    // Set before the continuations run: one that calls waitForInitialAuthStateResolution again is
    // then served at once and does not join the queue.
    m_hasResolvedInitialAuthState = true;
    // Moved into a local list, so nothing a continuation does to the member can disturb the loop.
    // The clear() after it is needed because a moved-from container has no guaranteed content.
    auto waiters = std::move(m_authResolutionContinuations);
    m_authResolutionContinuations.clear();
    for (auto& waiter : waiters)
        waiter();
}

// The continuation may run inside this call, before it returns, so callers must have their own
// state ready beforehand.
void AccountSession::waitForInitialAuthStateResolution(std::function<void()> continuation)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_hasResolvedInitialAuthState) {
        continuation();
        return;
    }
    m_authResolutionContinuations.push_back(std::move(continuation));
}

// Applies the result of a sign-in without waiting for the auth source to report it. The profile
// may still be missing; the usage observer is started with what there is.
void AccountSession::applyAuthenticatedResult(const FramboltAuthenticatedUser& user,
                                              const std::optional<FramboltUserProfile>& profile)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_authStatus = FramboltAuthStatus::signedIn();
    m_user = user;
    m_profile = profile;
    emit authStateChanged();
    emit signInSettled(false);
    refreshAIUsageObservation();
    m_updates.refreshAppUpdateObservation(m_authStatus);
}

// The observers stop first, so they are not left running for a user who is gone. User and profile
// are emptied before usageChanged goes out: a receiver then finds no session, although the status
// changes only afterwards, and effectiveUsageSummary no longer uses the old plan.
void AccountSession::applySignOut()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_usage.stopObserving();
    m_releases.stopObserving();
    m_user.reset();
    m_profile.reset();
    clearPublishedUsage();
    m_authStatus = FramboltAuthStatus::signedOut();
    emit authStateChanged();
    m_log.appendLog(QStringLiteral("Signed out of Frambolt"));
}

void AccountSession::clearPublishedUsage()
{
    m_aiUsageSummary.reset();
    emit usageChanged();
}

// The session check also guards the access to m_user below, which must not be empty there.
void AccountSession::refreshAIUsageObservation()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!hasAuthenticatedSession()) {
        m_usage.stopObserving();
        clearPublishedUsage();
        return;
    }
    // The observer may call back after this object is destroyed, so the callback holds a guarded
    // pointer and drops the summary then.
    QPointer<AccountSession> self(this);
    m_usage.startObserving(m_user->uid, m_profile, [self](const FramboltAIUsageSummary& summary) {
        if (self)
            self->setAIUsageSummary(summary);
    });
}

// The flag makes repeated calls harmless: a second subscription would apply each report twice.
void AccountSession::startObservingAuthState()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_hasStartedObservingAuthState)
        return;
    m_hasStartedObservingAuthState = true;
    QPointer<AccountSession> self(this);
    m_auth.startObservingAuthState([self](const AuthStateUpdate& update) {
        if (self)
            self->applyAuthState(update);
    });
}

// Both parts are needed: the status can say signed in while the user is already emptied, as
// happens during applySignOut.
bool AccountSession::hasAuthenticatedSession() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_authStatus.kind == FramboltAuthStatus::Kind::signedIn && m_user.has_value();
}

void AccountSession::setAIUsageSummary(std::optional<FramboltAIUsageSummary> summary)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_aiUsageSummary = std::move(summary);
    emit usageChanged();
}

// Until the first summary arrives, an empty one made for the current profile stands in, so callers
// need no case for missing usage.
FramboltAIUsageSummary AccountSession::effectiveUsageSummary() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_aiUsageSummary ? *m_aiUsageSummary : FramboltAIUsageSummary::empty(m_profile);
}

// Reaching the limit exactly counts: with a limit of 1000, 999 used tokens give false and 1000
// give true. A limit of 0 is reached with nothing used.
bool AccountSession::isAITokenLimitReached() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const FramboltAIUsageSummary summary = effectiveUsageSummary();
    return summary.totalTokensUsed >= summary.tokenLimit;
}

// Without a user the address is passed as none, and the profile is still considered.
bool AccountSession::hasAdminAccess() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return FramboltAdminAccess::hasAdminAccess(m_profile, m_user ? m_user->email : std::nullopt);
}

// The configuration is loaded anew on each call and not cached; one that cannot be loaded gives
// none, with the reason dropped.
std::optional<QUrl> AccountSession::resolvedFirebaseFunctionsBaseURL() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto configuration = FramboltFirebaseConfiguration::load(
        toCloudInfo(m_cloud.infoDictionary), toCloudEnvironment(m_cloud.environment));
    if (!configuration)
        return std::nullopt;
    return configuration->functionsBaseURL;
}

std::optional<FramboltFirebaseConfiguration> AccountSession::firebaseConfiguration() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto configuration = FramboltFirebaseConfiguration::load(
        toCloudInfo(m_cloud.infoDictionary), toCloudEnvironment(m_cloud.environment));
    if (!configuration)
        return std::nullopt;
    // The local result is not used again, so its value is moved out instead of copied.
    return std::move(*configuration);
}

CloudEnvironment AccountSession::cloudEnvironment() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return toCloudEnvironment(m_cloud.environment);
}

bool AccountSession::canUseFramboltAIBackend() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return hasAuthenticatedSession() && resolvedFirebaseFunctionsBaseURL().has_value();
}

bool AccountSession::isGoogleSignInAvailable() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A preview value decides in both directions: false hides the sign-in even where a
    // configuration would load.
    if (m_cloud.previewGoogleSignInAvailability)
        return *m_cloud.previewGoogleSignInAvailability;
    return FramboltFirebaseConfiguration::load(toCloudInfo(m_cloud.infoDictionary),
                                               toCloudEnvironment(m_cloud.environment))
        .has_value();
}

// The environment comes before the info dictionary, but a blank variable counts as unset. A
// variable that is filled in wrongly gives none; the dictionary is not tried after it.
std::optional<QUrl> AccountSession::accountDashboardURL() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QString address = m_cloud.environment.value(QStringLiteral("FRAMBOLT_ACCOUNT_DASHBOARD_URL"));
    if (address.trimmed().isEmpty())
        address =
            m_cloud.infoDictionary.value(QStringLiteral("FramboltAccountDashboardURL")).toString();
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A host is required besides a valid URL, as a bare word such as "dashboard" parses as a
    // relative path. Schemes other than http and https are turned down, "ftp" for example.
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QStringLiteral("https") && scheme != QStringLiteral("http")))
        return std::nullopt;
    return url;
}

} // namespace frambolt
