// The media-library half of FileSystem: relocating references and tidying the kind folders.

#include "project/file_system.h"
#include "project/local_file_path.h"
#include "project/media_library_backfill.h"

#include "core/atomic_file.h"
#include "core/json.h"
#include "core/rename_without_replacing.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include <fcntl.h>
#include <stdio.h>

namespace frambolt {

namespace {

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
    if (nameIsTaken(to))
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

const QString kJournalName = QStringLiteral(".relocations.json");

// The library's journal of moves: planned moves not yet done, and every finished one.
struct RelocationJournal {
    std::vector<std::pair<QString, QString>> pending; // old path → planned new path
    std::map<QString, QString> done;                  // old path → new path
};

RelocationJournal readJournal(const QString& root)
{
    RelocationJournal journal;
    const auto bytes = readWholeFile(root + QLatin1Char('/') + kJournalName);
    if (!bytes)
        return journal;
    const auto json = parseJsonBytes(*bytes);
    if (!json || !json->is_object())
        return journal;
    const auto read = [](const Json& list, const auto& take) {
        if (!list.is_array())
            return;
        for (const Json& entry : list)
            if (entry.is_array() && entry.size() == 2 && entry[0].is_string() &&
                entry[1].is_string())
                take(QString::fromStdString(entry[0].get<std::string>()),
                     QString::fromStdString(entry[1].get<std::string>()));
    };
    read(json->value("pending", Json::array()),
         [&](const QString& from, const QString& to) { journal.pending.emplace_back(from, to); });
    read(json->value("done", Json::array()),
         [&](const QString& from, const QString& to) { journal.done[from] = to; });
    return journal;
}

void writeJournal(const QString& root, const RelocationJournal& journal)
{
    Json pending = Json::array();
    for (const auto& [from, to] : journal.pending)
        pending.push_back(Json::array({from.toStdString(), to.toStdString()}));
    Json done = Json::array();
    for (const auto& [from, to] : journal.done)
        done.push_back(Json::array({from.toStdString(), to.toStdString()}));
    const Json json{{"pending", pending}, {"done", done}};
    (void)writeFileAtomically(root + QLatin1Char('/') + kJournalName,
                              QByteArray::fromStdString(json.dump()));
}

// Where the journal says a moved file went, following later moves; none when it never moved
// or its last place is empty.
std::optional<QString> journaledPlace(const QString& root, const QString& path)
{
    const RelocationJournal journal = readJournal(root);
    std::optional<QString> place;
    QString current = path;
    for (std::size_t hops = 0; hops < journal.done.size(); ++hops) {
        const auto found = journal.done.find(current);
        if (found == journal.done.end())
            break;
        current = found->second;
        place = current;
    }
    if (place && nameIsTaken(*place))
        return place;
    return std::nullopt;
}

} // namespace

QUrl FileSystem::resolveFramboltMediaURL(const QUrl& url)
{
    const QUrl reference = standardizedFileURL(url);
    const QString path = localFilePath(reference);
    if (nameIsTaken(path))
        return reference;
    if (const auto library = framboltMediaDirectory()) {
        if (const auto moved = journaledPlace(localFilePath(standardizedFileURL(*library)), path))
            return QUrl::fromLocalFile(*moved);
    }
    const auto kind = FramboltMediaFolders::folder(reference);
    if (!kind)
        return reference;
    const auto kindFolder = framboltMediaDirectory(*kind);
    if (!kindFolder)
        return reference;
    const QString folderPath = localFilePath(*kindFolder);
    const QString fileName = QFileInfo(path).fileName();
    if (fileName.isEmpty())
        return reference;
    const QString sameName = QDir::cleanPath(folderPath + QLatin1Char('/') + fileName);
    if (nameIsTaken(sameName))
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
    return backfillFramboltMediaLibraryJournaled(std::nullopt);
}

std::expected<MediaLibraryBackfill, FileSystemError>
backfillFramboltMediaLibraryJournaled(std::optional<int> stopAfterMoves)
{
    using FS = FileSystem;
    const auto library = FS::framboltMediaDirectory();
    if (!library)
        return std::unexpected(library.error());
    const QString root = localFilePath(FS::standardizedFileURL(*library));
    RelocationJournal journal = readJournal(root);
    MediaLibraryBackfill result;
    int moves = 0;
    const auto stopped = [&] { return stopAfterMoves && moves >= *stopAfterMoves; };

    // A run that stopped midway: its planned moves are finished first, under their planned
    // names, and reported with this run's.
    for (const auto& [from, to] : journal.pending) {
        if (nameIsTaken(from) && !nameIsTaken(to)) {
            if (stopped())
                return result;
            if (auto moved = moveWithoutReplacing(from, to); !moved) {
                result.failures.push_back(
                    FileSystemError{FileSystemError::Code::moveFailed, from, moved.error()});
                continue;
            }
            ++moves;
        }
        if (!nameIsTaken(from) && nameIsTaken(to)) {
            result.moved.emplace(from, QUrl::fromLocalFile(to));
            journal.done[from] = to;
        }
    }
    journal.pending.clear();

    // The kind folders are found (or made) once for the whole run.
    std::map<FramboltMediaFolder, std::expected<QString, FileSystemError>> kindFolders;
    for (FramboltMediaFolder kind : FramboltMediaFolders::allCases) {
        const auto folder = FS::framboltMediaDirectory(kind);
        kindFolders.emplace(kind, folder ? std::expected<QString, FileSystemError>(
                                               localFilePath(FS::standardizedFileURL(*folder)))
                                         : std::unexpected(folder.error()));
    }

    // The whole list is taken before anything moves, so moved files are not visited again.
    // Without QDir::Hidden the iterator neither lists hidden entries nor enters hidden folders.
    // The listing's own file types are read, not each file's status; files already in their
    // kind folder (nearly all of them) are passed over on their names alone.
    struct Candidate {
        QString path;
        FramboltMediaFolder kind;
    };
    std::vector<Candidate> files;
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() || !info.isFile())
            continue;
        const auto kind = FramboltMediaFolders::folder(QUrl::fromLocalFile(info.fileName()));
        if (!kind)
            continue;
        const auto& kindFolder = kindFolders.at(*kind);
        if (kindFolder && QDir::cleanPath(info.path()) == *kindFolder)
            continue;
        files.push_back({QDir::cleanPath(info.filePath()), *kind});
    }

    // Plan every move with its free name (names planned earlier count as taken), journal the
    // plan, then move.
    QSet<QString> planned;
    for (const Candidate& file : files) {
        const auto& kindFolder = kindFolders.at(file.kind);
        if (!kindFolder) {
            result.failures.push_back(kindFolder.error());
            continue;
        }
        const QString& folderPath = *kindFolder;
        const QFileInfo info(file.path);
        QString destination;
        for (int n = 1;; ++n) {
            const QString name =
                n == 1 ? info.fileName()
                       : FramboltMediaFolders::deletingPathExtension(info.fileName()) +
                             QStringLiteral("-%1").arg(n) +
                             (FramboltMediaFolders::pathExtension(info.fileName()).isEmpty()
                                  ? QString()
                                  : QLatin1Char('.') +
                                        FramboltMediaFolders::pathExtension(info.fileName()));
            destination = QDir::cleanPath(folderPath + QLatin1Char('/') + name);
            if (!nameIsTaken(destination) && !planned.contains(destination))
                break;
        }
        planned.insert(destination);
        journal.pending.emplace_back(file.path, destination);
    }
    if (!journal.pending.empty())
        writeJournal(root, journal);
    std::vector<std::pair<QString, QString>> remaining;
    for (const auto& [from, to] : journal.pending) {
        if (stopped()) {
            remaining.emplace_back(from, to);
            continue;
        }
        if (auto moved = moveWithoutReplacing(from, to); !moved) {
            result.failures.push_back(
                FileSystemError{FileSystemError::Code::moveFailed, from, moved.error()});
            continue;
        }
        ++moves;
        result.moved.emplace(from, QUrl::fromLocalFile(to));
        journal.done[from] = to;
    }
    if (!remaining.empty())
        return result; // as a crash would leave it: the plan stays in the journal
    journal.pending.clear();
    if (!result.moved.empty())
        writeJournal(root, journal);
    return result;
}

bool framboltMediaLibraryHasUnfinishedMoves()
{
    const auto library = FileSystem::framboltMediaDirectory();
    return library &&
           !readJournal(localFilePath(FileSystem::standardizedFileURL(*library))).pending.empty();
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
