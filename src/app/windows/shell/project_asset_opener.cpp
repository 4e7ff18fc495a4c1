/*
 * Opens projects, images and videos in editor windows, whether they come from the open panel or
 * from outside the application. A request passes the usage gate first, then the file is checked,
 * brought into the shared media library if it is media from elsewhere, and opened. Project files
 * restore their stored session; media joins the current timeline or, when it came from outside,
 * gets a new project. Each path sets the timeline, the latest capture and the session on the model
 * before it asks the navigator for a window. Failures end in the log, and mostly in an alert too.
 */
#include "app/windows/shell/project_asset_opener.h"

#include "app/flows/account/account_gate.h"
#include "app/flows/capture/capture_flow.h"
#include "app/model/active_project.h"
#include "app/model/app_alert.h"
#include "app/model/log/app_log.h"
#include "app/model/editor_session_builder.h"
#include "app/model/services/app_model_dialogs.h"
#include "app/windows/shell/window_navigator.h"
#include "core/atomic_file.h"
#include "core/main_thread_check.h"
#include "media/decodable_media.h"
#include "project/file_system.h"
#include "project/frambolt_media_folder.h"
#include "project/loaded_project_repair.h"
#include "project/mouse_trace_zoom_service.h"
#include "project/zel_project_service.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace frambolt {

namespace {

QString fileName(const QUrl& url)
{
    return QFileInfo(url.path()).fileName();
}

// True for regular files only: a folder or a missing path gives false.
bool fileExists(const QUrl& url)
{
    return QFileInfo(url.toLocalFile()).isFile();
}

// The standardized form of a URL, resolved against the media library.
QUrl assetURL(const QUrl& url)
{
    return FileSystem::resolveFramboltMediaURL(FileSystem::standardizedFileURL(url));
}

// Where an opened image or video goes on a timeline: a video is screen media, an image an
// overlay.
TimelineTrackKind trackKindFor(EditorMediaType type)
{
    return type == EditorMediaType::video ? TimelineTrackKind::screen : TimelineTrackKind::overlay;
}

// The decoded project; the error is the sentence to show ("Invalid .zel file.", or why the
// file cannot be read).
std::expected<ZelProjectFile, QString> readProjectFile(const QUrl& file)
{
    const auto bytes = readWholeFile(file.toLocalFile());
    if (!bytes)
        return std::unexpected(bytes.error());
    // Reading and decoding fail with different error types; both are reduced to one sentence, so
    // the caller can put it in its alert without knowing which step failed.
    auto project = ZelProjectService().decodeProject(*bytes);
    if (!project)
        return std::unexpected(description(project.error()));
    return std::move(*project);
}

bool isOpenableAsset(const QUrl& url)
{
    // `kind` may be empty, and an empty optional equals neither folder, so files of no known kind
    // are turned down along with sounds and json.
    const auto kind = FramboltMediaFolders::folder(url);
    return isProjectAssetFile(url) || kind == FramboltMediaFolder::images ||
           kind == FramboltMediaFolder::videos;
}

// What a file in the kind folder promises to hold; none for the kinds that hold no media.
std::optional<PromisedMedia> promisedMedia(FramboltMediaFolder kind)
{
    // There is no default case, so a compiler that warns about unhandled enum values points here
    // when a folder kind is added.
    switch (kind) {
    case FramboltMediaFolder::images: return PromisedMedia::picture;
    case FramboltMediaFolder::videos: return PromisedMedia::video;
    case FramboltMediaFolder::sounds: return PromisedMedia::sound;
    case FramboltMediaFolder::json: return std::nullopt;
    }
    return std::nullopt;
}

QString panelNameFilter()
{
    // Builds one filter entry holding every pattern, separated by spaces: "Projects, images and
    // movies (*.zel *.frambolt *.mov ... *.bmp)", 14 patterns in all. Split into several entries,
    // the panel would show only one group at a time.
    QStringList patterns{QStringLiteral("*.zel"), QStringLiteral("*.frambolt")};
    for (const char* extension :
         {"mov", "mp4", "m4v", "png", "jpg", "jpeg", "heic", "tif", "tiff", "webp", "gif", "bmp"})
        patterns << QStringLiteral("*.") + QLatin1String(extension);
    return QStringLiteral("Projects, images and movies (%1)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace

bool isProjectAssetFile(const QUrl& url)
{
    return FramboltMediaFolders::isProjectFile(url);
}

ProjectAssetOpener::ProjectAssetOpener(ProjectAssetOpenerParts parts, WindowNavigator& navigator)
    : m_log(parts.log), m_dialogs(parts.dialogs), m_alert(parts.alert), m_project(parts.project),
      m_gate(parts.gate), m_capture(parts.capture), m_navigator(navigator)
{
}

// Opens one file the user picks. Unlike files from outside, a picked image or video does not get a
// project of its own but is appended to the current timeline, through openProjectAsset.
void ProjectAssetOpener::openProjectFromPanel()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The intent tells the gate what was being asked for; when access is not granted, nothing else
    // happens here.
    if (!m_gate.requestUsageAccess(PendingUsageIntent{PendingUsageIntent::OpenProjectPanel{}}))
        return;
    OpenPanelRequest request;
    request.title = QStringLiteral("Open Project");
    request.prompt = QStringLiteral("Open");
    request.nameFilters = {panelNameFilter()};
    // When the projects folder cannot be had, the panel simply opens without a start folder; that
    // is no reason to fail.
    if (const auto projects = FileSystem::framboltProjectsDirectory())
        request.startFolder = projects->toLocalFile();
    const auto chosen = m_dialogs.runOpenPanel(request);
    // No choice, or an empty one, counts as a cancelled panel and leaves no trace in the log.
    if (!chosen || chosen->isEmpty())
        return;
    const QUrl url = FileSystem::standardizedFileURL(*chosen);
    // Runs before the import below, so an unreadable file is never copied into the library.
    if (refuseUndecodableMedia(url))
        return;
    if (const auto asset = resolvedDroppedExternalAssetURL(url))
        openProjectAsset(*asset);
}

// Hands the latest capture to the desktop's default application and opens no editor; without one,
// it opens the captures folder instead.
void ProjectAssetOpener::openLastProject()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_gate.requestUsageAccess(PendingUsageIntent{PendingUsageIntent::OpenLastProject{}}))
        return;
    const auto& latest = m_capture.recordingState().latestCaptureURL;
    if (!latest) {
        m_log.appendLog(QStringLiteral("No recent project asset. Opening captures folder."));
        m_capture.openCapturesFolder();
        return;
    }
    m_dialogs.openWithDefaultApplication(*latest);
    m_log.appendLog(QStringLiteral("Opened last project asset: ") + fileName(*latest));
}

