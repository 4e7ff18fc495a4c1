/*
 * Takes an offered release from the user's consent to the hand-over to the helper program, one
 * request at a time. installAvailableUpdateRelease picks the target folder, raises the installing
 * flag and passes finishStaging to the stage collaborator as its callback. finishStaging turns the
 * staged tree into a HelperPlan, starts the helper with the arguments made from it and then quits.
 * A failed staging or helper start puts an error on the status line and lowers the flag, so the
 * user can try again. The free functions take their folders as arguments and hold no state of the
 * flow.
 */
#include "app/flows/updates/update_install_flow.h"

#include "core/main_thread_check.h"
#include "core/process_runner.h"
#include "platform/desktop_entry_exec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace frambolt {

namespace {

const QString kHelperName = QStringLiteral("frambolt-update-helper");

// Refreshes the folder's index of which entry opens which file type (mimeinfo.cache). Desktops
// read a type's applications from these indexes, folder by folder: an entry that hides one of
// the same name elsewhere is found only through its own folder's index.
void refreshDesktopDatabase(const QString& folder)
{
    // Searches PATH and gives an empty string when the tool is not installed.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (tool.isEmpty())
        return; // a desktop without it indexes the entries itself
    ProcessRequest request;
    request.program = tool;
    request.arguments = {QStringLiteral("-q"), folder};
    request.environment = ProcessRunner::minimalEnvironment();
    // Bounds the wait: a tool that hangs holds up the update for about ten seconds at most.
    request.timeout = std::chrono::seconds(10);
    // The result is dropped on purpose: the entry is already on disk, and a stale index does not
    // make writing it a failure.
    ProcessRunner::run(request);
}

} // namespace

QString packageUpdateMessage(const FramboltAppRelease& release)
{
    QString message =
        QStringLiteral("Frambolt %1 is out. This copy was installed from its Debian package, so "
                       "your package manager updates it: ")
            .arg(releaseLabel(release));
    // Both the presence and the validity of the address are checked, as the sentence is useless
    // without a link. The file name falls back to the last part of the address. The two-argument
    // arg() fills both markers in one pass, so a percent escape inside the address is not taken
    // for a marker.
    if (release.diskImageDownloadURL && release.diskImageDownloadURL->isValid())
        return message + QStringLiteral("download the new package from %1 and install it with "
                                        "\"sudo apt install ./%2\".")
                             .arg(release.diskImageDownloadURL->toString(),
                                  release.diskImageFileName.value_or(
                                      release.diskImageDownloadURL->fileName()));
    return message + QStringLiteral("install the new release's package with apt.");
}

// The path is worked out from its text alone: "/opt/frambolt/bin" gives "/opt/frambolt". The
// parent folder has to be writable as well, because files of the update lie beside the
// installation, such as the health mark that finishStaging removes there. If one of the conditions
// does not hold, the result is the user's own folder, which may not exist yet.
QString updateInstallTarget(const QString& applicationDir, const QString& homeFolder)
{
    const QString installation = QDir::cleanPath(applicationDir + QStringLiteral("/.."));
    const QFileInfo folder(installation);
    if (QFileInfo::exists(installation + QStringLiteral("/VERSION")) && folder.isWritable() &&
        QFileInfo(QFileInfo(installation).absolutePath()).isWritable() &&
        isInstallTargetAllowed(installation, homeFolder))
        return installation;
    return QDir::cleanPath(homeFolder + QStringLiteral("/.local/opt/frambolt"));
}

bool writeUserDesktopEntry(const QString& homeFolder, const QString& target)
{
    const QString folder = QDir(homeFolder).filePath(QStringLiteral(".local/share/applications"));
    if (!QDir().mkpath(folder))
        return false;
    // Truncating replaces an entry from an earlier update, so its Exec line follows the current
    // target.
    QFile entry(QDir(folder).filePath(QStringLiteral("frambolt.desktop")));
    if (!entry.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The program's path goes through desktopEntryExecProgram because Exec has quoting rules of
    // its own. In the text below, arg() fills only %1; %F is no marker to Qt and stays for the
    // desktop, which puts the opened files there.
    const QString program = QDir(target).filePath(QStringLiteral("bin/frambolt"));
    // The entry takes the package entry's place in the menu (it has the same name), so it
    // carries what that one declares (packaging/linux/frambolt.desktop.in): its icon, and the
    // project file type, without which project files would no longer open in Frambolt.
    const QByteArray text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Frambolt\n"
                                           "Comment=Record the screen and edit the recording\n"
                                           "Exec=%1 %F\nIcon=frambolt\nTerminal=false\n"
                                           "Categories=AudioVideo;Video;Recorder;\n"
                                           "MimeType=application/x-frambolt-project;\n")
                                .arg(desktopEntryExecProgram(program))
                                .toUtf8();
    // write() may only fill QFile's buffer, so a full disk can show up as late as the flush. Both
    // are checked before the entry counts as written.
    if (entry.write(text) != text.size() || !entry.flush())
        return false;
    // Closed before the index is rebuilt, so the tool reads the finished entry.
    entry.close();
    refreshDesktopDatabase(folder);
    return true;
}

// Each flag and each value is an element of its own, so a path with spaces stays in one piece
// without quoting. Process 4242 gives "--pid", "4242". The flag names are a contract with the
// helper: change them on both sides together.
QStringList updateHelperArguments(qint64 pid, const HelperPlan& plan)
{
    return {QStringLiteral("--pid"),
            QString::number(pid),
            QStringLiteral("--target"),
            plan.target,
            QStringLiteral("--tree"),
            plan.newTree,
            QStringLiteral("--health-mark"),
            plan.healthMark,
            QStringLiteral("--failure-record"),
            plan.failureRecord,
            QStringLiteral("--version"),
            plan.release.version,
            QStringLiteral("--build"),
            QString::number(plan.release.buildNumber)};
}

