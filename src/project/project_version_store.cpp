#include "project/project_version_store.h"

#include "project/file_system.h"
#include "project/frambolt_media_folder.h"

#include "core/atomic_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <set>

namespace frambolt {

namespace {

constexpr double kMinimumLayerDuration = 0.01; // seconds; shorter clips count nowhere

QString lowerCaseID(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toLower();
}

bool isMovieURL(const QUrl& url)
{
    const QString name = url.path().section(QLatin1Char('/'), -1);
    const QString extension = FramboltMediaFolders::pathExtension(name).toLower();
    return extension == QLatin1String("mov") || extension == QLatin1String("mp4") ||
           extension == QLatin1String("m4v");
}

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

} // namespace

ProjectVersionService::ProjectVersionService(QTimeZone fileNameTimeZone)
    : m_timeZone(std::move(fileNameTimeZone))
{
}

QString ProjectVersionService::sanitizedProjectNameStem(const QString& title)
{
    QString stem = title;
    if (stem.toLower().endsWith(QLatin1String(".zel")))
        stem.chop(4);
    static const QString kReplaced = QStringLiteral("/:\\?%*|\"<>");
    for (QChar& c : stem) {
        if (kReplaced.contains(c))
            c = QLatin1Char('_');
    }
    stem = stem.trimmed();
    return stem.isEmpty() ? QStringLiteral("Untitled") : stem;
}

QString ProjectVersionService::versionFileStem(const QDateTime& savedAt) const
{
    return savedAt.toTimeZone(m_timeZone).toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
}

std::optional<QString> ProjectVersionService::existingVersionsDirectory(const QString& root,
                                                                        const QUuid& projectID)
{
    const QString suffix = QStringLiteral("--") + lowerCaseID(projectID);
    const QDir folder(root);
    for (const QFileInfo& info :
         folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort)) {
        if (info.isSymLink() || !info.isDir())
            continue;
        if (info.fileName().toLower().endsWith(suffix))
            return QDir::cleanPath(info.filePath());
    }
    return std::nullopt;
}

std::expected<QUrl, ProjectVersionError>
ProjectVersionService::versionsDirectory(const QUuid& projectID, const QString& preferredTitle) const
{
    const auto rootURL = FileSystem::framboltProjectVersionsRootDirectory();
    if (!rootURL)
        return std::unexpected(folderError(rootURL.error()));
    const QString root = FileSystem::standardizedFileURL(*rootURL).toLocalFile();
    const QString wanted = QDir::cleanPath(root + QLatin1Char('/') +
                                           sanitizedProjectNameStem(preferredTitle) +
                                           QStringLiteral("--") + lowerCaseID(projectID));

    const auto found = existingVersionsDirectory(root, projectID);
    if (!found) {
        std::error_code error;
        std::filesystem::create_directories(QFile::encodeName(wanted).toStdString(), error);
        if (error || !QFileInfo(wanted).isDir()) {
            return std::unexpected(folderError(
                {FileSystemError::Code::createFolderFailed, wanted,
                 error ? QString::fromStdString(error.message()) : QString()}));
        }
        return QUrl::fromLocalFile(wanted);
    }
    if (*found == wanted)
        return QUrl::fromLocalFile(wanted);
    const QFileInfo target(wanted);
    if (target.exists() || target.isSymLink())
        return QUrl::fromLocalFile(*found);
    if (!QDir().rename(*found, wanted)) {
        return std::unexpected(ProjectVersionError{
            ProjectVersionError::Code::moveFailed,
            QStringLiteral("Could not rename the version folder %1 to %2.").arg(*found, wanted)});
    }
    return QUrl::fromLocalFile(wanted);
}

std::expected<QString, ProjectVersionError>
ProjectVersionService::contentHash(const ZelProjectFile& project) const
{
    ZelProjectFile copy = project;
    copy.savedAt = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    const auto bytes = m_zelProjectService.encodedData(copy);
    if (!bytes) {
        return std::unexpected(ProjectVersionError{ProjectVersionError::Code::encodeFailed,
                                                   description(bytes.error())});
    }
    return QString::fromLatin1(
        QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex());
}