void ProjectAssetOpener::openProjectAssetsFromExternal(const std::vector<QUrl>& urls)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The whole list goes into the intent, so the request stays complete even though no file has
    // been handled yet.
    if (!m_gate.requestUsageAccess(PendingUsageIntent{PendingUsageIntent::OpenExternal{urls}}))
        return;
    // Each file is judged alone, and a bad one never stops the rest. Of a web link, a missing
    // clip, a sound and a picture, the link is passed over silently, the clip is only logged, the
    // sound is logged and raises an alert, and the picture goes on to be opened.
    for (const QUrl& given : urls) {
        if (!given.isLocalFile())
            continue;
        const QUrl url = FileSystem::standardizedFileURL(given);
        const QString path = url.toLocalFile();
        if (!QFileInfo::exists(path)) {
            m_log.appendLog(QStringLiteral("Skipped missing file: ") + path);
            continue;
        }
        // Only projects, images and videos become editors: any other file (a sound, a
        // trace, a text) would open as a picture that cannot be shown.
        if (!isOpenableAsset(url)) {
            m_log.appendLog(QStringLiteral("Skipped unsupported file: ") + path);
            m_alert.set(FramboltAlert::make(
                QStringLiteral("Cannot Open File"),
                QStringLiteral("%1 is not a Frambolt project, image or video. Sounds and mouse "
                               "traces are added inside an editor.")
                    .arg(url.fileName())));
            continue;
        }
        // Checked before anything is copied or made: a file that cannot be decoded would
        // become a project of a clip that never shows.
        if (refuseUndecodableMedia(url))
            continue;
        const auto asset = resolvedDroppedExternalAssetURL(url);
        // The failed import has already been logged and shown, so there is nothing to add.
        if (!asset)
            continue;
        // False for a project file, which then opens as a document. It is also false when no
        // project path could be had; the media is then still opened, on the current timeline.
        if (!openDroppedMediaAsNewProjectIfPossible(*asset))
            openProjectAsset(*asset);
    }
}

