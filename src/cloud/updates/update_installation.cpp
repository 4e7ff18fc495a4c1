/*
 * Puts a staged build in the place of an installed one by renaming folders, then keeps or undoes
 * the swap depending on whether the new build signals that it runs. runUpdateHelper drives this:
 * it checks the paths, exchanges the trees, parks the old one, starts the new build and polls for
 * a mark file. The helper hands the file's path to the build in an environment variable, and
 * markRunningBuildHealthy, called in that build, creates the file. A rollback leaves a small JSON
 * record, which takeFailedInstallRecord reads once. createStagingFolder belongs to the earlier
 * staging step.
 */
#include "cloud/updates/update_installation.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace frambolt {

bool isPackageManagedInstallation(const QString& installation, const QString& dpkgInfoFolder)
{
    // The folder may be reached through a symbolic link while dpkg lists the real path, so both
    // spellings are compared. If /opt/app links to /usr/lib/app, the second entry is
    // /usr/lib/app/bin/frambolt. A folder that does not exist has no canonical path and adds no
    // second entry.
    QStringList programs{QDir::cleanPath(installation) + QStringLiteral("/bin/frambolt")};
    if (const QString canonical = QFileInfo(installation).canonicalFilePath(); !canonical.isEmpty())
        programs.append(canonical + QStringLiteral("/bin/frambolt"));
    const QDir info(dpkgInfoFolder);
    // dpkg puts the architecture into the list's name for some packages, so either name may exist;
    // one that cannot be opened is skipped.
    for (const QString& list :
         {QStringLiteral("frambolt.list"), QStringLiteral("frambolt:amd64.list")}) {
        QFile file(info.filePath(list));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            // Trimming drops the newline that readLine keeps. The whole line must match, so a
            // listed /usr/bin/frambolt-tool does not count as /usr/bin/frambolt.
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (programs.contains(line))
                return true;
        }
    }
    return false;
}

bool isInstallTargetAllowed(const QString& target, const QString& homeFolder)
{
    // Resolving links and ".." first means that a link to "/" or to the home folder is refused
    // like the folder itself. A target that does not exist resolves to an empty path and is
    // refused too.
    const QString canonical = QFileInfo(target).canonicalFilePath();
    if (canonical.isEmpty() || canonical == QLatin1String("/"))
        return false;
    if (canonical == QFileInfo(homeFolder).canonicalFilePath())
        return false;
    if (isPackageManagedInstallation(canonical))
        return false;
    return QFileInfo(QDir(canonical).filePath(QStringLiteral("VERSION"))).isFile();
}

std::expected<QString, QString> createStagingFolder(const QString& target)
{
    const QFileInfo info(target);
    // For /opt/frambolt the pattern is /opt/.frambolt.update-XXXXXX. It has to be a writable
    // buffer, because mkdtemp replaces the six X in place and the result is read back from it.
    QByteArray pattern = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") +
                                           info.fileName() + QStringLiteral(".update-XXXXXX"));
    // mkdtemp makes the folder with mode 0700.
    if (!::mkdtemp(pattern.data()))
        return std::unexpected(QString::fromLocal8Bit(std::strerror(errno)));
    return QFile::decodeName(pattern);
}

