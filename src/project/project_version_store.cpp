/*
 * Saves snapshots of a project as files named by their save time, in one folder per project, and
 * lists them newest first. Saving and listing both start in `versionsDirectory`, which finds the
 * folder by the project ID at the end of its name and creates or renames it as needed. Saving then
 * encodes, hashes and writes; listing reads, decodes, hashes and summarises, and skips that work
 * for files the caller's cache knows. The content hash leaves out the save time, so saves with
 * equal content have equal hashes. Failures come back as `ProjectVersionError` values.
 */
#include "project/project_version_store.h"

#include "project/file_system.h"
#include "project/project_file_naming.h"
#include "project/frambolt_media_folder.h"

#include "core/atomic_file.h"
#include "core/json.h"
#include "core/rename_without_replacing.h"
#include "core/sha256.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string_view>

namespace frambolt {

namespace {

constexpr double kMinimumLayerDuration = 0.01; // seconds; shorter clips count nowhere

// `existingVersionsDirectory` lowers folder names before comparing them, so the ID has to be in
// lower case too.
QString lowerCaseID(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toLower();
}

bool isMovieURL(const QUrl& url)
{
    // Only the last path segment is looked at, so a dot in a folder name is not taken for an
    // extension. The file is not opened: a name with another extension, or none, counts as an
    // image.
    const QString name = url.path().section(QLatin1Char('/'), -1);
    const QString extension = FramboltMediaFolders::pathExtension(name).toLower();
    return extension == QLatin1String("mov") || extension == QLatin1String("mp4") ||
           extension == QLatin1String("m4v");
}

// The pointer leads into `project` and is valid only while that object lives unchanged. It is null
// without a timeline or without a track of this kind; further tracks of the same kind are ignored.
const TimelineTrack* firstTrack(const ZelProjectFile& project, TimelineTrackKind kind)
{
    if (!project.timeline)
        return nullptr;
    for (const TimelineTrack& track : project.timeline->tracks) {
        if (track.kind == kind)
            return &track;
    }
    return nullptr;
}

void appendAnnotationIDs(const ZelEditorState& state, std::set<QUuid>& ids)
{
    for (const ZelAnnotation& annotation : state.annotations)
        ids.insert(annotation.id);
}

ProjectVersionError folderError(const FileSystemError& error)
{
    return {ProjectVersionError::Code::folderUnavailable, error.description()};
}

// Renames a damaged version file out of the listing: its new path, or the errno of the
// rename (ENOENT: another window of the project set it aside first).
std::expected<QString, int> setDamagedVersionAside(const QFileInfo& info)
{
    constexpr int kAttempts = 100;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        const QString kept =
            info.absolutePath() + QLatin1Char('/') +
            ProjectVersionService::damagedVersionFileName(info.fileName(), attempt);
        // A taken name moves on to the next attempt. Another error would hit the next name as
        // well, so it is returned at once. After 100 taken names the result is EEXIST.
        const auto renamed = renameWithoutReplacing(info.filePath(), kept);
        if (renamed)
            return kept;
        if (renamed.error() != EEXIST)
            return std::unexpected(renamed.error());
    }
    return std::unexpected(EEXIST);
}

} // namespace

ProjectVersionService::ProjectVersionService(QTimeZone fileNameTimeZone)
    : m_timeZone(std::move(fileNameTimeZone))
{
}

QString ProjectVersionService::sanitizedProjectNameStem(const QString& title)
{
    QString stem = title;
    // The extension goes first, so "Demo.zel" gives "Demo" and a bare ".zel" ends up as
    // "Untitled".
    if (stem.toLower().endsWith(QLatin1String(".zel")))
        stem.chop(4);
    // The qualifier is needed: without it the call would find this method again and recurse
    // without end.
    stem = frambolt::sanitizedProjectNameStem(stem);
    return stem.isEmpty() ? QStringLiteral("Untitled") : stem;
}

QString ProjectVersionService::versionFileStem(const QDateTime& savedAt) const
{
    // The form has no colons, which Windows forbids in file names, and sorts by time as text: 5
    // March 2024, 14:07:09 gives "2024-03-05-14-07-09". Two saves in one second share a stem;
    // `saveVersion` tells them apart.
    return savedAt.toTimeZone(m_timeZone).toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
}

