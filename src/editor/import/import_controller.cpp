
/*
 * Brings media into the editor: dropped, pasted and picked files go through a background queue
 * into the shared library, and the library's copies then become timeline clips, a clip's new
 * source, a background or an annotation fill. Those paths share one shape: resolve the files,
 * prepare the library, queue the import, and in the completion remove temporary files, report
 * refusals and apply what came in. Timeline edits are built on copies and handed over at the end,
 * so an edit that gives up early adds nothing. Preparing the library may move files, and the moves
 * are then written into the timelines of the open editors. The disk half of that preparation may
 * run on a worker under a mutex; the rest belongs to the main thread.
 */
#include "editor/import/import_controller.h"

#include "editor/model/editor_undo_history.h"
#include "editor/model/import/targeted_media_drops.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "core/main_thread_check.h"
#include "media/thumbnail.h"

#include "editor/timeline/audio_split.h"
#include "editor/model/editor_log.h"
#include "editor/import/mouse_trace_import.h"
#include "editor/model/audio/linked_camera_audio.h"
#include "editor/media_gallery/media_gallery_favorites.h"
#include "editor/media_gallery/media_gallery_model.h"
#include "editor/media_gallery/media_gallery_optimization.h"
#include "editor/media_gallery/media_gallery_thumbnails.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/model/timeline/timeline_rebase.h"
#include "editor/editing_context/timeline_selection.h"
#include "editor/timeline/timeline_trims.h"
#include "editor/clips/clip_source_durations.h"
#include "media/media_probe.h"
#include "project/file_system.h"
#include "project/media_gallery_rules.h"
#include "project/media_library_backfill.h"
#include "project/timeline_queries.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <cmath>

namespace frambolt {

namespace {

// Slack in seconds, about 0.004, given to every lookup here of the clip at the playhead, so that
// appends, replacement drops and trace matching agree on which clip that is.
constexpr double kClipAtPlayheadTolerance = 1.0 / 240.0;
// The title of the alert that names the files an import refused.
constexpr QLatin1String kImportFailedTitle("Import Failed");

// Clips longer than 0.01 s whose file exists, by start (stable).
std::vector<TimelineClip> usableClips(const std::vector<TimelineClip>& clips)
{
    // A clip without its file is left out here, which is why the callers use this list for
    // measuring and for session clips, but keep the project's own camera clips from the unfiltered
    // track.
    std::vector<TimelineClip> out;
    for (const TimelineClip& clip : clips)
        if (clip.duration > 0.01 && fileExistsAtURL(clip.sourceURL))
            out.push_back(clip);
    // Callers rely on this order: front() is read as the earliest start and back() as the clip
    // that ends the track. Clips with equal starts keep their track order.
    std::stable_sort(out.begin(), out.end(), [](const TimelineClip& a, const TimelineClip& b) {
        return a.startTime < b.startTime;
    });
    return out;
}

// Drops nothing, unlike usableClips, and sorts its own copy, so the caller's track keeps its
// order.
std::vector<TimelineClip> sortedByStart(std::vector<TimelineClip> clips)
{
    std::stable_sort(clips.begin(), clips.end(), [](const TimelineClip& a, const TimelineClip& b) {
        return a.startTime < b.startTime;
    });
    return clips;
}

// What an append builds on: a copy of the timeline (the look on screen written back onto its
// segment first) with its screen clips taken out of the copy's track, which the append fills
// again, and laid end to end, and its camera clips by start, offline ones too: their files
// may come back. None without a screen and a camera track.
struct AppendWorkingCopy {
    // The two track pointers below point into this member. Copying the struct would leave the
    // copy's pointers aimed at the first one's tracks, which is why it is handed round behind a
    // unique_ptr. Once the timeline is moved out for the commit, the pointers must not be used any
    // more.
    TimelineProject timeline;
    TimelineTrack* screenTrack = nullptr;
    TimelineTrack* cameraTrack = nullptr;
    std::vector<TimelineClip> screenClips;
    // Stays unchanged through the append: it is the "before" list that
    // synchronizeLinkedCameraAudioTrack gets beside the updated camera clips.
    std::vector<TimelineClip> previousCameraClips;
};

std::unique_ptr<AppendWorkingCopy> appendWorkingCopy(TimelineEditingContext& context,
                                                     const TimelineProject& timeline)
{
    // Has to come before the copy. The callers pass state().editorTimeline itself, so the look
    // written back here is seen through the reference and lands in the copy. With a timeline
    // copied by the caller beforehand, the append would commit the segment without its latest
    // look.
    context.flushCurrentEditorStateToOwnedScreenClipIfNeeded();
    auto copy = std::make_unique<AppendWorkingCopy>();
    copy->timeline = timeline;
    copy->screenTrack = firstTrack(copy->timeline, TimelineTrackKind::screen);
    copy->cameraTrack = firstTrack(copy->timeline, TimelineTrackKind::camera);
    if (!copy->screenTrack || !copy->cameraTrack)
        return nullptr;
    copy->screenClips = normalizedContiguousScreenClips(std::move(copy->screenTrack->clips));
    // A moved-from vector may hold anything, so only this makes the track empty for certain until
    // the append assigns its new clips.
    copy->screenTrack->clips.clear();
    copy->previousCameraClips = sortedByStart(copy->cameraTrack->clips);
    return copy;
}

double clipEnd(const TimelineClip& clip)
{
    return clip.startTime + clip.duration;
}

// Sets identity, name, source and place only; the look is the caller's to add. The name is the
// plain file name, and applyMediaLibraryRelocationsToCurrentEditor later compares against just
// that to see whether a clip was renamed by hand.
TimelineClip newClip(const QUrl& url, double start, double duration)
{
    TimelineClip clip;
    clip.id = QUuid::createUuid();
    clip.name = QFileInfo(url.path()).fileName();
    clip.sourceURL = url;
    clip.startTime = start;
    clip.duration = duration;
    return clip;
}

// A segment's look with the zoom and scene transition reset and no annotations.
ZelEditorState freshSegmentState(ZelEditorState state, double clipDuration)
{
    // Annotations, zoom and scene transition belong to the segment the look was taken from, so an
    // appended one must not inherit them. The zoom reset is given at least 0.05 s, even for a
    // length of 0.
    state.annotations.clear();
    resetZoomFields(state, std::max(clipDuration, 0.05));
    state.sceneTransitionStyleRawValue.reset();
    state.sceneTransitionAnimationDuration.reset();
    state.sceneTransitionAnimationTimingRawValue.reset();
    return state;
}

double audioFileDuration(const QUrl& url)
{
    const auto info = MediaProbe::probe(url.toLocalFile());
    if (info && std::isfinite(info->durationSeconds) && info->durationSeconds > 0.05)
        return info->durationSeconds;
    return 2;
}

// A reference rewritten by the library's moves (old path → new URL).
std::optional<QUrl> relocated(const std::optional<QUrl>& url,
                              const std::map<QString, QUrl>& relocations)
{
    if (!url)
        return url;
    // The keys are local paths, so the reference is standardized first; another spelling of the
    // same path would find no entry. A reference that was not moved comes back as it was, not
    // standardized, so comparing old and new shows a difference only for real moves.
    const auto found = relocations.find(FileSystem::standardizedFileURL(*url).toLocalFile());
    return found == relocations.end() ? url : std::optional<QUrl>(found->second);
}

// Rewrites the file references a look holds: cursor images, both uploaded backgrounds and the
// fills of its annotations. A new file reference in the look needs a line here too, or it keeps
// the old path after the library is tidied.
ZelEditorState relocatedState(ZelEditorState state, const std::map<QString, QUrl>& relocations)
{
    state.cursorCustomImageURL = relocated(state.cursorCustomImageURL, relocations);
    // relocated() gives none only for none, and here it gets a URL each time, so its result can be
    // dereferenced without a check.
    if (state.cursorCustomImageURLsByKind)
        for (auto& [kind, url] : *state.cursorCustomImageURLsByKind)
            url = *relocated(url, relocations);
    state.uploadedBackgroundURL = relocated(state.uploadedBackgroundURL, relocations);
    state.uploadedBackgroundVideoURL = relocated(state.uploadedBackgroundVideoURL, relocations);
    for (auto& annotation : state.annotations)
        annotation.rectFillMediaURL = relocated(annotation.rectFillMediaURL, relocations);
    return state;
}

// The import controllers of the open editors, main thread only.
std::vector<QPointer<ImportController>>& openEditors()
{
    static std::vector<QPointer<ImportController>> editors;
    // Controllers do not sign off when they are destroyed; their QPointer turns null and is
    // dropped at the next call. Since every call may erase entries, a loop that runs editor code
    // must go over a copy of the list.
    std::erase_if(editors, [](const QPointer<ImportController>& e) { return e.isNull(); });
    return editors;
}

// The libraries tidied in this session. Files this application adds land in their kind
// folders, so a library is walked once a session (and when a project loads); after that only a
// run that stopped midway, as the library's journal shows, brings the next one. Any thread:
// the gallery prepares its library on a worker.
class TidiedMediaLibraries {
public:
    static TidiedMediaLibraries& shared()
    {
        // The language makes the first initialisation of a local static thread-safe, which matters
        // because the first call may come from a worker.
        static TidiedMediaLibraries libraries;
        return libraries;
    }
    bool contains(const QString& root) const
    {
        // The lock covers this one lookup. That nothing slips in between contains() and a later
        // insert() is ensured by the mutex in prepareSharedMediaLibraryOnDisk, not here.
        std::lock_guard lock(m_mutex);
        return m_roots.contains(root);
    }
    void insert(const QString& root)
    {
        std::lock_guard lock(m_mutex);
        m_roots.insert(root);
    }

private:
    mutable std::mutex m_mutex;
    // Standardized local paths, compared as plain strings: the same folder spelled differently
    // would count as a library not yet tidied.
    QSet<QString> m_roots; // guarded by m_mutex
};

} // namespace

// The disk half of preparing the shared library: the folder created and, unless this session
// tidied it already, its files tidied.
struct SharedMediaLibraryPreparation {
    // An error here ends the preparation and leaves `backfill` empty as well, so look at `root`
    // first: an empty `backfill` means "nothing to tidy" only when `root` holds a URL.
    std::expected<QUrl, FileSystemError> root; // standardized
    // The tidying run; none when it was not needed.
    std::optional<std::expected<MediaLibraryBackfill, FileSystemError>> backfill;
};

namespace {

// Any thread; one at a time, so two preparations never move the same files at once.
SharedMediaLibraryPreparation prepareSharedMediaLibraryOnDisk()
{
    // Held for the whole run, disk work included, so a preparation on the main thread waits for
    // one on a worker. Nothing done under this lock may wait for the main thread, or the two would
    // block each other for good.
    static std::mutex running;
    std::lock_guard lock(running);
    SharedMediaLibraryPreparation preparation;
    const auto root = FileSystem::framboltMediaDirectory();
    if (!root) {
        preparation.root = std::unexpected(root.error());
        return preparation;
    }
    // Standardized before it is used as a key, so that contains() and insert() see one spelling of
    // the folder.
    preparation.root = FileSystem::standardizedFileURL(*root);
    const QString rootPath = preparation.root->toLocalFile();
    TidiedMediaLibraries& tidied = TidiedMediaLibraries::shared();
    // The walk is skipped only when both hold: this session has tidied the folder, and the journal
    // shows no run that stopped midway.
    if (tidied.contains(rootPath) && !framboltMediaLibraryHasUnfinishedMoves())
        return preparation;
    // Two layers from here on: the optional says that a run took place, the expected inside
    // whether the run as a whole worked. The files have moved by the time this returns, so the
    // result has to reach finishSharedMediaLibraryPreparation, which passes the new paths to the
    // favorites and the open editors.
    preparation.backfill = FileSystem::backfillFramboltMediaLibrary();
    // A move that failed is tried again by the next preparation.
    if (*preparation.backfill && (*preparation.backfill)->failures.empty())
        tidied.insert(rootPath);
    return preparation;
}

} // namespace

// --- library ---------------------------------------------------------------------------

ImportController::ImportController(EditorCommitPort& editor,
                                   EditorStateWriter<BackgroundMediaState> backgroundMedia,
                                   const TimelineLength& timeline, Hooks hooks,
                                   std::chrono::milliseconds progressDelay, QObject* parent)
    : QObject(parent), m_editor(editor), m_backgroundMedia(std::move(backgroundMedia)),
      m_timeline(timeline), m_hooks(std::move(hooks)), m_mediaImportProgressDelay(progressDelay)
{
    // From now on a tidying run started by another window rewrites this editor's references as
    // well.
    openEditors().push_back(this);
}

ImportController::~ImportController()
{
    m_mediaImportQueue.reset(); // no import result arrives while the rest is torn down
}

// An empty function sends the lines back to the lcEditor log category.
void ImportController::setMediaImportLog(std::function<void(const QString&)> log)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_mediaImportLog = std::move(log);
}

