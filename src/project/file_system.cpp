/*
 * Builds the application's folder tree on demand and holds the path rules used for comparing and
 * naming files. Each folder getter asks for its parent first, so one call creates the whole chain,
 * and a failure anywhere in it comes back as the result. The containment and equality tests reduce
 * both sides to the standardized form before comparing strings. The free-name search combines the
 * numbering rule with a test of what is on disk. No state is kept between calls.
 */
#include "project/file_system.h"

#include "core/rename_without_replacing.h"
#include "project/local_file_path.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

namespace frambolt {

namespace {

// Creates `path` with its parents; an existing folder is success.
std::expected<QUrl, FileSystemError> createFolder(const QString& path)
{
    std::error_code error;
    const std::filesystem::path native(path.toStdString());
    // The return value is ignored because it is false for a folder that already exists; the
    // directory test below decides. The error_code overloads report failures without throwing.
    std::filesystem::create_directories(native, error);
    if (!error && std::filesystem::is_directory(native, error))
        return QUrl::fromLocalFile(path);
    // Reached without an error code when the path is still not a folder; an unset code would make
    // the message read like a success.
    if (!error)
        error = std::make_error_code(std::errc::not_a_directory);
    return std::unexpected(FileSystemError{FileSystemError::Code::createFolderFailed, path,
                                           QString::fromStdString(error.message())});
}

std::expected<QUrl, FileSystemError> childFolder(const std::expected<QUrl, FileSystemError>& parent,
                                                 const QString& name)
{
    // The parent's error is passed on untouched, so it names the folder that really failed: if
    // Frambolt cannot be created, a request for Media reports the path of Frambolt.
    if (!parent)
        return parent;
    return createFolder(localFilePath(*parent) + QLatin1Char('/') + name);
}

} // namespace

QString FileSystemError::description() const
{
    QString sentence;
    switch (code) {
    case Code::createFolderFailed:
        sentence = QStringLiteral("Could not create the folder %1.").arg(path);
        break;
    case Code::moveFailed:
        sentence = QStringLiteral("Could not move %1 into the media library.").arg(path);
        break;
    case Code::copyFailed:
        sentence = QStringLiteral("Could not copy %1 into the media library.").arg(path);
        break;
    }
    if (!reason.isEmpty())
        sentence += QLatin1Char(' ') + reason;
    return sentence;
}

std::expected<QUrl, FileSystemError> FileSystem::framboltApplicationSupportDirectory()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty location would otherwise give "/Frambolt" at the file-system root.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return createFolder(base + QStringLiteral("/Frambolt"));
}

std::expected<QUrl, FileSystemError> FileSystem::framboltOutputDirectory()
{
    return childFolder(framboltApplicationSupportDirectory(), QStringLiteral("Captures"));
}

std::expected<QUrl, FileSystemError> FileSystem::framboltProjectsDirectory()
{
    return childFolder(framboltApplicationSupportDirectory(), QStringLiteral("Projects"));
}

std::expected<QUrl, FileSystemError> FileSystem::framboltProjectVersionsRootDirectory()
{
    return childFolder(framboltProjectsDirectory(), QStringLiteral("Versions"));
}

std::expected<QUrl, FileSystemError> FileSystem::framboltMediaRootDirectory()
{
    return childFolder(framboltProjectsDirectory(), QStringLiteral("Media"));
}

std::expected<QUrl, FileSystemError> FileSystem::framboltMediaDirectory()
{
    auto root = framboltMediaRootDirectory();
    if (!root)
        return root;
    // One kind folder that cannot be created fails the whole call, though those made before it
    // stay on disk.
    for (FramboltMediaFolder kind : FramboltMediaFolders::allCases) {
        auto folder = framboltMediaDirectory(kind);
        if (!folder)
            return std::unexpected(folder.error());
    }
    return root;
}

std::expected<QUrl, FileSystemError> FileSystem::framboltMediaDirectory(FramboltMediaFolder kind)
{
    return childFolder(framboltMediaRootDirectory(), FramboltMediaFolders::folderName(kind));
}

