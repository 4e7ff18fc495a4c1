// The process the save-survival tests kill or starve of disk space.
//
//   save_survival_child serve project|settings|versions <path>
//     Reads commands from standard input, one a line: "run <first generation> <count>" forks
//     a saver and prints "child <pid>"; the saver saves generations first, first + 1, …
//     (forever when count is 0) of one kind of file at <path> (for versions: the data folder
//     holding the version history), printing "saving <generation> <sha256 of the bytes>"
//     before each save and "saved <generation>" after it (settings print no hash: their
//     generation is in every value). When the saver has ended, killed or not, "ended" follows.
//     Forking spares each round the start of a new program, which takes far longer than a save.
//   save_survival_child full-disk <folder>
//     Mounts a small tmpfs on <folder> in a mount namespace of its own, runs an editor's save
//     chain into it until the disk is full, lets it try again on its own until space returns,
//     and prints what it saw
//     as "check <name> <0|1>" lines. Exits 77 when no tmpfs can be mounted here.

#include "save_survival_project.h"

#include "platform/settings_store.h"
#include "core/disk_space.h"
#include "editor/document/project_document_controller.h"
#include "editor/document/project_file_writer.h"
#include "project/project_version_store.h"
#include "project/zel_project_service.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdio>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace frambolt;

namespace {

void print(const QString& line)
{
    std::fputs(qUtf8Printable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

int saveProjects(const QString& path, qint64 first, qint64 count)
{
    for (qint64 generation = first; count == 0 || generation < first + count; ++generation) {
        const ZelProjectFile project = test::survivalProject(generation);
        print(QStringLiteral("saving %1 %2")
                  .arg(generation)
                  .arg(sha256(*ZelProjectService().encodedData(project))));
        if (!ProjectFileWriter::writeProject(project, QUrl::fromLocalFile(path), true))
            return 1;
        print(QStringLiteral("saved %1").arg(generation));
    }
    return 0;
}

int saveVersions(const QString& root, qint64 first, qint64 count)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(root));
    const ProjectVersionService versions;
    for (qint64 generation = first; count == 0 || generation < first + count; ++generation) {
        const ZelProjectFile project = test::survivalProject(generation);
        print(QStringLiteral("saving %1 %2")
                  .arg(generation)
                  .arg(sha256(*ZelProjectService().encodedData(project))));
        if (const auto saved = versions.saveVersion(project, test::survivalProjectTitle());
            !saved) {
            std::fputs(qUtf8Printable(saved.error().message + QLatin1Char('\n')), stderr);
            return 1;
        }
        print(QStringLiteral("saved %1").arg(generation));
    }
    return 0;
}

int saveSettings(const QString& path, qint64 first, qint64 count)
{
    SettingsStore store(path);
    for (qint64 generation = first; count == 0 || generation < first + count; ++generation) {
        print(QStringLiteral("saving %1").arg(generation));
        for (int key = 0; key < test::survivalSettingsKeyCount; ++key)
            store.setValue(QStringLiteral("key%1").arg(key), generation);
        store.sync();
        print(QStringLiteral("saved %1").arg(generation));
    }
    return 0;
}

// A mount namespace of our own with a tmpfs of `kilobytes` on `folder`; the process must
// still be single-threaded. Without root, a user namespace maps us to root in it.
bool mountSmallDisk(const QByteArray& folder, int kilobytes)
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (uid != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        const auto writeFile = [](const char* path, const QByteArray& text) {
            const int fd = ::open(path, O_WRONLY);
            const bool ok = fd >= 0 && ::write(fd, text.constData(), text.size()) == text.size();
            if (fd >= 0)
                ::close(fd);
            return ok;
        };
        writeFile("/proc/self/setgroups", "deny");
        if (!writeFile("/proc/self/uid_map", QByteArray::number(uid).prepend("0 ") + " 1") ||
            !writeFile("/proc/self/gid_map", QByteArray::number(gid).prepend("0 ") + " 1"))
            return false;
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
    return ::mount("tmpfs", folder.constData(), "tmpfs", 0, options.constData()) == 0;
}

// Fills the disk: the filler grows until a write fails.
void fillDisk(const QString& path)
{
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly))
        return;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
}