std::expected<ProjectVersionEntry, ProjectVersionError>
ProjectVersionService::saveVersion(const ZelProjectFile& project, const QString& preferredTitle) const
{
    const auto directory = versionsDirectory(project.projectID, preferredTitle);
    if (!directory)
        return std::unexpected(directory.error());
    const auto bytes = m_zelProjectService.encodedData(project);
    if (!bytes) {
        return std::unexpected(ProjectVersionError{ProjectVersionError::Code::encodeFailed,
                                                   description(bytes.error())});
    }
    // The hash comes first: once the file is written, the save must not be reported as failed.
    auto hash = contentHash(project);
    if (!hash)
        return std::unexpected(hash.error());

    const QString folder = directory->toLocalFile();
    const QString stem = versionFileStem(project.savedAt);
    QString path = folder + QLatin1Char('/') + stem + QStringLiteral(".zel");
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = folder + QLatin1Char('/') + stem + QLatin1Char('-') + QString::number(n) +
               QStringLiteral(".zel");
    if (auto written = writeFileAtomically(path, *bytes); !written) {
        return std::unexpected(ProjectVersionError{
            ProjectVersionError::Code::writeFailed,
            QStringLiteral("Could not write the version file %1. %2").arg(path, written.error())});
    }

    ProjectVersionEntry entry;
    entry.url = FileSystem::standardizedFileURL(QUrl::fromLocalFile(path));
    entry.projectID = project.projectID;
    entry.title = project.title;
    entry.savedAt = project.savedAt;
    entry.fileSizeBytes = bytes->size();
    entry.contentHash = std::move(*hash);
    entry.metadata = metadata(project);
    return entry;
}

std::expected<std::vector<ProjectVersionEntry>, ProjectVersionError>
ProjectVersionService::listVersions(const QUuid& projectID, const QString& preferredTitle) const
{
    const auto directory = versionsDirectory(projectID, preferredTitle);
    if (!directory)
        return std::unexpected(directory.error());

    std::vector<ProjectVersionEntry> entries;
    const QDir folder(directory->toLocalFile());
    for (const QFileInfo& info :
         folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort)) {
        if (FramboltMediaFolders::pathExtension(info.fileName()).toLower() != QLatin1String("zel"))
            continue;
        if (info.isSymLink() || !info.isFile())
            continue;
        const auto bytes = readWholeFile(info.filePath());
        if (!bytes)
            continue;
        auto project = m_zelProjectService.decodeProject(*bytes);
        if (!project || project->projectID != projectID)
            continue;
        auto hash = contentHash(*project);
        if (!hash)
            continue;
        ProjectVersionEntry entry;
        entry.url = FileSystem::standardizedFileURL(QUrl::fromLocalFile(info.filePath()));
        entry.projectID = project->projectID;
        entry.title = project->title;
        entry.savedAt = project->savedAt;
        entry.fileSizeBytes = info.size();
        entry.contentHash = std::move(*hash);
        entry.metadata = metadata(*project);
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        if (a.savedAt != b.savedAt)
            return a.savedAt > b.savedAt;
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
            if (clip.duration > kMinimumLayerDuration)
                screenClips.push_back(&clip);
        }
    }
    if (const TimelineTrack* camera = firstTrack(project, TimelineTrackKind::camera)) {
        out.cameraLayerCount = static_cast<int>(std::count_if(
            camera->clips.begin(), camera->clips.end(),
            [](const TimelineClip& clip) { return clip.duration > kMinimumLayerDuration; }));
    }
    if (!screenClips.empty()) {
        for (const TimelineClip* clip : screenClips)
            ++(isMovieURL(clip->sourceURL) ? out.videoLayerCount : out.imageLayerCount);
    } else {
        out.imageLayerCount = project.mediaType == EditorMediaType::image ? 1 : 0;
        out.videoLayerCount = project.mediaType == EditorMediaType::video ? 1 : 0;
    }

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
    if (screenClips.empty()) {
        return ProjectVersionPreviewSource{FileSystem::standardizedFileURL(project.sourceURL),
                                           project.mediaType, 0};
    }
    std::vector<const TimelineClip*> sorted = screenClips;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TimelineClip* a, const TimelineClip* b) {
        if (a->startTime != b->startTime)
            return a->startTime < b->startTime;
        return a->id.toString(QUuid::WithoutBraces).toUpper() <
               b->id.toString(QUuid::WithoutBraces).toUpper();
    });
    const auto visible = std::find_if(sorted.begin(), sorted.end(),
                                      [](const TimelineClip* clip) { return !clip->isHidden; });
    const TimelineClip* clip = visible != sorted.end() ? *visible : sorted.front();
    return ProjectVersionPreviewSource{
        FileSystem::standardizedFileURL(clip->sourceURL),
        isMovieURL(clip->sourceURL) ? EditorMediaType::video : EditorMediaType::image,
        std::max(0.0, clip->sourceStartOffset)};
}

} // namespace frambolt