// True means the file was refused and the user has been told, so callers just stop or move on.
// Files that promise no media, such as projects and json, give false without being looked into.
bool ProjectAssetOpener::refuseUndecodableMedia(const QUrl& url)
{
    const auto kind = FramboltMediaFolders::folder(url);
    const auto promised = kind ? promisedMedia(*kind) : std::nullopt;
    if (!promised)
        return false;
    const auto checked = checkDecodableMedia(url.toLocalFile(), *promised);
    if (checked)
        return false;
    m_log.appendLog(QStringLiteral("Refused unreadable file: ") + checked.error().message);
    m_alert.set(FramboltAlert::make(QStringLiteral("Cannot Open File"), checked.error().message));
    return true;
}

// Returns the URL to open. A file of no media kind, such as a project, is returned where it lies;
// media already in the library is resolved to its place there; other media is moved or copied in
// first. Empty means the import failed and has been reported.
std::optional<QUrl> ProjectAssetOpener::resolvedDroppedExternalAssetURL(const QUrl& url)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QUrl source = FileSystem::standardizedFileURL(url);
    const auto kind = FramboltMediaFolders::folder(source);
    if (!kind)
        return source;
    // Comes before the library is consulted because it can sort library files into their kind
    // folders; a URL resolved earlier might name a place the file has just left.
    prepareSharedMediaLibraryForProjectLoading();
    if (FileSystem::isInsideFramboltMediaDirectory(source))
        return FileSystem::resolveFramboltMediaURL(source);

    const auto fail = [this](const QString& description) -> std::optional<QUrl> {
        m_log.appendLog(QStringLiteral("Failed to import dropped media: ") + description);
        m_alert.set(FramboltAlert::make(QStringLiteral("Import Failed"), description));
        return std::nullopt;
    };
    const auto folder = FileSystem::framboltMediaDirectory(*kind);
    if (!folder)
        return fail(folder.error().description());
    // The name has to be free: QFile's rename and copy both refuse to overwrite, so an existing
    // file of that name would make the import fail.
    const QUrl destination =
        uniqueSharedMediaLibraryURL(FileSystem::standardizedFileURL(*folder), fileName(source));

    // A capture leaves the captures folder; a file from elsewhere stays where it was.
    const bool move = FileSystem::isInsideFramboltOutputDirectory(source);
    QFile file(source.toLocalFile());
    // QFile::rename falls back to copying and removing the source when the two folders are on
    // different file systems, so a move also works across them.
    const bool done =
        move ? file.rename(destination.toLocalFile()) : file.copy(destination.toLocalFile());
    if (!done) {
        const FileSystemError error{move ? FileSystemError::Code::moveFailed
                                         : FileSystemError::Code::copyFailed,
                                    source.toLocalFile(), file.errorString()};
        return fail(error.description());
    }
    // Done only once the media is in place, and with the same `move` flag, so a mouse trace
    // travels with its capture or is copied along with it. It is given the new media URL because
    // the name may have changed on the way in.
    if (const auto sidecar = MouseTraceZoomService::exactSidecarURL(source))
        m_capture.importMouseTraceSidecar(*sidecar, destination, move);
    m_log.appendLog((move ? QStringLiteral("Imported captured media into shared library: ")
                          : QStringLiteral("Imported dropped media into shared library: ")) +
                    fileName(destination));
    return destination;
}