bool FileSystem::isInsideFramboltMediaDirectory(const QUrl& url)
{
    const auto root = framboltMediaRootDirectory();
    // Asking the question creates the library root if needed. A failed root ends the test before
    // it is dereferenced.
    return root && isInsideDirectory(url, *root);
}

bool FileSystem::isInsideFramboltOutputDirectory(const QUrl& url)
{
    const auto root = framboltOutputDirectory();
    return root && isInsideDirectory(url, *root);
}

QUrl FileSystem::userDesktopDirectory()
{
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty())
        desktop = QDir::homePath() + QStringLiteral("/Desktop");
    return standardizedFileURL(QUrl::fromLocalFile(desktop));
}

std::vector<QUrl> FileSystem::recentCaptureSearchDirectories()
{
    std::vector<QUrl> out;
    // All three getters run before the loop starts, so every folder is attempted even if an
    // earlier one fails.
    for (const auto& folder :
         {framboltMediaDirectory(FramboltMediaFolder::videos),
          framboltMediaDirectory(FramboltMediaFolder::images), framboltOutputDirectory()}) {
        if (folder)
            out.push_back(standardizedFileURL(*folder));
    }
    return out;
}

QString FileSystem::numberedFileName(const QString& fileName, qint64 attempt)
{
    if (attempt <= 1)
        return fileName;
    // The number goes before the last extension only. A leading dot starts no extension, so
    // attempt 2 for ".profile" gives ".profile-2".
    const QString extension = FramboltMediaFolders::pathExtension(fileName);
    QString name = FramboltMediaFolders::deletingPathExtension(fileName) + QLatin1Char('-') +
                   QString::number(attempt);
    if (!extension.isEmpty())
        name += QLatin1Char('.') + extension;
    return name;
}

QUrl FileSystem::uniqueFileURL(const QString& fileName, const QUrl& directory)
{
    const QString folder = localFilePath(directory);
    // Every n gives a different name, so the search ends at the first gap: with take.mov and
    // take-2.mov present, n = 3 returns take-3.mov. Nothing is created or reserved, so the name is
    // known to be free only at the moment of the test, and a caller should write with an operation
    // that refuses to overwrite.
    for (qint64 n = 1;; ++n) {
        const QString path =
            QDir::cleanPath(folder + QLatin1Char('/') + numberedFileName(fileName, n));
        if (!nameIsTaken(path))
            return QUrl::fromLocalFile(path);
    }
}

bool FileSystem::isInsideDirectory(const QUrl& url, const QUrl& root)
{
    const QString path = localFilePath(standardizedFileURL(url));
    QString rootPath = localFilePath(standardizedFileURL(root));
    if (path == rootPath)
        return true;
    // The closing slash makes the prefix end at a component boundary. A root of "/" already has
    // it, and a second one would match no path.
    if (!rootPath.endsWith(QLatin1Char('/')))
        rootPath += QLatin1Char('/');
    return path.startsWith(rootPath);
}

QUrl FileSystem::standardizedFileURL(const QUrl& url)
{
    if (!url.isLocalFile())
        return url;
    return QUrl::fromLocalFile(standardizedFilePath(url.toLocalFile()));
}

QString FileSystem::standardizedFilePath(const QString& path)
{
    if (path.isEmpty())
        return path;
    // Works on the text alone: with the working folder /home/u, "clips/../a.mov" becomes
    // /home/u/a.mov whether or not clips exists or is a link.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool sameStandardizedFile(const QUrl& a, const QUrl& b)
{
    return FileSystem::standardizedFileURL(a) == FileSystem::standardizedFileURL(b);
}

bool fileExistsAtURL(const QUrl& url)
{
    // A folder counts as existing too, while a symbolic link counts only if its target exists.
    return url.isLocalFile() && QFileInfo::exists(url.toLocalFile());
}

} // namespace frambolt
