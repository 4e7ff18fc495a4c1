#pragma once

// The start-up clean-up of what interrupted work left behind: temporary export files
// ("frambolt-export-*" in the temporary folder) and cut-off optimisation copies
// (".frambolt-opt-*" beside their originals in the media library and the captures folder).
// A file some running process still claims (see FileClaim) stays; so does everything else,
// the long-export segment folders above all (a later export resumes them).
//
// Thread contract: removeLeftoverWorkFiles and leftoverCleanupLogLines run on any thread (the
// first touches the disk, so never the GUI thread); startLeftoverWorkFileCleanup on the main
// thread.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace frambolt {

struct LeftoverWorkFile {
    QString path;
    qint64 bytes = 0;

    bool operator==(const LeftoverWorkFile&) const = default;
};

struct LeftoverCleanupReport {
    std::vector<LeftoverWorkFile> removed; // in the order the folders were visited
    QStringList failures;                  // "<path>: <why>" for files that could not go

    qint64 removedBytes() const;
};

// Removes the unclaimed "frambolt-export-*" files at the top of `temporaryFolder` and the
// unclaimed ".frambolt-opt-*" files at the top of each of `libraryFolders`. Regular files of
// this user only; links, folders and other users' files stay.
LeftoverCleanupReport removeLeftoverWorkFiles(const QString& temporaryFolder,
                                              const QStringList& libraryFolders);

// The folders the optimisation copies may lie in: the media library's root and kind folders
// and the captures folder (the ones that cannot be made are left out).
QStringList optimisationCopyFolders();

// One line per removed file ("Removed left-over work file <path> (880.0 kB)"), one per failure,
// then a summary when anything was removed; nothing when there was nothing to do.
QStringList leftoverCleanupLogLines(const LeftoverCleanupReport& report);

// Runs the clean-up of QDir::tempPath() and optimisationCopyFolders() on the thread pool and
// hands each log line to `log` on the main thread, unless `context` is gone by then.
void startLeftoverWorkFileCleanup(QObject* context, std::function<void(const QString&)> log);

} // namespace frambolt