int fullDisk(const QString& folder)
{
    const auto check = [](const char* name, bool holds) {
        print(QStringLiteral("check %1 %2").arg(QLatin1String(name)).arg(holds ? 1 : 0));
    };
    int generation = 1;
    const ZelProjectFile first = test::survivalProject(generation);
    ProjectDocumentController controller(
        first.projectID, first.sourceURL, [&] { return test::survivalProject(generation); },
        [&]() -> std::expected<QUrl, QString> { return QUrl::fromLocalFile(folder); });
    controller.autosaveProject();
    controller.waitForPendingWrites();
    check("first-save-written", controller.saveStatus().saved && controller.projectFileURL());
    if (!controller.projectFileURL())
        return 1;
    const QString path = controller.projectFileURL()->toLocalFile();
    const QByteArray before = *readWholeFile(path);

    const QString filler = QDir(folder).filePath(QStringLiteral("filler"));
    fillDisk(filler);
    int failures = 0;
    QObject::connect(&controller, &ProjectDocumentController::saveFailed,
                     [&](const QString&) { ++failures; });
    generation = 2;
    controller.autosaveProject();
    controller.waitForPendingWrites();
    check("full-disk-save-not-saved", !controller.saveStatus().saved);
    check("full-disk-reason-given", !controller.saveStatus().reason.isEmpty());
    check("full-disk-announced-once", failures == 1);
    check("full-disk-old-file-intact", readWholeFile(path) == before);
    check("full-disk-reason-names-the-disk",
          controller.saveStatus().reason == diskFullMessage(folder));
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    check("full-disk-no-temporary-file-left",
          QSet<QString>(left.begin(), left.end()) ==
              QSet<QString>{QFileInfo(path).fileName(), QStringLiteral("filler")});
    print(QStringLiteral("reason %1").arg(controller.saveStatus().reason));

    // Tried again on its own while the disk stays full: still the old file, still not saved.
    check("full-disk-retry-scheduled", controller.saveRetries().isScheduled());
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    controller.waitForPendingWrites();
    check("full-disk-retry-still-not-saved", !controller.saveStatus().saved && failures == 1 &&
                                                 readWholeFile(path) == before &&
                                                 controller.saveRetries().isScheduled());

    // Space returns: the project is saved without another edit.
    generation = 3;
    QFile::remove(filler);
    waited.restart();
    while (!controller.saveStatus().saved && waited.elapsed() < 30'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    check("after-space-returns-saved", controller.saveStatus().saved);
    check("after-space-returns-no-retry", !controller.saveRetries().isScheduled());
    const auto after = readWholeFile(path);
    const auto written = after ? ZelProjectService().decodeProject(*after)
                               : std::unexpected(ZelProjectServiceError::invalidFile);
    check("after-space-returns-new-file",
          written &&
              written->editorState.annotations == test::survivalProject(3).editorState.annotations);
    return 0;
}

int save(const QString& mode, const QString& path, qint64 first, qint64 count)
{
    if (mode == QLatin1String("project"))
        return saveProjects(path, first, count);
    if (mode == QLatin1String("versions"))
        return saveVersions(path, first, count);
    if (mode == QLatin1String("settings"))
        return saveSettings(path, first, count);
    return 2;
}

// Single-threaded: each saver is a fork of this process.
int serve(const QString& mode, const QString& path)
{
    std::string line;
    while (std::getline(std::cin, line)) {
        qint64 first = 0;
        qint64 count = 0;
        if (std::sscanf(line.c_str(), "run %lld %lld", &first, &count) != 2)
            return 2;
        const pid_t saver = ::fork();
        if (saver < 0)
            return 1;
        if (saver == 0)
            ::_exit(save(mode, path, first, count));
        print(QStringLiteral("child %1").arg(saver));
        int status = 0;
        ::waitpid(saver, &status, 0);
        print(QStringLiteral("ended"));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "full-disk") {
        // Before Qt starts any thread: unshare needs a single-threaded process.
        if (!mountSmallDisk(argv[2], test::survivalDiskKilobytes))
            return 77;
        QCoreApplication app(argc, argv);
        return fullDisk(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    if (argc != 4 || std::string_view(argv[1]) != "serve")
        return 2;
    return serve(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
}