std::optional<QString> ProjectVersionService::existingVersionsDirectory(const QString& root,
                                                                        const QUuid& projectID)
{
    // Only the end of the name identifies the folder. The title in front may be out of date, which
    // is how a renamed project finds its versions again.
    const QString suffix = QStringLiteral("--") + lowerCaseID(projectID);
    const QDir folder(root);
    for (const QFileInfo& info :
         folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort)) {
        // A link with a fitting name is passed over, so versions are not read from or written to a
        // folder elsewhere.
        if (info.isSymLink() || !info.isDir())
            continue;
        if (info.fileName().toLower().endsWith(suffix))
            return QDir::cleanPath(info.filePath());
    }
    return std::nullopt;
}

// Although const, this changes the disk: it creates a missing folder and renames one whose title
// is out of date. Listing a project that has no versions therefore leaves an empty folder behind.
std::expected<QUrl, ProjectVersionError>
ProjectVersionService::versionsDirectory(const QUuid& projectID,
                                         const QString& preferredTitle) const
{
    const auto rootURL = FileSystem::framboltProjectVersionsRootDirectory();
    if (!rootURL)
        return std::unexpected(folderError(rootURL.error()));
    const QString root = FileSystem::standardizedFileURL(*rootURL).toLocalFile();
    const QString wanted =
        QDir::cleanPath(root + QLatin1Char('/') + sanitizedProjectNameStem(preferredTitle) +
                        QStringLiteral("--") + lowerCaseID(projectID));

    const auto found = existingVersionsDirectory(root, projectID);
    if (!found) {
        std::error_code error;
        std::filesystem::create_directories(QFile::encodeName(wanted).toStdString(), error);
        // `create_directories` returns false without an error when the folder is already there, so
        // its return value is not used. The error code and a look at the result decide.
        if (error || !QFileInfo(wanted).isDir()) {
            return std::unexpected(
                folderError({FileSystemError::Code::createFolderFailed, wanted,
                             error ? QString::fromStdString(error.message()) : QString()}));
        }
        return QUrl::fromLocalFile(wanted);
    }
    if (*found == wanted)
        return QUrl::fromLocalFile(wanted);
    // The wanted name belongs to something else, so the versions stay under their old title. That
    // is no failure, as the ID still finds the folder.
    if (nameIsTaken(wanted))
        return QUrl::fromLocalFile(*found);
    if (!QDir().rename(*found, wanted)) {
        return std::unexpected(ProjectVersionError{
            ProjectVersionError::Code::moveFailed,
            QStringLiteral("Could not rename the version folder %1 to %2.").arg(*found, wanted)});
    }
    return QUrl::fromLocalFile(wanted);
}

namespace {

// Both ways of hashing, from the bytes and through a second encoding, must put in this same time.
// Otherwise equal content would get different hashes.
const QDateTime kHashedSaveTime = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);

// Where the value of the document's own "savedAt" starts in its encoding, or -1. Nested
// objects are indented further and strings never hold a raw line break, so the top-level
// member line cannot be mistaken for anything inside the document.
qsizetype savedAtValueOffset(const QByteArray& bytes, qsizetype valueLength)
{
    static constexpr std::string_view member = "\n  \"savedAt\": \"";
    const qsizetype at = bytes.indexOf(QByteArrayView(member.data(), member.size()));
    if (at < 0)
        return -1;
    const qsizetype value = at + static_cast<qsizetype>(member.size());
    // The closing quote must come exactly `valueLength` characters after the start. A time of
    // another length, for instance one with fractions of a second, is refused, because swapping it
    // for the fixed time would leave part of it in the hash. The bounds check comes first, since
    // the byte at that index is read.
    if (value + valueLength >= bytes.size() || bytes[value + valueLength] != '"')
        return -1;
    return value;
}

// SHA-256 of our encoding with the save time replaced by 1970-01-01T00:00:00Z, taken from
// the bytes themselves; none when the document's save time is not where our encoder puts it.
std::optional<QString> hashIgnoringSavedAt(const QByteArray& bytes)
{
    const QByteArray hashedTime = internetDateString(kHashedSaveTime).toLatin1();
    const qsizetype value = savedAtValueOffset(bytes, hashedTime.size());
    if (value < 0)
        return std::nullopt;
    Sha256 hash;
    const QByteArrayView all(bytes);
    // Hashing the part before the time, the fixed time and the part after it gives the same digest
    // as hashing a changed copy, without making one.
    hash.addData(all.first(value));
    hash.addData(hashedTime);
    hash.addData(all.sliced(value + hashedTime.size()));
    return hash.hexDigest();
}

} // namespace