void ProjectAssetOpener::openProjectAsset(const QUrl& url)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Resolved before the branch, so both ways of opening see the same standardized URL, which is
    // also what an already open editor is looked up by.
    const QUrl asset = assetURL(url);
    if (isProjectAssetFile(asset))
        openProjectDocument(asset);
    else
        openMediaAsset(asset);
}

void ProjectAssetOpener::openProjectDocument(const QUrl& asset)
{
    // A project has at most one editor through this path: a second request raises the open window
    // and does not read the file again, so the session in that window is left as it is.
    if (QWidget* window = m_navigator.editorWindow(asset)) {
        WindowNavigator::focus(window);
        m_log.appendLog(QStringLiteral("Focused existing .zel project window: ") + fileName(asset));
        return;
    }
    const auto project = readProjectFile(asset);
    if (!project) {
        // The alert may come long after the request (behind another dialog, or for one of
        // several files), and the log holds many: both say which file it is about.
        const QString description =
            QStringLiteral("Frambolt could not open %1: %2").arg(fileName(asset), project.error());
        m_log.appendLog(QStringLiteral("Failed to open .zel project: ") + description);
        m_alert.set(FramboltAlert::make(QStringLiteral("Open Project Failed"), description));
        return;
    }

    // Must precede the timeline: it may move library files, and the lookups after it decide from
    // what is on disk which sources exist.
    prepareSharedMediaLibraryForProjectLoading();
    LoadedProjectTimeline loaded = resolvedTimelineForLoadedProject(*project);
    const QUrl storedSource = FileSystem::resolveFramboltMediaURL(project->sourceURL);
    const bool storedSourceExists = fileExists(storedSource);
    // Takes the stored source if it exists, else the first media on the timeline that does, else
    // the stored path although it is missing. With clip.mp4 gone and photo.png still on the
    // timeline, the session opens on photo.png and its media type becomes image.
    const QUrl source = storedSourceExists
                            ? storedSource
                            : firstExistingMediaURL(loaded.timeline).value_or(storedSource);

    EditorSession session;
    // The session id is new at every opening, while the project id comes from the file and stays
    // the same.
    session.id = QUuid::createUuid();
    session.projectID = project->projectID;
    session.sourceURL = source;
    session.title = project->title;
    // Judged by the source really used, which may be the fallback; the type stored in the project
    // counts only when the file is neither a video nor an image.
    session.mediaType = isEditorVideoFile(source)   ? EditorMediaType::video
                        : isEditorImageFile(source) ? EditorMediaType::image
                                                    : project->mediaType;
    // A stored duration of zero, or one below the minimum, is raised to kMinEditorSessionDuration;
    // longer ones are kept.
    session.timelineDuration = std::max(project->timelineDuration, kMinEditorSessionDuration);
    session.timeline = loaded.timeline;
    session.projectFileURL = asset;
    session.restoredState = resolvedMediaLibraryReferences(loaded.look);
    session.restoredProjectChat = project->projectChat;
    session.restoredProjectPublish = project->projectPublish;
    // Missing media does not stop the opening: the paths go along in the session.
    session.missingMediaPaths = loaded.missingSourcePaths;

    m_project.setTimeline(loaded.timeline);
    // With no existing source the latest capture is cleared, so it never names a file that was
    // already missing here.
    m_capture.setLatestCaptureURL(fileExists(source) ? std::optional<QUrl>(source) : std::nullopt);
    m_project.setEditorSession(session);
    m_navigator.openEditorWindow(session);

    // Tests the stored source, not the one chosen: the line is logged whether or not the timeline
    // had a replacement.
    if (!storedSourceExists)
        m_log.appendLog(
            QStringLiteral("Project source missing; opened with fallback source/timeline."));
    if (!loaded.missingSourcePaths.isEmpty())
        m_log.appendLog(
            QStringLiteral("Kept %1 missing source reference(s) offline in project timeline.")
                .arg(loaded.missingSourcePaths.size()));
    m_log.appendLog(QStringLiteral("Opened .zel project: ") + fileName(asset));
}

