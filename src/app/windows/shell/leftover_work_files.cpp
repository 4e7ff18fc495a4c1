/*
 * Deletes work files that earlier runs left in the temporary folder and the library folders, and
 * turns the result into log lines. Scanning, deleting and formatting run on a pool thread; only
 * the finished lines go back to the application's thread, where the log function is called. One
 * report gathers the removed files and the failures of all folders.
 */
#include "app/windows/shell/leftover_work_files.h"

#include "core/file_claim.h"
#include "project/file_system.h"
#include "project/frambolt_media_folder.h"
#include "core/thread_hand_off.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QThreadPool>

#include <unistd.h>

namespace frambolt {

namespace {

const QString kExportPattern = QStringLiteral("frambolt-export-*");
const QString kOptimisationPattern = QStringLiteral(".frambolt-opt-*");

void removeMatching(const QString& folder, const QString& pattern, LeftoverCleanupReport& report)
{
    // An empty path would make `QDir` stand for the working directory, and matching files there
    // would be deleted.
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    // The hidden flag is needed because the optimisation pattern starts with a dot; symbolic links
    // are left out.
    const QStringList names = dir.entryList(
        {pattern}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        // Another user's copy (a shared temporary folder) keeps its own files.
        if (QFileInfo(path).ownerId() != ::getuid())
            continue;
        QString why;
        // There are three results: a size means removed, even if it is 0; no size with a reason is
        // a failure; no size and no reason leaves the file unmentioned.
        if (const auto bytes = removeUnclaimedFile(path, &why))
            report.removed.push_back({path, *bytes});
        else if (!why.isEmpty())
            report.failures << path + QStringLiteral(": ") + why;
    }
}

QString sizeText(qint64 bytes)
{
    // Counts in steps of 1024 with one decimal, so 1536 bytes read "1.5 kB"; the C locale keeps
    // the text the same on each system.
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

qint64 LeftoverCleanupReport::removedBytes() const
{
    qint64 total = 0;
    for (const LeftoverWorkFile& file : removed)
        total += file.bytes;
    return total;
}

LeftoverCleanupReport removeLeftoverWorkFiles(const QString& temporaryFolder,
                                              const QStringList& libraryFolders)
{
    LeftoverCleanupReport report;
    removeMatching(temporaryFolder, kExportPattern, report);
    QStringList seen;
    for (const QString& folder : libraryFolders) {
        // Cleaning makes "/a/b/" and "/a/b" equal, so a folder listed twice is scanned once and a
        // failure in it is not reported twice.
        const QString clean = QDir::cleanPath(folder);
        if (seen.contains(clean))
            continue;
        seen << clean;
        removeMatching(clean, kOptimisationPattern, report);
    }
    return report;
}

QStringList optimisationCopyFolders()
{
    QStringList folders;
    // A folder that could not be determined is left out of the list without an error.
    const auto add = [&folders](const auto& url) {
        if (url)
            folders << url->toLocalFile();
    };
    add(FileSystem::framboltMediaDirectory());
    for (const FramboltMediaFolder kind : FramboltMediaFolders::allCases)
        add(FileSystem::framboltMediaDirectory(kind));
    add(FileSystem::framboltOutputDirectory());
    return folders;
}

QStringList leftoverCleanupLogLines(const LeftoverCleanupReport& report)
{
    QStringList lines;
    for (const LeftoverWorkFile& file : report.removed)
        lines << QStringLiteral("Removed left-over work file %1 (%2)")
                     .arg(QDir::toNativeSeparators(file.path), sizeText(file.bytes));
    for (const QString& failure : report.failures)
        lines << QStringLiteral("Could not remove left-over work file ") + failure;
    // The summary appears only when something was removed: files of 1024 and 512 bytes give two
    // lines and then a total of 2 files, 1.5 kB.
    if (!report.removed.empty())
        lines << QStringLiteral("Start-up clean-up removed %1 left-over work file(s), %2")
                     .arg(report.removed.size())
                     .arg(sizeText(report.removedBytes()));
    return lines;
}

void startLeftoverWorkFileCleanup(QObject* context, std::function<void(const QString&)> log)
{
    const QString temporary = QDir::tempPath();
    // The guard is only read on the main thread, where `context` lives.
    startOnPool(*QThreadPool::globalInstance(), [context = QPointer<QObject>(context),
                                                 log = std::move(log), temporary] {
        const QStringList lines =
            leftoverCleanupLogLines(removeLeftoverWorkFiles(temporary, optimisationCopyFolders()));
        if (lines.isEmpty())
            return;
        // All lines cross over in one call, so they reach the log in report order.
        invokeOnThreadOf(QCoreApplication::instance(), [context, log, lines] {
            if (!context || !log)
                return;
            for (const QString& line : lines)
                log(line);
        });
    });
}

} // namespace frambolt