// The prefix is added in this one place, so the lines collected by DroppedMediaFiles and by the
// import queue have to come without it.
void ImportController::logMediaImport(const QString& line)
{
    const QString text = QStringLiteral("Editor: ") + line;
    if (m_mediaImportLog)
        m_mediaImportLog(text);
    else
        qCInfo(lcEditor).noquote() << text;
}

void ImportController::setMediaGalleryFavorite(const QString& itemID, bool favorite)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    MediaGalleryFavorites::shared().setFavorite(itemID, favorite);
}

const MediaGalleryState& ImportController::mediaGallery() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The model is made on first use, and a const getter can do that only through the cast.
    // Reading the gallery's state may therefore create the model and wire its hooks.
    return const_cast<ImportController*>(this)->mediaGalleryModel().state();
}

// Makes the gallery model on first use and connects it with this controller. The hooks capture
// `this` without a guard, which holds because the model is a member and goes down with the
// controller.
MediaGalleryModel& ImportController::mediaGalleryModel()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_mediaGalleryModel) {
        MediaGalleryModel::Hooks hooks;
        // Preparation in two steps: the outer function does the disk work and returns a second
        // one, which reports and applies the moves and gives the library's folder, or none when it
        // cannot be used.
        hooks.prepareLibrary = [this]() -> std::function<std::optional<QString>()> {
            // On a worker: the disk work touches nothing of this window; the rest runs on the
            // main thread while the model, and so this window, lives.
            auto preparation =
                std::make_shared<SharedMediaLibraryPreparation>(prepareSharedMediaLibraryOnDisk());
            // std::function copies what it holds; through the shared_ptr such copies share one
            // preparation instead of duplicating its list of moves.
            return [this, preparation]() -> std::optional<QString> {
                const auto prepared = finishSharedMediaLibraryPreparation(*preparation);
                if (!prepared)
                    return std::nullopt;
                return prepared->directory.toLocalFile();
            };
        };
        hooks.log = [this](const QString& line) { logMediaImport(line); };
        hooks.appendScreenMedia = [this](const std::vector<QUrl>& urls) {
            appendScreenMedia(urls);
        };
        hooks.appendStandaloneAudioClips = [this](const std::vector<QUrl>& urls) {
            appendStandaloneAudioClips(urls);
        };
        // Closes a sheet only when it shows the item `id`; a sheet on another item stays open. The
        // member is read directly here, so this hook must not run from the model's constructor:
        // m_mediaGalleryModel is assigned only after that has returned.
        hooks.closeSheetsShowing = [this](const QString& id) {
            const auto& preview = m_mediaGalleryModel->previewItem();
            if (preview && preview->id() == id)
                m_hooks.sheets.setMediaGalleryPreviewShown(false);
            const auto& optimized = mediaGalleryOptimization().item();
            if (optimized && optimized->id() == id)
                m_hooks.sheets.dismissMediaGalleryOptimization();
        };
        hooks.presentPreview = [this] { m_hooks.sheets.setMediaGalleryPreviewShown(true); };
        m_mediaGalleryModel = std::make_unique<MediaGalleryModel>(std::move(hooks));
        // Imports and optimizations ask for a reload through this signal rather than by calling
        // the model, so asking for one does not create a model that nobody has used yet.
        connect(this, &ImportController::mediaGalleryReloadRequested, m_mediaGalleryModel.get(),
                &MediaGalleryModel::reload);
    }
    return *m_mediaGalleryModel;
}

// Both halves in a row on the main thread, which waits for the disk work. The gallery splits the
// same two halves between a worker and the main thread.
std::optional<ImportController::PreparedMediaLibrary> ImportController::prepareSharedMediaLibrary()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return finishSharedMediaLibraryPreparation(prepareSharedMediaLibraryOnDisk());
}

