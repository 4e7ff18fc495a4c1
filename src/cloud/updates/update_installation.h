#pragma once

// Replacing an installation folder with a verified, unpacked update in one step, and putting
// the old one back when the new one does not start. Blocking disk and process work: the
// application calls the staging part off the GUI thread; the swap itself runs in the update
// helper process after the application has quit.

#include <QString>

#include <chrono>
#include <expected>
#include <optional>

namespace frambolt {

// Whether the package manager installed the Frambolt in `installation` (the folder above its
// bin/): dpkg's list of the frambolt package's files in `dpkgInfoFolder` names its program.
// Such an installation is updated by installing the release's package, never in place.
bool isPackageManagedInstallation(
    const QString& installation,
    const QString& dpkgInfoFolder = QStringLiteral("/var/lib/dpkg/info"));

// Whether an update may replace `target`: not "/", not the home folder, not an installation of
// the package manager's, and it holds VERSION.
bool isInstallTargetAllowed(const QString& target, const QString& homeFolder);

// A new private (0700) folder beside `target` ("<parent>/.<name>.update-XXXXXX"), so that the
// finished tree can be swapped in with one rename on the same file system.
std::expected<QString, QString> createStagingFolder(const QString& target);

// Exchanges two folders atomically (renameat2 with RENAME_EXCHANGE): both paths stay valid at
// every moment, each holding one of the two trees.
std::expected<void, QString> exchangeFolders(const QString& first, const QString& second);

// "<target>.previous": where the replaced installation waits until the new one has started.
QString previousInstallationPath(const QString& target);

// The record a failed installation leaves for the next start of the restored version.
struct FailedInstallRecord {
    QString version;
    qint64 buildNumber = 0;

    // "Frambolt couldn't install v<version> (<build>); the previous version was restored."
    QString message() const;
};

// What the update helper does once the application has quit. The program at
// "<folder>/bin/frambolt" is started with FRAMBOLT_UPDATE_HEALTH_MARK naming a file it
// creates once it is up.
struct HelperPlan {
    QString target;        // the installation to replace
    QString newTree;       // the unpacked, verified tree beside it
    QString healthMark;    // the file the new build writes once it runs
    QString failureRecord; // where a failure is left for the next start
    FailedInstallRecord release;
    std::chrono::milliseconds healthTimeout = std::chrono::seconds(60);
};

enum class HelperOutcome { installed, rolledBack, refused };

// Swaps `newTree` in, keeping the old tree as "<target>.previous", starts the new build and
// waits for its health mark. With the mark, the previous tree and the staging folder are
// removed. Without it, the old tree is swapped back, the failed tree removed, the failure
// recorded and the old build started. `homeFolder` bounds what may be replaced.
HelperOutcome runUpdateHelper(const HelperPlan& plan, const QString& homeFolder);

// Waits until process `pid` has ended (at once when there is no such process).
void waitForProcessExit(qint64 pid, std::chrono::milliseconds timeout);

// Called by a started build once its event loop runs: creates the file named by
// FRAMBOLT_UPDATE_HEALTH_MARK, when set, and clears the variable so children do not inherit it.
void markRunningBuildHealthy();

// Reads and removes a failure record; none when there is none.
std::optional<FailedInstallRecord> takeFailedInstallRecord(const QString& path);

} // namespace frambolt