std::expected<QString, ProjectVersionError>
ProjectVersionService::contentHash(const ZelProjectFile& project) const
{
    auto encoded = encodedWithContentHash(project);
    if (!encoded)
        return std::unexpected(encoded.error());
    return std::move(encoded->contentHash);
}

// One encoding normally yields both results. The returned bytes keep the real save time; only the
// hash is taken as if it were 1970.
std::expected<ProjectVersionService::EncodedProject, ProjectVersionError>
ProjectVersionService::encodedWithContentHash(const ZelProjectFile& project,
                                              JsonValueCache* cache) const
{
    auto bytes = m_zelProjectService.encodedData(project, cache);
    if (!bytes) {
        return std::unexpected(ProjectVersionError{ProjectVersionError::Code::encodeFailed,
                                                   description(bytes.error())});
    }
    if (auto hash = hashIgnoringSavedAt(*bytes))
        return EncodedProject{std::move(*bytes), std::move(*hash)};
    // The save time was not found in the bytes, so a copy with the fixed time is encoded a second
    // time, just for the hash.
    ZelProjectFile copy = project;
    copy.savedAt = kHashedSaveTime;
    const auto hashed = m_zelProjectService.encodedData(copy, cache);
    if (!hashed) {
        return std::unexpected(ProjectVersionError{ProjectVersionError::Code::encodeFailed,
                                                   description(hashed.error())});
    }
    return EncodedProject{std::move(*bytes), Sha256::hexDigestOf(*hashed)};
}

std::optional<QString>
ProjectVersionService::contentHashOfEncodedProject(const QByteArray& bytes) const
{
    if (auto hash = hashIgnoringSavedAt(bytes))
        return hash;
    // Another writer's layout: the document's own encoding decides.
    auto project = m_zelProjectService.decodeProject(bytes);
    if (!project)
        return std::nullopt;
    // Encoding the decoded project again makes the hash comparable with those of our own files,
    // whatever the spacing or key order of the original.
    auto hash = contentHash(*project);
    return hash ? std::optional(std::move(*hash)) : std::nullopt;
}

// The file name and the entry take their time from `project.savedAt`, so the caller must set it
// before saving.
std::expected<ProjectVersionEntry, ProjectVersionError>
ProjectVersionService::saveVersion(const ZelProjectFile& project,
                                   const QString& preferredTitle) const
{
    const auto directory = versionsDirectory(project.projectID, preferredTitle);
    if (!directory)
        return std::unexpected(directory.error());
    // The hash comes first: once the file is written, the save must not be reported as failed.
    auto encoded = encodedWithContentHash(project);
    if (!encoded)
        return std::unexpected(encoded.error());
    const QByteArray& bytes = encoded->bytes;

    const QString folder = directory->toLocalFile();
    const QString stem = versionFileStem(project.savedAt);
    // A version never replaces another, also not one written by another window this second.
    const auto written = writeNewFileAtomically(
        [&](int attempt) {
            // The first attempt is "2024-03-05-14-07-09.zel"; if that name is taken, the next is
            // "2024-03-05-14-07-09-2.zel", and so on.
            return folder + QLatin1Char('/') + stem +
                   (attempt == 1 ? QString() : QLatin1Char('-') + QString::number(attempt)) +
                   QStringLiteral(".zel");
        },
        bytes);
    if (!written) {
        return std::unexpected(
            ProjectVersionError{ProjectVersionError::Code::writeFailed,
                                QStringLiteral("Could not write a version file in %1. %2")
                                    .arg(folder, written.error())});
    }
    const QString& path = *written;

    // The entry is built from memory, without reading the file back. Its fields must match what
    // `listVersions` derives from the same file.
    ProjectVersionEntry entry;
    entry.url = FileSystem::standardizedFileURL(QUrl::fromLocalFile(path));
    entry.projectID = project.projectID;
    entry.title = project.title;
    entry.savedAt = project.savedAt;
    entry.fileSizeBytes = bytes.size();
    entry.contentHash = std::move(encoded->contentHash);
    entry.metadata = metadata(project);
    return entry;
}