// The main-thread half: logs what went wrong and spreads the moves. It gives none only when the
// folder or the run as a whole failed. Single files that could not be moved are logged, and the
// library is used all the same.
std::optional<ImportController::PreparedMediaLibrary>
ImportController::finishSharedMediaLibraryPreparation(
    const SharedMediaLibraryPreparation& preparation)
{
    if (!preparation.root) {
        logMediaImport(QStringLiteral("Failed to prepare shared media library: ") +
                       preparation.root.error().description());
        return std::nullopt;
    }
    const QUrl rootURL = *preparation.root;
    // No run was needed: the library is ready and no path has changed.
    if (!preparation.backfill)
        return PreparedMediaLibrary{rootURL, {}};
    const auto& backfill = *preparation.backfill;
    if (!backfill) {
        logMediaImport(QStringLiteral("Failed to prepare shared media library: ") +
                       backfill.error().description());
        return std::nullopt;
    }
    for (const FileSystemError& failure : backfill->failures)
        logMediaImport(QStringLiteral("Failed to organize shared media file: ") +
                       failure.description());
    if (!backfill->moved.empty()) {
        // The files already lie at their new paths, so whatever keeps a path has to follow now:
        // first the favorites, which the editors share, then each open editor's timeline.
        MediaGalleryFavorites::shared().relocate(backfill->moved);
        // Goes over a copy of the list, because the calls below run editor code that may reach
        // openEditors() again, and its pruning would invalidate the iterators. The null check
        // covers an editor destroyed during the loop. This controller is in the list too.
        for (const QPointer<ImportController>& editor : std::vector(openEditors()))
            if (editor)
                editor->applyMediaLibraryRelocationsToCurrentEditor(backfill->moved);
        logMediaImport(
            QStringLiteral("Organized %1 shared media file(s) into Images/Videos/Sounds/JSON.")
                .arg(backfill->moved.size()));
    }
    return PreparedMediaLibrary{rootURL, backfill->moved};
}

// Rewrites every clip's source, applied audio, original audio and look in a copy of this editor's
// timeline, and puts the copy in place only when a reference really changed.
void ImportController::applyMediaLibraryRelocationsToCurrentEditor(
    const std::map<QString, QUrl>& relocations)
{
    const EditorChangeScope scope(m_editor);
    // The look on screen lives in its segment from here on, so rewriting the timeline covers
    // the background, the fills and the cursor images shown now.
    context().flushCurrentEditorStateToOwnedScreenClipIfNeeded();
    TimelineProject timeline = state().editorTimeline;
    for (TimelineTrack& track : timeline.tracks) {
        for (TimelineClip& clip : track.clips) {
            if (const auto moved = relocated(clip.sourceURL, relocations);
                moved && *moved != clip.sourceURL) {
                // The name follows the file only if it was the file's name. A clip "Intro.mp4"
                // whose file becomes "Intro-2.mp4" is renamed with it, while one the user called
                // "Opening" keeps its name. The test needs the old URL, so it comes before
                // sourceURL is overwritten.
                if (clip.name == QFileInfo(clip.sourceURL.path()).fileName())
                    clip.name = QFileInfo(moved->path()).fileName();
                clip.sourceURL = *moved;
            }
            clip.appliedAudioSourceURL = relocated(clip.appliedAudioSourceURL, relocations);
            if (clip.audioProcessingMetadata)
                clip.audioProcessingMetadata->originalSourceURL =
                    relocated(clip.audioProcessingMetadata->originalSourceURL, relocations);
            if (clip.editorState)
                clip.editorState = relocatedState(*clip.editorState, relocations);
        }
    }
    // No reference pointed at a moved file, so there is nothing to save or announce.
    if (timeline == state().editorTimeline)
        return;
    context().state().editorTimeline = std::move(timeline);
    // The look on screen still holds the old paths. It is loaded again from its rewritten segment,
    // as the next flush would otherwise write the old paths back over the new ones.
    if (const auto owner = context().ownerScreenClipID())
        context().applyEditorStateForScreenClip(*owner, false, true);
    // Saved right away instead of with the next edit: the files have moved already, and a project
    // on disk with the old paths would not find them.
    context().runSaveChain();
    m_editor.timelineEditDidChange();
}

// The blocking form of the import below. The completion writes into a local variable by reference,
// so this must not return before it has run; the loop sees to that. When the completion runs at
// once, as with no supported file, the loop is not entered.
MediaGalleryImportResult
ImportController::importMediaIntoSharedLibrary(const std::vector<QUrl>& urls)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    std::optional<MediaGalleryImportResult> delivered;
    importMediaIntoSharedLibraryInBackground(
        urls, [&delivered](const MediaGalleryImportResult& result) { delivered = result; });
    while (!delivered)
        waitForMediaImports();
    return *delivered;
}

// The completion may run before this returns, with an empty result when no file is supported or
// with a failure when the library cannot be prepared; otherwise the queue calls it later. Callers
// must therefore have everything the completion needs ready before they call.
void ImportController::importMediaIntoSharedLibraryInBackground(
    const std::vector<QUrl>& urls, std::function<void(const MediaGalleryImportResult&)> completion)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const std::vector<QUrl> supported = MediaGalleryRules::supportedMediaGalleryURLs(urls);
    if (supported.empty()) {
        completion({});
        return;
    }
    // Done before the files are queued, so the moves of a tidying run have reached the open
    // editors before new files come into the library.
    if (!prepareSharedMediaLibrary()) {
        logMediaImport(QStringLiteral("Failed to create Media library"));
        MediaGalleryImportResult failed;
        failed.failureMessages.push_back(QStringLiteral("Failed to create Media library"));
        completion(failed);
        return;
    }
    // One queue for the controller's lifetime, made by the first import that has something to do.
    // Its callbacks capture `this`, which is why the destructor resets it first.
    if (!m_mediaImportQueue) {
        m_mediaImportQueue = std::make_unique<MediaImportQueue>(m_mediaImportProgressDelay);
        connect(m_mediaImportQueue.get(), &MediaImportQueue::progressTextChanged, this,
                [this] { m_editor.announceStateChanged(); });
    }
    // The order in the callback: log lines, then the gallery's reload if at least one file came
    // in, then the caller. Once the completion runs, the reload has already been asked for.
    m_mediaImportQueue->enqueue(supported, [this, completion = std::move(completion)](
                                               const MediaGalleryImportResult& result) {
        for (const QString& line : result.logLines)
            logMediaImport(line);
        if (result.importedCount > 0)
            emit mediaGalleryReloadRequested();
        completion(result);
    });
}

// Made on first use like the gallery model, with hooks that lead back to this controller: the
// sheets are shown and hidden through m_hooks, and status and reload go through the gallery.
MediaGalleryOptimization& ImportController::mediaGalleryOptimization()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_mediaGalleryOptimization) {
        MediaGalleryOptimization::Hooks hooks;
        hooks.setOptimizingMedia = [this](bool running) {
            m_hooks.sheets.setOptimizingMedia(running);
        };
        hooks.setSheetShown = [this](bool shown) {
            m_hooks.sheets.setMediaGalleryOptimizationShown(shown);
        };
        hooks.dismissPreview = [this] { m_hooks.sheets.setMediaGalleryPreviewShown(false); };
        // The gallery's last previewed item (closing a preview that is not shown is harmless).
        hooks.previewedFile = [this]() -> std::optional<QUrl> {
            const auto& preview = mediaGalleryModel().previewItem();
            return preview ? std::optional(preview->url) : std::nullopt;
        };
        // The items built here from a path alone serve only to get the id() under which a
        // thumbnail is kept; their other fields stay empty.
        hooks.reportSuccess = [this](const QString& message,
                                     const std::vector<QString>& changedPaths) {
            const EditorChangeScope scope(m_editor);
            // The changed files' cards make their thumbnails again.
            for (const QString& path : changedPaths)
                mediaGalleryModel().thumbnails().forget(
                    MediaGalleryItem{QUrl::fromLocalFile(path), {}, {}, {}, 0}.id());
            mediaGalleryModel().setStatus(message, false);
            // Comes after the old thumbnails were forgotten, so the reloaded cards cannot pick up
            // pictures of the files as they were before.
            emit mediaGalleryReloadRequested();
            m_editor.announceStateChanged();
        };
        hooks.changed = [this] { m_editor.announceStateChanged(); };
        m_mediaGalleryOptimization = std::make_shared<MediaGalleryOptimization>(std::move(hooks));
    }
    return *m_mediaGalleryOptimization;
}

