#pragma once

#include "app/model/services/app_model_dialogs.h"
#include "app/model/services/auth_state_source.h"
#include "app/model/services/release_observation.h"
#include "platform/settings_store.h"
#include "cloud/account_model.h"
#include "cloud/app_version.h"
#include "cloud/document_client.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace frambolt {

class AppLog;

// The application's own updates: the running version, the releases the release service
// reports, which of them is offered, and the question asked before one is installed.
//
// Thread contract: main thread only. Every collaborator outlives this object.
class AppUpdates : public QObject {
    Q_OBJECT
public:
    struct Collaborators {
        ReleaseObservation& releaseService;
        const AuthStateSource& authService;
        SettingsStore& settings;
        AppModelDialogs& dialogs;
        AppLog& log;
    };

    // `previewAuthConfigurationIssue`: a preview instance that plays a configuration problem
    // never observes releases.
    AppUpdates(Collaborators collaborators, FramboltAppVersion currentVersion,
               bool previewAuthConfigurationIssue, QObject* parent = nullptr);

    const FramboltAppVersion& currentAppVersion() const { return m_currentAppVersion; }
    const std::optional<FramboltAppRelease>& latestPublishedRelease() const
    {
        return m_latestRelease;
    }
    void setLatestPublishedRelease(std::optional<FramboltAppRelease> release);
    const std::vector<FramboltAppRelease>& recentAppReleases() const { return m_recentAppReleases; }
    // A delivered release list, newest first.
    void applyObservedAppReleases(std::vector<FramboltAppRelease> releases);
    const std::optional<QString>& skippedUpdateIdentifier() const
    {
        return m_skippedUpdateIdentifier;
    }
    // Reads the release the user chose to skip from the settings.
    void loadSkippedUpdateIdentifier();

    // Starts the release observation unless the cloud configuration has a problem (the
    // account's `authStatus` included); stops it otherwise.
    void refreshAppUpdateObservation(const FramboltAuthStatus& authStatus);
    // Stops the observation and forgets the releases.
    void stopReleaseObservation();

    // The latest release when it is newer than the running version.
    std::optional<FramboltAppRelease> availableUpdateRelease() const;
    // The available release unless the user skipped it.
    std::optional<FramboltAppRelease> visibleOverlayUpdateRelease() const;
    // Remembers the offered release as skipped (stored under
    // "frambolt.updates.skippedReleaseID") and logs "Skipped update banner for v<version>
    // (<build>)"; nothing when no release is offered.
    void skipVisibleUpdateRelease();
    // Asks before an update replaces the application; true only for "Install Update".
    bool confirmInstallUpdate(const FramboltAppRelease& release);

signals:
    void updatesChanged();

private:
    Collaborators m_collaborators;
    bool m_previewAuthConfigurationIssue = false;
    FramboltAppVersion m_currentAppVersion;
    std::optional<FramboltAppRelease> m_latestRelease;
    std::vector<FramboltAppRelease> m_recentAppReleases;
    std::optional<QString> m_skippedUpdateIdentifier;
};

// "Install Frambolt v<version> (<build>)?"
QString installUpdateConfirmationTitle(const FramboltAppRelease& release);
// An update here replaces the installed application folder.
inline const QString installUpdateConfirmationMessage = QStringLiteral(
    "Frambolt will quit, replace its installed files, and relaunch. Make sure any work in open "
    "editors is saved first.");

// Whether a failure means the cloud database or storage refused access: the database's
// permission-denied status (code 7), or a description that speaks of permissions
// ("insufficient permissions", "not authorized", "permission", in any case).
bool isFirebasePermissionError(const DocumentError& error);
bool isFirebasePermissionError(const QString& description);

// A failure of publishing a release, as the update commands receive it.
struct ReleasePublishFailure {
    // The update service's own errors carry a sentence written for the user.
    bool isUpdateServiceError = false;
    // The database's status code, when the database refused the request.
    std::optional<int> documentStatusCode;
    QString description;
};
// The status line the updates window shows for a failed publish.
QString publishReleaseStatusMessage(const ReleasePublishFailure& failure);

} // namespace frambolt