// A changed stamp counts as unknown, so the caller reads the file again and `store` replaces the
// old entry. Use the returned pointer only until the cache is next changed.
const ProjectVersionEntry* ProjectVersionListingCache::find(const QString& path,
                                                            const Stamp& stamp) const
{
    const auto found = m_entries.find(path);
    if (found == m_entries.end() || found->second.first != stamp)
        return nullptr;
    return &found->second.second;
}

void ProjectVersionListingCache::store(const QString& path, const Stamp& stamp,
                                       ProjectVersionEntry entry)
{
    m_entries[path] = {stamp, std::move(entry)};
}

void ProjectVersionListingCache::retainOnly(const std::vector<QString>& paths)
{
    const std::set<QString> kept(paths.begin(), paths.end());
    std::erase_if(m_entries, [&](const auto& item) { return !kept.contains(item.first); });
}

QString ProjectVersionService::damagedVersionFileName(const QString& fileName, int attempt)
{
    // The suffix goes last, so the extension is no longer "zel" and later listings pass the file
    // by. "a.zel" becomes "a.zel.damaged", on the second attempt "a.zel-2.damaged".
    return fileName + (attempt == 1 ? QString() : QLatin1Char('-') + QString::number(attempt)) +
           QStringLiteral(".damaged");
}

std::expected<std::vector<ProjectVersionEntry>, ProjectVersionError>
ProjectVersionService::listVersions(const QUuid& projectID, const QString& preferredTitle,
                                    ProjectVersionListingCache* cache,
                                    std::vector<DamagedProjectVersion>* damaged) const
{
    const auto directory = versionsDirectory(projectID, preferredTitle);
    if (!directory)
        return std::unexpected(directory.error());

    std::vector<ProjectVersionEntry> entries;
    std::vector<QString> seen;
    const QDir folder(directory->toLocalFile());
    for (const QFileInfo& info :
         folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort)) {
        if (FramboltMediaFolders::pathExtension(info.fileName()).toLower() != QLatin1String("zel"))
            continue;
        if (info.isSymLink() || !info.isFile())
            continue;
        const QString path = info.filePath();
        // The stamp is taken before the file is read. If the file changes in between, the entry is
        // stored under the older stamp and the next listing reads it again.
        const auto stamp = fileStampOf(path);
        if (cache && stamp) {
            seen.push_back(path);
            if (const ProjectVersionEntry* known = cache->find(path, *stamp)) {
                // A hit settles the file without opening it. An entry of another project is left
                // out, just as it would be after decoding.
                if (known->projectID == projectID)
                    entries.push_back(*known);
                continue;
            }
        }
        const auto bytes = readWholeFile(path);
        // A file that cannot be read now is left out but not treated as damaged, since its content
        // is unknown.
        if (!bytes)
            continue;
        auto project = m_zelProjectService.decodeProject(*bytes);
        // Only bytes that are not JSON at all, such as a file cut off halfway, count as damage.
        // Valid JSON that does not decode as a project is left in place and out of the list.
        // Without a `damaged` list nothing is renamed.
        if (!project && damaged && !Json::accept(bytes->begin(), bytes->end())) {
            const auto kept = setDamagedVersionAside(info);
            if (!kept && kept.error() == ENOENT)
                continue; // reported by the lister that moved it
            // When the rename failed, the report carries no new path. The file then still has its
            // old name, and the next listing tries again.
            damaged->push_back(
                {FileSystem::standardizedFileURL(QUrl::fromLocalFile(path)),
                 kept ? std::optional(FileSystem::standardizedFileURL(QUrl::fromLocalFile(*kept)))
                      : std::nullopt,
                 bytes->size()});
            continue;
        }
        if (!project || project->projectID != projectID)
            continue;
        // Our own files hash from their bytes; others through their encoding.
        auto hash = contentHashOfEncodedProject(*bytes);
        if (!hash)
            continue;
        ProjectVersionEntry entry;
        entry.url = FileSystem::standardizedFileURL(QUrl::fromLocalFile(path));
        entry.projectID = project->projectID;
        entry.title = project->title;
        entry.savedAt = project->savedAt;
        entry.fileSizeBytes = info.size();
        entry.contentHash = std::move(*hash);
        entry.metadata = metadata(*project);
        // Only complete entries are stored, so files left out above are read again at every
        // listing.
        if (cache && stamp)
            cache->store(path, *stamp, entry);
        entries.push_back(std::move(entry));
    }
    // This drops the entries of deleted files, but also those of other folders, so one cache
    // serves one version folder at a time.
    if (cache)
        cache->retainOnly(seen);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        if (a.savedAt != b.savedAt)
            return a.savedAt > b.savedAt;
        // The folder was read unsorted; comparing the names, which are unique in it, gives entries
        // with equal times a fixed order.
        return a.url.fileName() > b.url.fileName();
    });
    return entries;
}