// Empty as long as nothing was queued; asking does not create the queue.
QString ImportController::mediaImportProgressText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_mediaImportQueue ? m_mediaImportQueue->progressText() : QString();
}

// Blocks the main thread until the queue is idle, and returns at once when there is no queue.
void ImportController::waitForMediaImports()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_mediaImportQueue)
        m_mediaImportQueue->waitForIdle();
}

// Fills the library only: unlike an editor drop, nothing is appended to the timeline, and the
// outcome shows in the gallery's status line.
void ImportController::importMediaGalleryAssets(const std::vector<QUrl>& urls,
                                                std::vector<QUrl> temporaryFiles)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    importMediaIntoSharedLibraryInBackground(
        urls, [this, temporaryFiles](const MediaGalleryImportResult& result) {
            // Only now may the temporary files go: the queue reads them after
            // importMediaGalleryAssets has returned. They are removed whether the import worked or
            // not.
            DroppedMediaFiles::removeTemporaryImportedMedia(temporaryFiles);
            const EditorChangeScope scope(m_editor);
            // The status also sets the threshold for the message below. With an error status one
            // refusal gives 1 > 1, so no message is shown beside the status line, while two give 2
            // > 1 and both are listed. With any other status a single refusal is enough (1 > 0).
            const MediaGalleryStatus status = mediaGalleryImportStatus(result);
            MediaGalleryModel& gallery = mediaGalleryModel();
            if (result.importedCount > 0)
                gallery.setCurrentPageIndex(0);
            gallery.setStatus(status.message, status.isError);
            for (const QString& failure : result.failureMessages)
                logMediaImport(QStringLiteral("Media gallery import failed: ") + failure);
            // The status line names at most the first refusal (none beside a count of the
            // files that came in): the editor's message names every refused file and why.
            if (result.failureMessages.size() > (status.isError ? 1u : 0u))
                m_editor.showStatusMessage(
                    QStringList(result.failureMessages.begin(), result.failureMessages.end())
                        .join(QLatin1Char('\n')),
                    QString(kImportFailedTitle));
            m_editor.announceStateChanged();
        });
}

// Logs each refusal and shows them all in one message, one per line. Without refusals it does
// nothing, so completions can call it for every result.
void ImportController::showMediaImportFailures(const MediaGalleryImportResult& result)
{
    for (const QString& failure : result.failureMessages)
        logMediaImport(QStringLiteral("Media import failed: ") + failure);
    if (result.failureMessages.empty())
        return;
    const EditorChangeScope scope(m_editor);
    QStringList lines(result.failureMessages.begin(), result.failureMessages.end());
    m_editor.showStatusMessage(lines.join(QLatin1Char('\n')), QString(kImportFailedTitle));
    m_editor.announceStateChanged();
}

// --- drops and pastes ------------------------------------------------------------------

bool ImportController::handleEditorDrop(const QMimeData& data)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The files have to be resolved now, while `data` is at hand: the import finishes after the
    // drop event is over, when the QMimeData may be gone.
    auto resolved = DroppedMediaFiles::resolve(data);
    if (!resolved)
        return false;
    importDroppedEditorFiles(std::move(*resolved));
    // True means that the drop was taken on, not that its files came in; refusals are shown when
    // the import completes.
    return true;
}

// Screen media goes first because sounds are cut to the end of the timeline. With a 10 s video and
// a 30 s sound dropped on an empty timeline, the sound is laid against an end of 10 s; the other
// way round it would be cut to the 0.1 s that stands for an empty timeline.
void ImportController::appendImportedMedia(const std::vector<QUrl>& libraryURLs)
{
    const auto screen = MediaGalleryRules::supportedScreenMediaURLs(libraryURLs);
    if (!screen.empty())
        appendScreenMedia(screen);
    const auto audio = MediaGalleryRules::supportedStandaloneAudioURLs(libraryURLs);
    if (!audio.empty())
        appendStandaloneAudioClips(audio);
}

void ImportController::importDroppedEditorFiles(ResolvedDroppedFiles files)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (const QString& line : files.logLines)
        logMediaImport(line);
    // JSON files, told by their suffix in any case, take a route of their own: they change a
    // segment's zoom instead of becoming a clip, and do not go through the import queue.
    std::vector<QUrl> traces;
    std::vector<QUrl> media;
    for (const QUrl& url : files.urls)
        (QFileInfo(url.path()).suffix().toLower() == QLatin1String("json") ? traces : media)
            .push_back(url);
    // A video's sidecar comes along with the video; it is not imported a second time.
    QSet<QString> sidecarNames;
    for (const QUrl& url : media) {
        // For Demo.mp4 with Demo.mouse-trace.json beside it, "demo.mouse-trace.json" is noted and
        // a dropped JSON of that name is left out. If the file is not beside the video on disk,
        // the dropped JSON stays and is applied on its own. A name such as ".mp4" has an empty
        // base name and so no sidecar.
        const QFileInfo info(url.toLocalFile());
        const QString sidecar = info.completeBaseName().isEmpty()
                                    ? QString()
                                    : FramboltMediaFolders::deletingPathExtension(info.fileName()) +
                                          QStringLiteral(".mouse-trace.json");
        if (!sidecar.isEmpty() && QFileInfo::exists(info.dir().filePath(sidecar)))
            sidecarNames.insert(sidecar.toLower());
    }
    std::erase_if(traces, [&](const QUrl& url) {
        return sidecarNames.contains(QFileInfo(url.path()).fileName().toLower());
    });
    const std::vector<QUrl> temporary = files.temporaryFiles;
    // Without media there is nothing to queue. The traces are read and applied before
    // importDroppedMouseTraceJSONs returns, so the temporary files can be removed right after it.
    if (media.empty()) {
        if (!traces.empty())
            importDroppedMouseTraceJSONs(traces);
        DroppedMediaFiles::removeTemporaryImportedMedia(temporary);
        return;
    }
    importMediaIntoSharedLibraryInBackground(
        media, [this, traces, temporary](const MediaGalleryImportResult& result) {
            // The clips are appended before the traces are applied, since a trace dropped together
            // with its video can only be matched once that video has a segment on the timeline.
            // The refusals come last, after any message of the trace import.
            DroppedMediaFiles::removeTemporaryImportedMedia(temporary);
            appendImportedMedia(result.importedURLs);
            if (!traces.empty())
                importDroppedMouseTraceJSONs(traces);
            showMediaImportFailures(result);
        });
}

bool ImportController::pasteScreenMediaFromClipboard(const QMimeData& clipboard)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ResolvedDroppedFiles files;
    // Supported files on the clipboard come before its picture, and the picture before its movie;
    // later sources are tried only when the earlier ones gave nothing.
    files.urls = MediaGalleryRules::supportedImportedMediaURLs(
        DroppedMediaFiles::clipboardFileURLs(clipboard));
    if (files.urls.empty()) {
        auto written =
            DroppedMediaFiles::writeClipboardImageToTemporaryFile(clipboard, &files.logLines);
        if (!written)
            written =
                DroppedMediaFiles::writeClipboardMovieToTemporaryFile(clipboard, &files.logLines);
        // The lines are logged here only because the paste ends here. Otherwise
        // importDroppedEditorFiles logs them, and doing it in both places would write them twice.
        if (!written) {
            for (const QString& line : files.logLines)
                logMediaImport(line);
            return false;
        }
        // The written file is listed twice on purpose: as the file to import and as the one to
        // remove afterwards.
        files.urls.push_back(*written);
        files.temporaryFiles.push_back(*written);
    }
    importDroppedEditorFiles(std::move(files));
    return true;
}

