#pragma once

// Installing the offered update from the running application: asks first, stages the
// verified release beside the installation (download and checks off the GUI thread, in
// UpdateInstaller), hands the swap to the update helper of the running installation (never
// one from the download) and quits so that the helper can replace it. A failure is the
// update area's status line; nothing is installed. A second request while one runs is
// ignored. An installation of the system's package manager is never replaced: the status line
// offers the release's package instead.
//
// Thread contract: main thread only. Every collaborator outlives this object.

#include "app/model/updates/app_updates.h"
#include "app/model/updates/update_check.h"
#include "cloud/updates/update_installation.h"
#include "cloud/updates/update_installer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace frambolt {

// What the updates window says of `release` where the package manager installed Frambolt: the
// release's package to install, where it was published with one.
QString packageUpdateMessage(const FramboltAppRelease& release);

// Where an update of the build in `applicationDir` (its bin/ folder) goes: the installation
// above bin/ when it holds VERSION and is writable, else "<home>/.local/opt/frambolt" (a
// system-owned install is never touched; the user gets a copy of their own).
QString updateInstallTarget(const QString& applicationDir, const QString& homeFolder);

// The menu entry of a user's own copy ("<home>/.local/share/applications/frambolt.desktop"),
// starting "<target>/bin/frambolt", with the package entry's icon and project file type, and
// the folder's file type index refreshed. False when it could not be written.
bool writeUserDesktopEntry(const QString& homeFolder, const QString& target);

// The arguments of frambolt-update-helper for one staged update.
QStringList updateHelperArguments(qint64 pid, const HelperPlan& plan);

class UpdateInstallFlow : public QObject {
    Q_OBJECT
public:
    using Stage = std::function<bool(const FramboltAppRelease&, const QString& target,
                                     std::function<void(UpdateInstaller::StageResult)>)>;
    struct Collaborators {
        AppUpdates& updates;
        UpdateCheck& check; // its status line reports the outcome
        // Downloads, checks and unpacks; false when a staging is already under way.
        Stage stage;
        // Starts a program detached from this process; false when it could not start.
        std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
        std::function<void()> quit;
    };
    struct Paths {
        QString applicationDir; // the running build's bin/ folder
        QString homeFolder;
        QString failureRecord; // where a rolled-back install leaves its record
        // Where dpkg keeps its packages' file lists: an installation they name is the package
        // manager's to update.
        QString dpkgInfoFolder = QStringLiteral("/var/lib/dpkg/info");
    };

    UpdateInstallFlow(Collaborators collaborators, Paths paths, QObject* parent = nullptr);

    bool isInstallingUpdate() const { return m_installing; }
    // Installs AppUpdates' available release after the user agrees.
    void installAvailableUpdateRelease();
    // The message of a record a failed install left for this start, the record removed;
    // none when the last install did not fail.
    std::optional<QString> takeFailedInstallMessage() const;

signals:
    void installingChanged();

private:
    void finishStaging(const FramboltAppRelease& release, const QString& target,
                       const UpdateInstaller::StageResult& staged);
    void setInstalling(bool installing);

    Collaborators m_collaborators;
    Paths m_paths;
    bool m_installing = false;
};

} // namespace frambolt
