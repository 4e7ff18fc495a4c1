// The media-library half of FileSystem: relocating references and tidying the kind folders.

#include "project/file_system.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <stdio.h>

namespace frambolt {

namespace {

QString localPath(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

bool occupied(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Renames without ever replacing an existing file; the error is the system's sentence.
std::expected<void, QString> moveWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return std::unexpected(QString::fromLocal8Bit(std::strerror(errno)));
    // The file system cannot refuse to replace: check, then rename.
    if (occupied(to))
        return std::unexpected(QString::fromLocal8Bit(std::strerror(EEXIST)));
    std::error_code error;
    std::filesystem::rename(source.toStdString(), target.toStdString(), error);
    if (error)
        return std::unexpected(QString::fromStdString(error.message()));
    return {};
}

// The single entry that satisfies `fits`, or none when no entry or several entries do.
std::optional<QString> onlyMatch(const QStringList& names, const auto& fits)
{
    std::optional<QString> found;
    for (const QString& name : names) {
        if (!fits(name))
            continue;
        if (found)
            return std::nullopt;
        found = name;
    }
    return found;
}

} // namespace

QUrl FileSystem::resolveFramboltMediaURL(const QUrl& url)
{
    const QUrl reference = standardizedFileURL(url);
    const QString path = localPath(reference);
    if (occupied(path))
        return reference;
    const auto kind = FramboltMediaFolders::folder(reference);
    if (!kind)
        return reference;
    const auto kindFolder = framboltMediaDirectory(*kind);
    if (!kindFolder)
        return reference;
    const QString folderPath = localPath(*kindFolder);
    const QString fileName = QFileInfo(path).fileName();
    if (fileName.isEmpty())
        return reference;
    const QString sameName = QDir::cleanPath(folderPath + QLatin1Char('/') + fileName);
    if (occupied(sameName))
        return QUrl::fromLocalFile(sameName);

    // Looking further only makes sense for references into our own folders.
    const auto projects = framboltProjectsDirectory();
    if (!projects)
        return reference;
    if (!isInsideDirectory(reference, *projects) && !isInsideFramboltMediaDirectory(reference))
        return reference;

    const QDir folder(folderPath);
    if (!folder.exists())
        return reference;
    const QStringList names = folder.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    const auto resolved = [&](const QString& name) {
        return QUrl::fromLocalFile(QDir::cleanPath(folderPath + QLatin1Char('/') + name));
    };

    // Same name but for case (a volume that distinguishes case).
    if (const auto match = onlyMatch(names, [&](const QString& name) {
            return name.compare(fileName, Qt::CaseInsensitive) == 0;
        }))
        return resolved(*match);

    // A name the free-name rule made from it: stem-<n>.ext. Longer names that merely begin
    // with the stem (take.mov vs takeover.mov) are other files and never match.
    const QString stem = FramboltMediaFolders::deletingPathExtension(fileName).toLower();
    const QString extension = FramboltMediaFolders::pathExtension(fileName).toLower();
    const QRegularExpression freeName(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(stem) + QStringLiteral("-[0-9]+")));
    if (const auto match = onlyMatch(names, [&](const QString& name) {
            return FramboltMediaFolders::pathExtension(name).toLower() == extension &&
                   freeName.match(FramboltMediaFolders::deletingPathExtension(name).toLower())
                       .hasMatch();
        }))
        return resolved(*match);
    return reference;
}

std::expected<MediaLibraryBackfill, FileSystemError> FileSystem::backfillFramboltMediaLibrary()
{
    const auto library = framboltMediaDirectory();
    if (!library)
        return std::unexpected(library.error());
    const QString root = localPath(standardizedFileURL(*library));

    // The whole list is taken before anything moves, so moved files are not visited again.
    // Without QDir::Hidden the iterator neither lists hidden entries nor enters hidden folders.
    struct Candidate {
        QString path;
        FramboltMediaFolder kind;
    };
    std::vector<Candidate> files;
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir::cleanPath(it.next());
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() || !info.isFile())
            continue;
        if (const auto kind = FramboltMediaFolders::folder(QUrl::fromLocalFile(path)))
            files.push_back({path, *kind});
    }

    MediaLibraryBackfill result;
    for (const Candidate& file : files) {
        const auto kindFolder = framboltMediaDirectory(file.kind);
        if (!kindFolder) {
            result.failures.push_back(kindFolder.error());
            continue;
        }
        const QString folderPath = localPath(standardizedFileURL(*kindFolder));
        const QFileInfo info(file.path);
        if (QDir::cleanPath(info.absolutePath()) == folderPath)
            continue;
        const QUrl destination = uniqueFileURL(info.fileName(), QUrl::fromLocalFile(folderPath));
        if (auto moved = moveWithoutReplacing(file.path, localPath(destination)); !moved) {
            result.failures.push_back(
                FileSystemError{FileSystemError::Code::moveFailed, file.path, moved.error()});
            continue;
        }
        result.moved.emplace(file.path, destination);
    }
    return result;
}

std::vector<QString> MediaLibraryBackfill::relocatedPaths(const std::vector<QString>& paths) const
{
    std::vector<QString> out;
    out.reserve(paths.size());
    for (const QString& path : paths) {
        const auto found = moved.find(path);
        out.push_back(found == moved.end()
                          ? path
                          : FileSystem::standardizedFileURL(found->second).toLocalFile());
    }
    return out;
}

} // namespace frambolt