bool ImportController::handlePreviewScreenReplacementDrop(const QMimeData& data)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The segment under the playhead is replaced, or the selected one when the playhead is on
    // none.
    const auto clips = editorScreenClips(state().editorTimeline);
    std::optional<QUuid> target;
    if (const TimelineClip* at =
            timelineClipAt(state().playbackTime, clips, kClipAtPlayheadTolerance))
        target = at->id;
    else
        target = state().selection.selectedScreenClipID;
    // Decided before resolve(), because that may write temporary files, and giving up after it
    // would mean having to remove them.
    if (!target)
        return false;
    auto resolved = DroppedMediaFiles::resolve(data);
    if (!resolved)
        return false;
    for (const QString& line : resolved->logLines)
        logMediaImport(line);
    // The import ends later, so the completion keeps copies: the temporary files to remove and the
    // target's ID instead of a pointer into `clips`. If the segment is gone by then,
    // replaceScreenClipSource finds no such ID and changes nothing.
    const std::vector<QUrl> temporary = resolved->temporaryFiles;
    importMediaIntoSharedLibraryInBackground(
        resolved->urls, [this, temporary, target](const MediaGalleryImportResult& result) {
            DroppedMediaFiles::removeTemporaryImportedMedia(temporary);
            showMediaImportFailures(result);
            // One segment takes one source: the first screen file is used, and any others simply
            // stay in the library.
            const auto screen = MediaGalleryRules::supportedScreenMediaURLs(result.importedURLs);
            if (screen.empty())
                return;
            const EditorChangeScope scope(m_editor);
            {
                // The inner block ends this selection write before the segment is replaced, so the
                // commit that follows does not run in the middle of it.
                const TimelineEditingContext::SelectionWrite selectionWrite(context());
                context().state().selection.selectedScreenClipID = *target;
            }
            replaceScreenClipSource(*target, screen.front());
        });
    return true;
}

// Gives a segment another file while it keeps its ID, its look and, as far as the new file allows,
// its trim and length. An unknown ID changes nothing.
void ImportController::replaceScreenClipSource(const QUuid& targetClipID, const QUrl& url)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const TimelineTrack* track = firstTrack(state().editorTimeline, TimelineTrackKind::screen);
    if (!track)
        return;
    std::vector<TimelineClip> clips = track->clips;
    const auto found = std::find_if(clips.begin(), clips.end(),
                                    [&](const TimelineClip& c) { return c.id == targetClipID; });
    if (found == clips.end())
        return;
    const EditorChangeScope scope(m_editor);
    const double sourceLength = mediaDurationForScreenClip(url);
    TimelineClip& clip = *found;
    clip.sourceURL = url;
    clip.name = QFileInfo(url.path()).fileName();
    if (MediaGalleryRules::isVideoFile(url)) {
        const double rate = clampedPlaybackRate(clip.zoomPlaybackRate);
        // Keeps the trim but leaves at least 0.05 s of source. At normal speed, a clip showing 8 s
        // from offset 10 and given a 15 s file keeps offset 10 and shrinks to the 5 s that are
        // left. With a 6 s file the offset drops to 5.95 and 0.05 s remain. A longer file does not
        // lengthen the clip, as `current` caps it.
        clip.sourceStartOffset =
            std::min(std::max(sourceLength - 0.05, 0.0), std::max(clip.sourceStartOffset, 0.0));
        // Limits on the source are the timeline's 0.05 s times the playback rate: at double speed,
        // 0.1 s of source are needed to fill 0.05 s of timeline.
        const double minimumSpan = 0.05 * rate;
        const double available = std::max(sourceLength - clip.sourceStartOffset, minimumSpan);
        const double current = std::max(screenClipSourceDuration(clip), minimumSpan);
        clip.duration = screenClipTimelineDuration(std::min(available, current), rate);
    } else {
        // A picture has no source time to trim, so the offset goes back to 0 and the segment keeps
        // its place and length.
        clip.sourceStartOffset = 0;
        clip.duration = std::max(clip.duration, 0.05);
    }
    // Laid end to end here rather than by the commit: the commit's 0.1 s floor would lengthen
    // a clip cut to the last 0.05 s of a short replacement.
    m_editor.commitScreenTrackClips(normalizedContiguousScreenClips(std::move(clips), targetClipID),
                                    {true, false, std::nullopt});
    if (context().services().synchronizeScreenMedia)
        context().services().synchronizeScreenMedia(true);
}

// --- appends ---------------------------------------------------------------------------

void ImportController::appendScreenMedia(const std::vector<QUrl>& urls)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const std::vector<QUrl> files = MediaGalleryRules::supportedScreenMediaURLs(urls);
    if (files.empty())
        return;
    const EditorChangeScope scope(m_editor);
    // From here on the work is done on this copy. The project gets the result only through
    // commitTimeline at the end, so returning when nothing was added drops the copy and leaves the
    // segments as they are.
    const auto copy = appendWorkingCopy(context(), state().editorTimeline);
    if (!copy)
        return;
    TimelineProject& timeline = copy->timeline;
    TimelineTrack* screenTrack = copy->screenTrack;
    TimelineTrack* cameraTrack = copy->cameraTrack;
    std::vector<TimelineClip>& screenClips = copy->screenClips;
    const std::vector<TimelineClip>& previousCameraClips = copy->previousCameraClips;
    std::vector<TimelineClip> cameraClips = previousCameraClips;
    const double playhead = state().playbackTime;
    // A copy and not a pointer, because screenClips grows in the loop and push_back may move its
    // elements.
    std::optional<TimelineClip> anchor;
    if (const TimelineClip* at = timelineClipAt(playhead, screenClips, kClipAtPlayheadTolerance))
        anchor = *at;
    double screenEnd = screenClips.empty() ? 0 : clipEnd(screenClips.back());
    // Only camera clips whose file exists count towards the end of the camera track; offline ones
    // are kept in cameraClips without pushing a new clip further back.
    const auto usableCamera = usableClips(cameraTrack->clips);
    double cameraEnd = usableCamera.empty() ? 0 : clipEnd(usableCamera.back());
    // Read once before the loop, so that every file of the drop starts from the same look.
    const ZelEditorState baseState = context().currentEditorState();
    // Segments of one length start with the same look, so they share it until one of them is
    // changed: a drop of many pictures then holds, and saves, one look rather than one each.
    std::map<double, decltype(TimelineClip::editorState)> freshLooks;
    // Links a camera file to the screen file before it in the same drop; the order of the files
    // therefore matters.
    std::optional<double> lastAppendedScreenStart;
    std::vector<QUuid> appendedIDs;
    bool added = false;
    for (const QUrl& url : files) {
        const double mediaDuration = mediaDurationForScreenClip(url);
        const QString stem =
            FramboltMediaFolders::deletingPathExtension(QFileInfo(url.path()).fileName());
        // The file name alone decides the track: "Talk Camera 2.mp4" goes over a segment on the
        // camera track, and everything else becomes a segment of its own.
        if (QLocale().toLower(stem).contains(QLatin1String("camera"))) {
            // The wanted start, by priority: with the screen clip this drop appended last, else at
            // the playhead inside the clip under it, else at the end of the camera track. Demo.mp4
            // followed by Demo-camera.mp4 thus begin together. For a clip from 4 to 10, a playhead
            // at 9.98 is pulled back to 9.95, and one at 3.998, found through the tolerance, is
            // raised to 4.
            double start = cameraEnd;
            if (lastAppendedScreenStart)
                start = *lastAppendedScreenStart;
            else if (anchor)
                start = std::min(std::max(playhead, anchor->startTime),
                                 anchor->startTime + std::max(anchor->duration, 0.05) - 0.05);
            TimelineClip clip = newClip(url, start, mediaDuration);
            // A camera clip lies over a screen segment. Without one the file is passed over and
            // only stays in the library.
            const TimelineClip* segment = screenSegment(clip, screenClips);
            if (!segment)
                continue;
            // Fits the clip into its segment with at least 0.05 s left. In a segment from 10 to
            // 16, an 8 s camera file wanted at 12 gets 12 to 16; wanted at 15.99 it starts at
            // 15.95 and lasts 0.05 s.
            const double segmentEnd = segment->startTime + std::max(segment->duration, 0.1);
            clip.startTime = std::min(segmentEnd - 0.05, std::max(start, segment->startTime));
            clip.duration = std::min(std::max(segmentEnd - clip.startTime, 0.05),
                                     std::max(mediaDuration, 0.05));
            cameraEnd = std::max(cameraEnd, clipEnd(clip));
            cameraClips.push_back(clip);
            added = true;
            continue;
        }
        TimelineClip clip = newClip(url, screenEnd, mediaDuration);
        // The key is the length because the zoom reset depends on it. try_emplace adds an empty
        // entry for a new length, and only then is the look worked out.
        auto [look, isNew] = freshLooks.try_emplace(mediaDuration);
        if (isNew)
            look->second = freshSegmentState(baseState, mediaDuration);
        clip.editorState = look->second;
        // Noted before the clip is moved into screenClips below; after the move its fields should
        // not be read any more.
        lastAppendedScreenStart = clip.startTime;
        screenEnd += clip.duration;
        appendedIDs.push_back(clip.id);
        screenClips.push_back(std::move(clip));
        added = true;
    }
    if (!added)
        return;
    // The order counts: the segments get their final places first, the camera clips are then
    // fitted to those places, the linked audio follows the camera clips, and the traces come last
    // because they look for their segments in the finished track.
    screenTrack->clips = normalizedContiguousScreenClips(std::move(screenClips));
    cameraTrack->clips = constrainedCameraClips(cameraClips, screenTrack->clips);
    // A copy, since the next call gets the whole timeline to change and a reference into one of
    // its tracks might not outlast that.
    const std::vector<TimelineClip> updatedCameraClips = cameraTrack->clips;
    synchronizeLinkedCameraAudioTrack(timeline, previousCameraClips, updatedCameraClips,
                                      context().services().media);
    // The result is ignored on purpose: a clip without a trace is the normal case, and a trace
    // that fails is logged by the callee without stopping the append.
    for (const QUuid& id : appendedIDs)
        applyMatchingMouseTraceToWorkingCopy(timeline, id, std::nullopt);
    m_editor.commitTimeline(std::move(timeline));
}