void ProjectAssetOpener::openMediaAsset(const QUrl& asset)
{
    const EditorSession session = buildEditorSession(asset, std::nullopt);
    // Works on a copy of the current timeline and sets it back whole, so the clips already there
    // stay and the new one is added to them.
    TimelineProject timeline = m_project.timeline();
    timeline.append(defaultTimelineClip(fileName(asset), asset, session.timelineDuration),
                    trackKindFor(session.mediaType));
    m_project.setTimeline(std::move(timeline));
    m_capture.setLatestCaptureURL(asset);
    m_log.appendLog(QStringLiteral("Opened project asset: ") + asset.toLocalFile());
    // Without a project file: the editor names one when it first saves.
    openEditor(session);
}

// Starts a fresh project holding just this image or video. False means no editor was opened,
// either because the file is not such media or because no project path could be had; the second
// case has been reported.
bool ProjectAssetOpener::openDroppedMediaAsNewProjectIfPossible(const QUrl& url)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QUrl asset = assetURL(url);
    if (!isEditorVideoFile(asset) && !isEditorImageFile(asset))
        return false;
    const EditorSession built = buildEditorSession(asset, std::nullopt);
    // Settled before anything on the model changes, so a failure here leaves the current timeline
    // and session as they were.
    const auto projectFile = uniqueZelProjectURL(asset);
    if (!projectFile) {
        const QString description = projectFile.error().description();
        m_log.appendLog(QStringLiteral("Failed to create project path for dropped video: ") +
                        description);
        m_alert.set(FramboltAlert::make(QStringLiteral("Create Project Failed"), description));
        return false;
    }

    // The project is titled after the file without its extension: holiday.mp4 gives "holiday".
    TimelineProject timeline =
        TimelineProject::empty(FramboltMediaFolders::deletingPathExtension(fileName(asset)));
    timeline.append(defaultTimelineClip(fileName(asset), asset, built.timelineDuration),
                    trackKindFor(built.mediaType));
    // Passed as a copy, because the same timeline is moved into the session a few lines down.
    m_project.setTimeline(timeline);
    m_capture.setLatestCaptureURL(asset);

    EditorSession session = built;
    session.id = QUuid::createUuid();
    session.timeline = std::move(timeline);
    // The session carries its project file from the start, unlike one opened by openMediaAsset.
    session.projectFileURL = *projectFile;
    m_project.setEditorSession(session);
    m_navigator.openEditorWindow(session);
    m_log.appendLog(QStringLiteral("Created new project for dropped media: ") +
                    fileName(*projectFile));
    m_log.appendLog(QStringLiteral("Opened editor: ") + session.title);
    return true;
}

void ProjectAssetOpener::openEditor(const EditorSession& session)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The model gets the session before the window is opened, the same order the other opening
    // paths keep.
    m_project.setEditorSession(session);
    m_navigator.openEditorWindow(session);
    m_log.appendLog(QStringLiteral("Opened editor: ") + session.title);
}

// Makes sure the media library exists and is sorted. It returns nothing: failures are only logged,
// and callers carry on and find out from their own file checks what is there.
void ProjectAssetOpener::prepareSharedMediaLibraryForProjectLoading()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto report = [this](const QString& description) {
        m_log.appendLog(QStringLiteral("Failed to prepare shared media library: ") + description);
    };
    // Without a library folder there is nothing to sort, so the backfill is not tried.
    if (const auto root = FileSystem::framboltMediaDirectory(); !root) {
        report(root.error().description());
        return;
    }
    const auto backfill = FileSystem::backfillFramboltMediaLibrary();
    if (!backfill) {
        report(backfill.error().description());
        return;
    }
    if (!backfill->moved.empty())
        m_log.appendLog(
            QStringLiteral("Organized %1 shared media file(s) into Images/Videos/Sounds.")
                .arg(backfill->moved.size()));
    // A backfill can succeed in part: files that could not be moved are logged one by one, next to
    // the count of those that were.
    for (const FileSystemError& failure : backfill->failures)
        report(failure.description());
}

} // namespace frambolt