UpdateInstallFlow::UpdateInstallFlow(Collaborators collaborators, Paths paths, QObject* parent)
    : QObject(parent), m_collaborators(std::move(collaborators)), m_paths(std::move(paths))
{
}

// Signals only a real change, and only after the flag is stored, so a receiver that asks
// isInstallingUpdate() gets the new value.
void UpdateInstallFlow::setInstalling(bool installing)
{
    if (m_installing == installing)
        return;
    m_installing = installing;
    emit installingChanged();
}

void UpdateInstallFlow::installAvailableUpdateRelease()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_installing)
        return;
    // Held as a copy, so the release the user agrees to is the one that is staged and named in the
    // messages, even if the offer changes meanwhile.
    const std::optional<FramboltAppRelease> release =
        m_collaborators.updates.availableUpdateRelease();
    if (!release)
        return;
    const QString running = QDir::cleanPath(m_paths.applicationDir + QStringLiteral("/.."));
    // Comes before the question, so the user is not asked to agree to an install that will not
    // take place.
    if (isPackageManagedInstallation(running, m_paths.dpkgInfoFolder)) {
        m_collaborators.check.setStatus(packageUpdateMessage(*release), false);
        return;
    }
    if (!m_collaborators.updates.confirmInstallUpdate(*release))
        return;
    const QString target = updateInstallTarget(m_paths.applicationDir, m_paths.homeFolder);
    // A first install of a user's own copy needs the folder to swap with.
    if (!QFileInfo::exists(target + QStringLiteral("/VERSION"))) {
        QDir().mkpath(target);
        // VERSION is the file by which updateInstallTarget knows an installation, so the new
        // folder gets one with placeholder numbers.
        QFile version(target + QStringLiteral("/VERSION"));
        if (version.open(QIODevice::WriteOnly))
            version.write(QByteArrayLiteral("0 0\n"));
    }
    // Raised before staging starts, so a result that arrives during the call still finds the flag
    // set and lowers it last.
    setInstalling(true);
    m_collaborators.check.setStatus(
        QStringLiteral("Downloading Frambolt %1...").arg(releaseLabel(*release)), false);
    // The callback owns copies of the release and the target, since this function's locals are
    // gone by the time a download ends.
    const bool started = m_collaborators.stage(
        *release, target, [this, release = *release, target](UpdateInstaller::StageResult staged) {
            finishStaging(release, target, staged);
        });
    // A refused staging does not lead to finishStaging, so the flag is lowered here.
    if (!started)
        setInstalling(false);
}

// The end of a staging, good or bad. Up to the start of the helper the running installation stays
// as it is, so each failure can simply report and return.
void UpdateInstallFlow::finishStaging(const FramboltAppRelease& release, const QString& target,
                                      const UpdateInstaller::StageResult& staged)
{
    if (!staged) {
        m_collaborators.check.setStatus(staged.error().description(), true);
        setInstalling(false);
        return;
    }
    HelperPlan plan;
    plan.target = target;
    plan.newTree = *staged;
    // A sibling of the target, not a file inside it: "/opt/frambolt" gives "/opt/frambolt.health".
    // It therefore stays put when the folder itself is swapped.
    plan.healthMark = target + QStringLiteral(".health");
    plan.failureRecord = m_paths.failureRecord;
    plan.release = {release.version, release.buildNumber};
    // A mark left by an earlier update has to be gone before the helper starts, or it could pass
    // for a sign from the new build.
    QFile::remove(plan.healthMark);
    // The record's folder may not exist on a first run; mkpath does nothing when it does.
    QDir().mkpath(QFileInfo(plan.failureRecord).absolutePath());
    // A copy of the user's own is started from the menu through its own entry.
    const QString running = QDir::cleanPath(m_paths.applicationDir + QStringLiteral("/.."));
    // The result is not looked at: without a menu entry the update still goes ahead.
    if (QDir::cleanPath(target) != running)
        writeUserDesktopEntry(m_paths.homeFolder, target);
    const QString helper = QDir(m_paths.applicationDir).filePath(kHelperName);
    // The file is checked first, so startDetached is not called for a missing helper. The process
    // ID passed on is that of this application, which is about to quit.
    if (!QFileInfo(helper).isExecutable() ||
        !m_collaborators.startDetached(
            helper, updateHelperArguments(QCoreApplication::applicationPid(), plan))) {
        // No helper will take over the staged tree, so it is deleted here instead of being left on
        // disk.
        QDir(plan.newTree).removeRecursively();
        m_collaborators.check.setStatus(
            QStringLiteral("Frambolt could not start its update helper. Nothing was installed."),
            true);
        setInstalling(false);
        return;
    }
    m_collaborators.check.setStatus(
        QStringLiteral("Installing Frambolt %1. Frambolt restarts when it is done.")
            .arg(releaseLabel(release)),
        false);
    // The installing flag stays up on this path, so a further request is ignored until the process
    // ends. An empty quit function is allowed and leaves the application running.
    if (m_collaborators.quit)
        m_collaborators.quit();
}

// Const for the object only: the record on disk is taken away by the read, so a second call for
// the same failure gives none.
std::optional<QString> UpdateInstallFlow::takeFailedInstallMessage() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const std::optional<FailedInstallRecord> record =
        takeFailedInstallRecord(m_paths.failureRecord);
    return record ? std::optional(record->message()) : std::nullopt;
}

} // namespace frambolt
