/*
 * Moves project files out of a library folder into the projects folder and reports the result of
 * each attempt. The public function lists the folder once, filters by name and then by decoding,
 * and hands what is left to a helper that tries numbered names until one is free. Nothing is kept
 * between calls, and a failed move is recorded without stopping the ones after it.
 */
#include "project/library/stranded_library_projects.h"

#include "project/frambolt_media_folder.h"
#include "project/zel_project_service.h"
#include "core/atomic_file.h"
#include "core/rename_without_replacing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace frambolt {

namespace {

bool decodesAsProject(const QString& path)
{
    // A file that cannot be read counts as no project, just like one that does not decode, so both
    // stay where they are.
    const auto bytes = readWholeFile(path);
    return bytes && ZelProjectService().decodeProject(*bytes).has_value();
}

QString candidateName(const QString& fileName, int attempt)
{
    // The first attempt keeps the name; later ones put the number before the extension, so attempt
    // 2 for Demo.zel gives Demo 2.zel.
    if (attempt == 1)
        return fileName;
    return QStringLiteral("%1 %2.%3")
        .arg(FramboltMediaFolders::deletingPathExtension(fileName))
        .arg(attempt)
        .arg(FramboltMediaFolders::pathExtension(fileName));
}

// Puts `from` into `folder` under the first free name; the path it now has, or why not.
std::expected<QString, QString> moveIntoFolder(const QString& from, const QString& folder)
{
    const QString fileName = QFileInfo(from).fileName();
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const QString to = QDir(folder).filePath(candidateName(fileName, attempt));
        const auto renamed = renameWithoutReplacing(from, to);
        if (renamed)
            return to;
        // Only a taken name leads to another attempt. EXDEV falls through to the copy below, and
        // any other error ends the search at once.
        if (renamed.error() == EEXIST)
            continue;
        if (renamed.error() != EXDEV)
            return std::unexpected(QString::fromLocal8Bit(std::strerror(renamed.error())));
        // Another file system: a copy, which never replaces a file either.
        if (nameIsTaken(to))
            continue;
        QFile source(from);
        if (!source.copy(to))
            return std::unexpected(source.errorString());
        QFile(to).setFileTime(QFileInfo(from).lastModified(), QFileDevice::FileModificationTime);
        // The whole copy is in place: the library's file goes, or the next start would copy
        // it again.
        if (QFileInfo(to).size() == QFileInfo(from).size())
            QFile::remove(from);
        return to;
    }
    return std::unexpected(QStringLiteral("no free name in %1").arg(folder));
}

} // namespace

StrandedLibraryProjects returnStrandedLibraryProjects(const QString& libraryJSONFolder,
                                                      const QString& projectsFolder)
{
    StrandedLibraryProjects outcome;
    // QDir::Time puts the newest first, so the latest edit gets first pick when two files compete
    // for a name. A folder that does not exist gives an empty list and so an empty outcome.
    const QFileInfoList entries =
        QDir(libraryJSONFolder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Time);
    for (const QFileInfo& entry : entries) {
        // The name is tested first because decoding reads the whole file.
        if (!FramboltMediaFolders::isProjectFileName(entry.fileName()) ||
            !decodesAsProject(entry.filePath()))
            continue;
        const auto moved = moveIntoFolder(entry.filePath(), projectsFolder);
        if (moved)
            outcome.returned.push_back({entry.filePath(), *moved});
        else
            outcome.failures.push_back(QStringLiteral("Could not move %1 into %2: %3")
                                           .arg(entry.fileName(), projectsFolder, moved.error()));
    }
    return outcome;
}

} // namespace frambolt