void ImportController::appendStandaloneAudioClips(const std::vector<QUrl>& urls)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const std::vector<QUrl> files = MediaGalleryRules::supportedStandaloneAudioURLs(urls);
    if (files.empty() || !firstTrack(state().editorTimeline, TimelineTrackKind::audio))
        return;
    const EditorChangeScope scope(m_editor);
    // An empty timeline counts as 0.1 s long, which leaves a valid range for the start below.
    const double end = std::max(m_timeline.timelineDuration(), 0.1);
    std::vector<TimelineClip> clips = standaloneEditorAudioClips(state().editorTimeline);
    // The playhead, held between 0 and 0.05 s before the end, so that the first sound has some
    // length left.
    double start = std::min(std::max(end - 0.05, 0.0), std::max(state().playbackTime, 0.0));
    ZelEditorState look = context().currentEditorState();
    look.annotations.clear();
    QUuid last;
    for (const QUrl& url : files) {
        // The sounds follow one another and are cut at the end of the timeline. With the end at 10
        // and the playhead at 8, sounds of 1.5 s and 4 s are placed at 8 for 1.5 s and at 9.5 for
        // 0.5 s.
        const double duration = std::min(std::max(end - start, 0.05), audioFileDuration(url));
        TimelineClip clip = newClip(url, start, duration);
        clip.editorState = look;
        last = clip.id;
        clips.push_back(std::move(clip));
        start = std::min(start + duration, end);
    }
    // Comes before the clips are applied, so that the entry holds the state to go back to. `files`
    // is not empty here, so `last` names a real clip when it is selected below.
    pushTimelineUndoEntry(context());
    applyStandaloneAudioTrackClips(context(), std::move(clips), true);
    frambolt::selectTimelineClip(context(), selection::Audio{last}, true);
    m_editor.timelineEditDidChange();
}

// Puts a captured session behind the last segment and returns the IDs of the clips added, screen
// clips first and then camera clips, or an empty list when nothing was. The clips keep the IDs
// they have in the session.
std::vector<QUuid> ImportController::appendCapturedSessionToTimeline(const EditorSession& session)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const TimelineTrack* sessionScreen = firstTrack(session.timeline, TimelineTrackKind::screen);
    if (!sessionScreen)
        return {};
    std::vector<TimelineClip> sessionScreenClips = usableClips(sessionScreen->clips);
    // A session delivered twice is appended once: its clips keep their IDs.
    if (const TimelineTrack* screen =
            firstTrack(state().editorTimeline, TimelineTrackKind::screen)) {
        // Compared by ID, so a session that is only partly on the timeline still brings in the
        // clips that are missing.
        std::erase_if(sessionScreenClips, [&](const TimelineClip& clip) {
            return std::any_of(screen->clips.begin(), screen->clips.end(),
                               [&](const TimelineClip& c) { return c.id == clip.id; });
        });
    }
    if (sessionScreenClips.empty())
        return {};
    const EditorChangeScope scope(m_editor);
    const auto copy = appendWorkingCopy(context(), state().editorTimeline);
    if (!copy)
        return {};
    TimelineProject& timeline = copy->timeline;
    TimelineTrack* screenTrack = copy->screenTrack;
    TimelineTrack* cameraTrack = copy->cameraTrack;
    std::vector<TimelineClip>& screenClips = copy->screenClips;
    const std::vector<TimelineClip>& existingCamera = copy->previousCameraClips;
    const double end = screenClips.empty() ? 0 : clipEnd(screenClips.back());
    // usableClips sorts by start, so the front clip is the earliest.
    const double firstStart = sessionScreenClips.front().startTime;
    const ZelEditorState live = context().currentEditorState();
    std::vector<QUuid> appendedIDs;
    // Taken by value: the session's clips must keep their own times, because rebasedCameraClips
    // needs them further down.
    for (TimelineClip clip : sessionScreenClips) {
        // Moves the session as a block behind the old end. With an end of 20, session clips
        // starting at 3 and 8 come to 20 and 25; normalizing the track afterwards closes any gap.
        clip.startTime = std::max(end + (clip.startTime - firstStart), 0.0);
        clip.duration = std::max(clip.duration, 0.1);
        // A clip that brings its own look keeps it, zoom included, without the annotations. One
        // without a look starts from the look on screen, reset for its length.
        if (clip.editorState)
            clip.editorState->annotations.clear();
        else
            clip.editorState = freshSegmentState(live, clip.duration);
        appendedIDs.push_back(clip.id);
        screenClips.push_back(std::move(clip));
    }
    screenTrack->clips = normalizedContiguousScreenClips(std::move(screenClips));
    std::vector<TimelineClip> sessionCamera;
    if (const TimelineTrack* track = firstTrack(session.timeline, TimelineTrackKind::camera))
        sessionCamera = usableClips(track->clips);
    std::vector<TimelineClip> camera = existingCamera;
    // The camera clips are timed against the session's own segments, so the call gets those
    // segments at their old times and the whole new screen track, which holds them under the same
    // IDs at their new ones.
    for (TimelineClip& clip :
         rebasedCameraClips(sessionCamera, sessionScreenClips, screenTrack->clips, std::nullopt))
        camera.push_back(std::move(clip));
    cameraTrack->clips = constrainedCameraClips(camera, screenTrack->clips);
    const std::vector<TimelineClip> updatedCamera = cameraTrack->clips;
    synchronizeLinkedCameraAudioTrack(timeline, existingCamera, updatedCamera,
                                      context().services().media);
    // Camera clips are reported only when they are still in the track after being fitted to the
    // segments.
    std::vector<QUuid> added = appendedIDs;
    for (const TimelineClip& clip : sessionCamera)
        if (findClip(updatedCamera, clip.id))
            added.push_back(clip.id);
    // The track is looked up afresh because synchronizeLinkedCameraAudioTrack was given the
    // timeline to change, and screenTrack may not have outlived that.
    for (const TimelineClip& clip : firstTrack(timeline, TimelineTrackKind::screen)->clips) {
        if (std::find(appendedIDs.begin(), appendedIDs.end(), clip.id) == appendedIDs.end())
            continue;
        // The session's sidecar belongs to its main recording only. Every other clip gets none
        // here and falls back to the sidecar found for its own file.
        std::optional<QUrl> preferred;
        if (session.mouseTraceSidecarURL && sameStandardizedFile(clip.sourceURL, session.sourceURL))
            preferred = FileSystem::standardizedFileURL(*session.mouseTraceSidecarURL);
        applyMatchingMouseTraceToWorkingCopy(timeline, clip.id, preferred);
    }
    m_editor.commitTimeline(std::move(timeline));
    // `end` is where the old timeline stopped, so the playhead goes to the start of what was
    // captured, with playback halted first. sessionScreenClips was not empty, so back() has an ID
    // to select.
    m_hooks.playback.stopPlayingHere();
    context().setPlaybackTime(end, true);
    frambolt::selectTimelineClip(context(), selection::Screen{appendedIDs.back()}, false);
    m_editor.announceStateChanged();
    return added;
}

