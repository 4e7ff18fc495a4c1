/*
 * Tracks the published releases, decides whether the latest is offered over the running version,
 * and words publish failures for the user. refreshAppUpdateObservation starts deliveries that go
 * through applyObservedAppReleases into the stored list and latest release. The offer itself is
 * not stored: availableUpdateRelease compares ranks on each call, visibleOverlayUpdateRelease
 * filters out a skipped release, and skipVisibleUpdateRelease acts on that result. The skip lives
 * in memory and in the settings, so a stored one counts only after loadSkippedUpdateIdentifier has
 * run.
 */
#include "app/model/updates/app_updates.h"

#include "app/model/log/app_log.h"
#include "core/main_thread_check.h"

#include <QPointer>

namespace frambolt {

namespace {
constexpr int kObservedReleaseLimit = 12;
const QString kSkippedReleaseKey = QStringLiteral("frambolt.updates.skippedReleaseID");
} // namespace

AppUpdates::AppUpdates(Collaborators collaborators, FramboltAppVersion currentVersion,
                       bool previewAuthConfigurationIssue, QObject* parent)
    : QObject(parent), m_collaborators(collaborators),
      m_previewAuthConfigurationIssue(previewAuthConfigurationIssue),
      m_currentAppVersion(std::move(currentVersion))
{
}

void AppUpdates::setLatestPublishedRelease(std::optional<FramboltAppRelease> release)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_latestRelease = std::move(release);
    emit updatesChanged();
}

void AppUpdates::applyObservedAppReleases(std::vector<FramboltAppRelease> releases)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_recentAppReleases = std::move(releases);
    // The list comes newest first, so its front is the latest release; front() on an empty list
    // would be undefined, so an empty delivery clears the latest instead.
    if (m_recentAppReleases.empty())
        m_latestRelease.reset();
    else
        m_latestRelease = m_recentAppReleases.front();
    // A skip ends once the running version has reached the skipped release.
    if (m_latestRelease && m_skippedUpdateIdentifier &&
        *m_skippedUpdateIdentifier == m_latestRelease->id &&
        FramboltAppVersion::releaseRank(m_currentAppVersion.shortVersion,
                                        m_currentAppVersion.buildNumber) >=
            FramboltAppVersion::releaseRank(m_latestRelease->version,
                                            m_latestRelease->buildNumber)) {
        // Both copies go together: with the stored key left, the next load would bring the ended
        // skip back. Running 1.4.0 (20) with 1.4.0 (20) as the skipped latest release gives equal
        // ranks, which is enough to end it.
        m_skippedUpdateIdentifier.reset();
        m_collaborators.settings.remove(kSkippedReleaseKey);
    }
    emit updatesChanged();
}

void AppUpdates::loadSkippedUpdateIdentifier()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QVariant skipped = m_collaborators.settings.value(kSkippedReleaseKey);
    if (settings_reading::isText(skipped))
        m_skippedUpdateIdentifier = skipped.toString();
}

void AppUpdates::refreshAppUpdateObservation(const FramboltAuthStatus& authStatus)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const bool configurationIssue =
        m_previewAuthConfigurationIssue ||
        authStatus.kind == FramboltAuthStatus::Kind::configurationError ||
        m_collaborators.authService.configurationError().has_value();
    if (configurationIssue) {
        // Stopping also drops the releases already delivered, so no offer outlasts the
        // configuration problem.
        stopReleaseObservation();
        return;
    }
    // A delivery may arrive after this object is gone; the pointer is then null and the list is
    // dropped.
    QPointer<AppUpdates> self(this);
    m_collaborators.releaseService.startObservingReleases(
        kObservedReleaseLimit, [self](std::vector<FramboltAppRelease> releases) {
            if (self)
                self->applyObservedAppReleases(std::move(releases));
        });
}

void AppUpdates::stopReleaseObservation()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_collaborators.releaseService.stopObserving();
    // The skipped identifier is kept, so a skip still holds when observation starts again.
    m_recentAppReleases.clear();
    m_latestRelease.reset();
    emit updatesChanged();
}

std::optional<FramboltAppRelease> AppUpdates::availableUpdateRelease() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_latestRelease)
        return std::nullopt;
    const auto releaseRank =
        FramboltAppVersion::releaseRank(m_latestRelease->version, m_latestRelease->buildNumber);
    const auto currentRank = FramboltAppVersion::releaseRank(m_currentAppVersion.shortVersion,
                                                             m_currentAppVersion.buildNumber);
    // An equal rank is no update: running 1.4.0 (20) is not offered 1.4.0 (20).
    if (releaseRank > currentRank)
        return m_latestRelease;
    return std::nullopt;
}

std::optional<FramboltAppRelease> AppUpdates::visibleOverlayUpdateRelease() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto release = availableUpdateRelease();
    // The skip names one release's id, so a later release with another id is shown again.
    if (release && m_skippedUpdateIdentifier && *m_skippedUpdateIdentifier == release->id)
        return std::nullopt;
    return release;
}

void AppUpdates::skipVisibleUpdateRelease()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Starting from the visible release makes a repeated call do nothing, since the first skip
    // already hides it.
    const auto release = visibleOverlayUpdateRelease();
    if (!release)
        return;
    m_skippedUpdateIdentifier = release->id;
    m_collaborators.settings.setValue(kSkippedReleaseKey, release->id);
    emit updatesChanged();
    m_collaborators.log.appendLog(QStringLiteral("Skipped update banner for v%1 (%2)")
                                      .arg(release->version)
                                      .arg(release->buildNumber));
}

bool AppUpdates::confirmInstallUpdate(const FramboltAppRelease& release)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_collaborators.dialogs.runConfirmation(installUpdateConfirmationTitle(release),
                                                   installUpdateConfirmationMessage,
                                                   QStringLiteral("Install Update"));
}

QString installUpdateConfirmationTitle(const FramboltAppRelease& release)
{
    // One arg() call fills both places in a single pass, so a percent sequence inside the version
    // text is not replaced in turn.
    return QStringLiteral("Install Frambolt v%1 (%2)?")
        .arg(release.version, QString::number(release.buildNumber));
}

bool isFirebasePermissionError(const DocumentError& error)
{
    return error.code == DocumentError::permissionDenied ||
           isFirebasePermissionError(error.description());
}

bool isFirebasePermissionError(const QString& description)
{
    // "permission" covers the longer phrases too; they are listed for the reader.
    const QString text = description.toLower();
    // The phrases must stay lowercase to match the lowercased text.
    for (const char* phrase : {"insufficient permissions", "missing or insufficient permissions",
                               "not authorized", "permission"}) {
        if (text.contains(QLatin1String(phrase)))
            return true;
    }
    return false;
}

QString publishReleaseStatusMessage(const ReleasePublishFailure& failure)
{
    // This comes before the permission test, so a service sentence that happens to mention
    // permission is not replaced by the Firebase text.
    if (failure.isUpdateServiceError)
        return failure.description;
    // With a status code the failure is judged as a DocumentError, so permission-denied counts
    // even when the description says nothing of it; without one, only the wording decides.
    const bool denied = failure.documentStatusCode
                            ? isFirebasePermissionError(
                                  DocumentError{*failure.documentStatusCode, failure.description})
                            : isFirebasePermissionError(failure.description);
    if (denied)
        return QStringLiteral(
            "Firebase blocked Frambolt from publishing this release. Allow admin read/write "
            "access to Firestore collection appReleases and admin write access to Storage path "
            "app-releases/**.");
    return failure.description;
}

} // namespace frambolt