ProjectVersionMetadata ProjectVersionService::metadata(const ZelProjectFile& project) const
{
    ProjectVersionMetadata out;
    std::vector<const TimelineClip*> screenClips;
    if (const TimelineTrack* screen = firstTrack(project, TimelineTrackKind::screen)) {
        for (const TimelineClip& clip : screen->clips) {
            // The limit itself is excluded. Screen clips of 5 s (.mov), 3 s (.png) and 0.005 s
            // (.mp4) give one video and one image layer.
            if (clip.duration > kMinimumLayerDuration)
                screenClips.push_back(&clip);
        }
    }
    if (const TimelineTrack* camera = firstTrack(project, TimelineTrackKind::camera)) {
        out.cameraLayerCount = static_cast<int>(
            std::count_if(camera->clips.begin(), camera->clips.end(), [](const TimelineClip& clip) {
                return clip.duration > kMinimumLayerDuration;
            }));
    }
    if (!screenClips.empty()) {
        for (const TimelineClip* clip : screenClips)
            ++(isMovieURL(clip->sourceURL) ? out.videoLayerCount : out.imageLayerCount);
    } else {
        // Without a screen clip that counts, the project's own source media stands for the single
        // layer.
        out.imageLayerCount = project.mediaType == EditorMediaType::image ? 1 : 0;
        out.videoLayerCount = project.mediaType == EditorMediaType::video ? 1 : 0;
    }

    // An annotation may appear in the project's state and in clip states; collecting IDs in a set
    // counts it once. Unlike the layer counts, this covers clips of every track and duration.
    std::set<QUuid> annotationIDs;
    appendAnnotationIDs(project.editorState, annotationIDs);
    if (project.timeline) {
        for (const TimelineTrack& track : project.timeline->tracks) {
            for (const TimelineClip& clip : track.clips) {
                if (clip.editorState)
                    appendAnnotationIDs(*clip.editorState, annotationIDs);
            }
        }
    }
    out.annotationCount = static_cast<int>(annotationIDs.size());
    out.aspectRatioRawValue = project.editorState.canvasRatioRawValue;
    out.previewSource = previewSource(project, screenClips);
    return out;
}

std::optional<ProjectVersionPreviewSource>
ProjectVersionService::previewSource(const ZelProjectFile& project,
                                     const std::vector<const TimelineClip*>& screenClips)
{
    // With no clips to choose from, the preview is the start of the project's source media.
    if (screenClips.empty()) {
        return ProjectVersionPreviewSource{FileSystem::standardizedFileURL(project.sourceURL),
                                           project.mediaType, 0};
    }
    // Sorting a copy leaves the caller's list as it was. Clips with equal start times are ordered
    // by ID, so the same project gets the same preview regardless of clip order.
    std::vector<const TimelineClip*> sorted = screenClips;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TimelineClip* a, const TimelineClip* b) {
                         if (a->startTime != b->startTime)
                             return a->startTime < b->startTime;
                         return a->id.toString(QUuid::WithoutBraces).toUpper() <
                                b->id.toString(QUuid::WithoutBraces).toUpper();
                     });
    const auto visible = std::find_if(sorted.begin(), sorted.end(),
                                      [](const TimelineClip* clip) { return !clip->isHidden; });
    // Hidden clips are passed over: with a hidden clip at 0 s and a visible one at 4 s, the second
    // is used. If all are hidden, the earliest serves. The list is not empty here, so `front` is
    // valid.
    const TimelineClip* clip = visible != sorted.end() ? *visible : sorted.front();
    // The offset is where the clip starts within its source file, not on the timeline; a negative
    // one becomes 0.
    return ProjectVersionPreviewSource{FileSystem::standardizedFileURL(clip->sourceURL),
                                       isMovieURL(clip->sourceURL) ? EditorMediaType::video
                                                                   : EditorMediaType::image,
                                       std::max(0.0, clip->sourceStartOffset)};
}

} // namespace frambolt