// --- mouse traces ----------------------------------------------------------------------

bool ImportController::applyMatchingMouseTraceToWorkingCopy(
    TimelineProject& timeline, const QUuid& clipID, const std::optional<QUrl>& preferredTraceURL)
{
    // Changes only the `timeline` passed in, and the caller commits it. False stands both for
    // "nothing to apply" and for a failure; failures from reading the trace onwards are logged
    // here.
    TimelineTrack* screen = firstTrack(timeline, TimelineTrackKind::screen);
    if (!screen)
        return false;
    auto found = std::find_if(screen->clips.begin(), screen->clips.end(),
                              [&](const TimelineClip& c) { return c.id == clipID; });
    if (found == screen->clips.end() || !MediaGalleryRules::isVideoFile(found->sourceURL))
        return false;
    // Zoom keyframes already in the segment win over a trace, so appending a captured clip does
    // not overwrite them. The look is read through const because segments may share one, and
    // changing access could give this clip a copy of its own.
    if (const auto& look = std::as_const(found->editorState);
        look && !look->mediaZoomKeyframes.empty())
        return false;
    const std::optional<QUrl> traceURL =
        preferredTraceURL ? preferredTraceURL : MouseTraceZoomService::sidecarURL(found->sourceURL);
    if (!traceURL)
        return false;
    const auto fail = [&](const QString& why) {
        logMediaImport(QStringLiteral("Failed to import mouse trace for appended capture ") +
                       QFileInfo(found->sourceURL.path()).fileName() + QStringLiteral(": ") + why);
        return false;
    };
    const auto trace = MouseTraceZoomService::load(*traceURL);
    if (!trace)
        return fail(trace.error().description());
    // The look the zoom is built on: the segment's own, else the project's baseline, else the one
    // on screen.
    const ZelEditorState base =
        found->editorState
            ? *found->editorState
            : state().currentProjectBaselineEditorState.value_or(context().currentEditorState());
    const auto zoom = mouseTraceZoomState(*trace, *found, base, rawValue(state().canvasRatio));
    if (!zoom)
        return fail(zoom.error().description());
    // Comes after the keyframes were made and before the look is set. A trace that gives no zoom
    // is not copied into the library, and a failed copy leaves the segment as it was.
    if (const auto copied = copyMouseTraceIntoLibrary(*traceURL, found->sourceURL); !copied)
        return fail(copied.error().description());
    found->editorState = zoom->state;
    return true;
}

bool ImportController::importMatchingMouseTraceIfAvailable(
    const TimelineClip& clip, const std::optional<QUrl>& preferredTraceURL)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorChangeScope scope(m_editor);
    // Of `clip` only the ID is used; the segment itself is looked up in the current timeline, so
    // an older copy of the clip will do.
    TimelineProject timeline = state().editorTimeline;
    if (!applyMatchingMouseTraceToWorkingCopy(timeline, clip.id, preferredTraceURL))
        return false;
    context().state().editorTimeline = std::move(timeline);
    // When the look on screen belongs to this segment it is loaded again, so that the new zoom
    // shows and a later flush does not write the old look over it.
    if (context().ownerScreenClipID() == clip.id)
        context().applyEditorStateForScreenClip(clip.id, false, true);
    m_editor.timelineEditDidChange();
    return true;
}

// Puts a trace's zoom on one segment and returns the number of keyframes, or the text of what went
// wrong. The checks come first, and the undo entry and the new timeline only after the last step
// that can fail, so a failed import adds no undo entry.
std::expected<int, QString> ImportController::applyMouseTraceImport(const QUrl& traceURL,
                                                                    const QUuid& clipID,
                                                                    bool shouldPushUndoSnapshot,
                                                                    bool shouldAutosave,
                                                                    bool announceResult)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto trace = MouseTraceZoomService::load(traceURL);
    if (!trace)
        return std::unexpected(trace.error().description());
    // Also the answer when the screen track or the segment is missing: with no segment there is
    // nothing the samples could be used for.
    const QString noSamples = MouseTraceZoomServiceError{
        MouseTraceZoomServiceError::Code::noUsableSamples,
        0,
        {}}.description();
    TimelineProject timeline = state().editorTimeline;
    TimelineTrack* screen = firstTrack(timeline, TimelineTrackKind::screen);
    if (!screen)
        return std::unexpected(noSamples);
    auto found = std::find_if(screen->clips.begin(), screen->clips.end(),
                              [&](const TimelineClip& c) { return c.id == clipID; });
    if (found == screen->clips.end())
        return std::unexpected(noSamples);
    const EditorChangeScope scope(m_editor);
    if (context().ownerScreenClipID() == clipID)
        context().flushCurrentEditorStateToOwnedScreenClipIfNeeded();
    // Copied again because the flush may have changed the segment's look in the state. Assigning
    // the copy makes the earlier pointer and iterator useless, so both are looked up anew. The
    // second search is not checked: it relies on the flush leaving the segment in the track.
    timeline = state().editorTimeline;
    screen = firstTrack(timeline, TimelineTrackKind::screen);
    found = std::find_if(screen->clips.begin(), screen->clips.end(),
                         [&](const TimelineClip& c) { return c.id == clipID; });
    const ZelEditorState base =
        found->editorState
            ? *found->editorState
            : state().currentProjectBaselineEditorState.value_or(context().currentEditorState());
    // The keyframes are made before the library's copy is touched: a trace that gives none
    // leaves the library as it was.
    const auto zoom = mouseTraceZoomState(*trace, *found, base, rawValue(state().canvasRatio));
    if (!zoom)
        return std::unexpected(zoom.error().description());
    if (const auto copied = copyMouseTraceIntoLibrary(traceURL, found->sourceURL); !copied)
        return std::unexpected(copied.error().description());
    found->editorState = zoom->state;
    // The state still holds the timeline without the new zoom here, and that is what undo has to
    // bring back.
    if (shouldPushUndoSnapshot)
        pushTimelineUndoEntry(context());
    context().state().editorTimeline = std::move(timeline);
    // The segment whose look is on screen or, when no segment owns it, the one the editor state is
    // aimed at.
    const auto owner = context().ownerScreenClipID() ? context().ownerScreenClipID()
                                                     : context().editorStateTargetScreenClipID();
    // The segment takes over the look on screen and shows its new zoom; otherwise the next flush
    // would write the old look over the import.
    if (owner == clipID) {
        context().setCurrentScreenClipID(clipID);
        context().applyEditorStateForScreenClip(clipID, false, true);
    }
    if (shouldAutosave)
        context().runSaveChain();
    if (announceResult)
        m_editor.showStatusMessage(QStringLiteral("Imported mouse trace from ") +
                                   QFileInfo(traceURL.path()).fileName() + QStringLiteral("."));
    m_editor.timelineEditDidChange();
    return zoom->keyframeCount;
}