std::expected<void, QString> exchangeFolders(const QString& first, const QString& second)
{
    const QByteArray a = QFile::encodeName(first), b = QFile::encodeName(second);
    // Both paths must exist and lie on one file system. When the call fails, neither folder has
    // moved, so callers need not undo anything.
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) != 0)
        return std::unexpected(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

QString previousInstallationPath(const QString& target)
{
    // Cleaning drops a trailing slash: "/opt/frambolt/" gives "/opt/frambolt.previous", not a name
    // inside the folder.
    return QDir::cleanPath(target) + QStringLiteral(".previous");
}

QString FailedInstallRecord::message() const
{
    return QStringLiteral("Frambolt couldn't install v%1 (%2); the previous version was restored.")
        .arg(version)
        .arg(buildNumber);
}

void waitForProcessExit(qint64 pid, std::chrono::milliseconds timeout)
{
    if (pid <= 0)
        return;
    const int descriptor = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (descriptor < 0)
        return; // no such process: it has ended
    // A pidfd becomes readable when its process ends, so poll can sleep until then, even for a
    // process that is not a child of this one, which waitpid cannot do. An exit and a time-out
    // look the same to the caller.
    pollfd readable{descriptor, POLLIN, 0};
    ::poll(&readable, 1, int(timeout.count()));
    ::close(descriptor);
}

namespace {

void removeTree(const QString& path)
{
    // QDir takes an empty path for the current folder, so an empty path must not reach
    // removeRecursively.
    if (!path.isEmpty() && QFileInfo::exists(path))
        QDir(path).removeRecursively();
}

// Starts "<folder>/bin/frambolt" detached; its process ID, or 0 when it did not start.
qint64 startBuild(const QString& folder, const QString& healthMark)
{
    QProcess process;
    process.setProgram(QDir(folder).filePath(QStringLiteral("bin/frambolt")));
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An empty mark, as passed in the rollback, also removes a variable inherited from the
    // helper's own environment, so the restored build is not asked for a mark that nobody waits
    // for.
    if (healthMark.isEmpty())
        environment.remove(QStringLiteral("FRAMBOLT_UPDATE_HEALTH_MARK"));
    else
        environment.insert(QStringLiteral("FRAMBOLT_UPDATE_HEALTH_MARK"), healthMark);
    process.setProcessEnvironment(environment);
    qint64 pid = 0;
    return process.startDetached(&pid) ? pid : 0;
}

// Waits for the build's health mark; gives up early when the build has already ended
// without writing it.
bool waitForHealthMark(const QString& path, qint64 pid, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!QFileInfo::exists(path)) {
        // Signal 0 delivers nothing and only tests whether the process exists. Another error, such
        // as EPERM, still means that it exists.
        const bool ended = ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
        // Looked up once more, since the build may have written the mark and ended between the
        // loop's check and this one.
        if (ended)
            return QFileInfo::exists(path);
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

void writeFailureRecord(const QString& path, const FailedInstallRecord& record)
{
    // takeFailedInstallRecord accepts exactly these keys with a string and an integer, so a change
    // here has to be made there as well.
    const nlohmann::json json{{"version", record.version.toStdString()},
                              {"buildNumber", record.buildNumber}};
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QByteArray::fromStdString(json.dump()));
}

} // namespace

HelperOutcome runUpdateHelper(const HelperPlan& plan, const QString& homeFolder)
{
    // The staging folder is the new tree's parent and must itself sit beside the target:
    // /opt/.frambolt.update-Ab12Cd/app fits the target /opt/frambolt. A tree lying directly beside
    // the target is refused, because its parent, removed as staging later, would be the folder
    // that holds the installation.
    const QString staging = QFileInfo(plan.newTree).absolutePath();
    if (!isInstallTargetAllowed(plan.target, homeFolder) || !QFileInfo(plan.newTree).isDir() ||
        QFileInfo(staging).absolutePath() != QFileInfo(plan.target).absolutePath())
        return HelperOutcome::refused;
    const QString previous = previousInstallationPath(plan.target);
    // A tree left here by an earlier run would make the rename below fail.
    removeTree(previous);
    // waitForHealthMark only tests that the file exists, so a stale mark would pass for a healthy
    // start.
    QFile::remove(plan.healthMark);
    if (!exchangeFolders(plan.newTree, plan.target))
        return HelperOutcome::refused;
    // The old tree now sits where the new one was unpacked.
    if (!QDir().rename(plan.newTree, previous)) {
        // Exchanging the same two paths again undoes the first exchange, so the target gets its
        // old tree back.
        exchangeFolders(plan.newTree, plan.target);
        return HelperOutcome::refused;
    }
    const qint64 started = startBuild(plan.target, plan.healthMark);
    if (started > 0 && waitForHealthMark(plan.healthMark, started, plan.healthTimeout)) {
        QFile::remove(plan.healthMark);
        removeTree(previous);
        removeTree(staging);
        return HelperOutcome::installed;
    }
    // The new build did not come up: it is stopped if it still runs, and the old one goes
    // back in the same single step.
    if (started > 0)
        ::kill(pid_t(started), SIGKILL);
    exchangeFolders(previous, plan.target);
    removeTree(previous);
    removeTree(staging);
    // Written before the old build is started, because that build may look for the record at once.
    writeFailureRecord(plan.failureRecord, plan.release);
    startBuild(plan.target, {});
    return HelperOutcome::rolledBack;
}

void markRunningBuildHealthy()
{
    const QByteArray mark = qgetenv("FRAMBOLT_UPDATE_HEALTH_MARK");
    if (mark.isEmpty())
        return;
    QFile file(QFile::decodeName(mark));
    // Opening for writing creates the file. It stays empty, as the helper looks at its existence
    // and not at its content.
    if (file.open(QIODevice::WriteOnly))
        file.close();
    qunsetenv("FRAMBOLT_UPDATE_HEALTH_MARK");
}

std::optional<FailedInstallRecord> takeFailedInstallRecord(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(4096);
    file.close();
    // Removed before it is parsed, so a damaged record is dropped as well and does not come up at
    // each start.
    QFile::remove(path);
    // The last argument turns exceptions off: malformed text gives a discarded value, which the
    // is_object test rejects.
    const auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!json.is_object() || !json.contains("version") || !json["version"].is_string() ||
        !json.contains("buildNumber") || !json["buildNumber"].is_number_integer())
        return std::nullopt;
    return FailedInstallRecord{QString::fromStdString(json["version"].get<std::string>()),
                               json["buildNumber"].get<qint64>()};
}

} // namespace frambolt