// Applies each trace to the segment it matches and sums up the outcome in one message. A trace
// that fails does not stop those after it.
void ImportController::importDroppedMouseTraceJSONs(const std::vector<QUrl>& urls)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (urls.empty())
        return;
    const EditorChangeScope scope(m_editor);
    QStringList failures;
    QStringList successes;
    for (const QUrl& raw : urls) {
        const QUrl url = FileSystem::standardizedFileURL(raw);
        const auto trace = MouseTraceZoomService::load(url);
        if (!trace) {
            failures.push_back(trace.error().description());
            continue;
        }
        // Segments to favour in the match: the selected one, the current one, then the one at the
        // playhead. The list is made anew for each trace because the import before it may have
        // changed the state. One ID may appear more than once.
        std::vector<QUuid> preferred;
        if (const auto selected = context().selectedScreenClip())
            preferred.push_back(selected->id);
        if (state().currentScreenClipID)
            preferred.push_back(*state().currentScreenClipID);
        const auto clips = editorScreenClips(state().editorTimeline);
        if (const TimelineClip* at =
                timelineClipAt(state().playbackTime, clips, kClipAtPlayheadTolerance))
            preferred.push_back(at->id);
        const TimelineTrack* screen = firstTrack(state().editorTimeline, TimelineTrackKind::screen);
        const auto clip = MouseTraceMatching::matchingScreenClip(
            *trace, url, screen ? screen->clips : std::vector<TimelineClip>{}, preferred);
        if (!clip) {
            failures.push_back(QStringLiteral("Couldn't find a video layer matching ") +
                               MouseTraceMatching::displayTargetName(*trace, url) +
                               QStringLiteral("."));
            continue;
        }
        // Each trace gets its own undo entry and save, but no message of its own, as the summary
        // below speaks for them all. The file is read a second time in there; the reading above
        // serves the matching.
        const auto imported = applyMouseTraceImport(url, clip->id, true, true, false);
        if (!imported) {
            failures.push_back(imported.error());
            continue;
        }
        successes.push_back(QStringLiteral("Imported mouse trace for ") +
                            QFileInfo(clip->sourceURL.path()).fileName() + QStringLiteral("."));
    }
    // Failures go first: if one of three traces fails, the message holds that one line and does
    // not mention the two that worked.
    if (!failures.isEmpty())
        m_editor.showStatusMessage(failures.join(QLatin1Char('\n')));
    else if (successes.size() == 1)
        m_editor.showStatusMessage(successes.front());
    else if (successes.size() > 1)
        m_editor.showStatusMessage(
            QStringLiteral("Imported %1 mouse trace files.").arg(successes.size()));
    m_editor.announceStateChanged();
}

// --- drops with one purpose ------------------------------------------------------------
// The dropped files are copied into the shared media library first and the library's copies
// are applied.

bool ImportController::importDroppedFiles(
    const QMimeData& data, const std::function<bool(const std::vector<QUrl>&)>& accepts,
    std::function<void(const MediaGalleryImportResult&)> apply)
{
    // The common path of the drops below. `accepts` looks at the dropped files during this call,
    // while `apply` runs later with the library's copies.
    auto resolved = DroppedMediaFiles::resolve(data);
    if (!resolved)
        return false;
    const std::vector<QUrl> temporary = resolved->temporaryFiles;
    // A drop of the wrong kind is still answered with true: it was meant for this target and is
    // used up without an import. Its temporary files have to be removed here, since no completion
    // will run to do it.
    if (!accepts(resolved->urls)) {
        DroppedMediaFiles::removeTemporaryImportedMedia(temporary);
        return true;
    }
    importMediaIntoSharedLibraryInBackground(
        resolved->urls, [temporary, apply = std::move(apply)](const MediaGalleryImportResult& r) {
            DroppedMediaFiles::removeTemporaryImportedMedia(temporary);
            apply(r);
        });
    return true;
}

// Takes a picture or a movie: with no expected kind, the first usable file decides which
// background mode is switched on.
bool ImportController::handleBackgroundPreviewDrop(const QMimeData& data)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return importDroppedFiles(
        data, [](const std::vector<QUrl>&) { return true; },
        [this](const MediaGalleryImportResult& imported) {
            showMediaImportFailures(imported);
            applyDroppedBackgroundMedia(imported.importedURLs, std::nullopt);
        });
}

// The kind is tested twice: on the dropped files, so that a drop without a fitting one does not
// reach the library, and on the library's copies before the first of them is applied.
bool ImportController::handleBackgroundPickerDrop(const QMimeData& data, EditorMediaType expected)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Only the picker's own kind is imported.
    return importDroppedFiles(
        data,
        [expected](const std::vector<QUrl>& urls) {
            return !supportedBackgroundMediaURLs(urls, expected).empty();
        },
        [this, expected](const MediaGalleryImportResult& imported) {
            showMediaImportFailures(imported);
            applyDroppedBackgroundMedia(imported.importedURLs, expected);
        });
}

// For a file picked in a dialog. A file the library refuses and one of the wrong kind both end in
// the same toast with the chosen file's name, instead of the message that drops show.
void ImportController::importPickedBackgroundFile(const QUrl& file, EditorMediaType kind)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QUrl chosen = file.adjusted(QUrl::NormalizePathSegments);
    // The completion runs later, so it checks this pointer before it touches the controller.
    QPointer<ImportController> guard(this);
    importMediaIntoSharedLibraryInBackground(
        {chosen}, [guard, chosen, kind](const MediaGalleryImportResult& imported) {
            if (!guard)
                return;
            const std::vector<QUrl> usable =
                supportedBackgroundMediaURLs(imported.importedURLs, kind);
            if (usable.empty()) {
                guard->m_editor.showToast(QStringLiteral("“%1” could not be used as a background")
                                              .arg(QFileInfo(chosen.path()).fileName()),
                                          2.5);
                return;
            }
            guard->applyDroppedBackgroundMedia(usable, kind);
        });
}

// Uses the first file that fits and ignores the rest. The file and the background mode are set
// within one commitLook, so they make a single edit; without a fitting file there is no edit at
// all.
void ImportController::applyDroppedBackgroundMedia(const std::vector<QUrl>& urls,
                                                   std::optional<EditorMediaType> expected)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const std::vector<QUrl> media = supportedBackgroundMediaURLs(urls, expected);
    if (media.empty())
        return;
    const QUrl& url = media.front();
    m_editor.commitLook([&](EditorLookEdit& edit) {
        auto background = m_backgroundMedia.write();
        if (MediaGalleryRules::isVideoFile(url)) {
            // The background player follows the new URL when the scope ends.
            background->uploadedBackgroundVideoURL = url;
            edit.look().backgroundMode = EditorBackgroundMode::video;
        } else {
            background->uploadedBackgroundURL = url;
            // A picture that cannot be decoded still becomes the background; nothing is drawn.
            auto image = imageThumbnail(url.toLocalFile(), QSize());
            background->cachedUploadedBackgroundImage =
                image ? std::optional<QImage>(std::move(*image)) : std::nullopt;
            // Has to follow the assignment above, because it copies the cached picture into the
            // one that is drawn.
            refreshBackgroundImageCaches();
            edit.look().backgroundMode = EditorBackgroundMode::image;
        }
    });
}

void ImportController::refreshBackgroundImageCaches()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // applyDroppedBackgroundMedia calls this while its own write() is still open, so the writer
    // has to allow nested writes.
    auto background = m_backgroundMedia.write();
    // The pictures to draw are the cached ones as they are. An empty cache also empties the drawn
    // picture, so no earlier background is left on screen.
    background->renderedSystemWallpaperImage = background->cachedSystemWallpaperImage;
    background->renderedUploadedBackgroundImage = background->cachedUploadedBackgroundImage;
}

bool ImportController::handleAnnotationRectFillMediaDrop(const QMimeData& data,
                                                         AnnotationRectFillStyle targetStyle)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return importDroppedFiles(
        data, [](const std::vector<QUrl>&) { return true; },
        [this, targetStyle](const MediaGalleryImportResult& imported) {
            showMediaImportFailures(imported);
            applyDroppedAnnotationRectFillMedia(imported.importedURLs, targetStyle);
        });
}

void ImportController::applyDroppedAnnotationRectFillMedia(const std::vector<QUrl>& urls,
                                                           AnnotationRectFillStyle targetStyle)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The files are filtered by the style that was dropped on, so a library copy of another kind
    // is not used as its fill.
    const std::vector<QUrl> media = supportedAnnotationRectFillMediaURLs(urls, targetStyle);
    // Read when the import ends, not when the drop happens: the fill goes to the annotation
    // selected at that moment, and with none selected nothing changes.
    const auto& selected = state().selection.selectedAnnotationID;
    if (media.empty() || !selected)
        return;
    const auto& annotations = state().annotations;
    const auto found = std::find_if(annotations.begin(), annotations.end(),
                                    [&](const EditorAnnotation& a) { return a.id == *selected; });
    // The selection may name an annotation that is no longer there or one made with another tool;
    // only rectangles take a fill.
    if (found == annotations.end() || found->tool != EditorTool::rectangle)
        return;
    // The iterator belongs to the read-only state, while the edit offers a list of its own, so the
    // annotation is carried over by its position. This relies on both lists having the same order.
    const auto index = std::distance(annotations.begin(), found);
    m_editor.commitLook([&](EditorLookEdit& edit) {
        EditorAnnotation& annotation = edit.annotations()[index];
        annotation.rectFillStyleRawValue = rawValue(targetStyle);
        annotation.rectFillMediaURL = media.front();
    });
}

} // namespace frambolt
