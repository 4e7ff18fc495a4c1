#pragma once

// The media import of one editor window: the shared media library (its preparation and
// tidying, the copies into it on this window's import worker, the gallery's model and its
// optimisation sheet), the window's drops and pastes, media and recordings appended to the
// timeline, mouse traces turned into zoom keyframes, and the drops with one purpose (a
// background, a rectangle's fill, a segment's new source).
//
// Every change goes through the commit port: appends and replacements are one undo step and
// one save each; nothing is committed when nothing is added. Files are copied on the import
// worker; completions run on the main thread.
//
// Thread contract: main thread only.

#include "editor/editor_commit_port.h"
#include "editor/editor_state_writer.h"
#include "editor/import/dropped_media_files.h"
#include "editor/import/import_links.h"
#include "editor/import/media_library_import.h"
#include "editor/media_gallery/media_gallery_model.h"
#include "editor/preview/preview_links.h"
#include "editor/timeline/timeline_links.h"
#include "editor/workspace/workspace_links.h"

#include <QObject>

#include <chrono>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QMimeData;

namespace frambolt {

class MediaGalleryOptimization;
struct SharedMediaLibraryPreparation;
class TimelineEditingContext;

class ImportController : public QObject, public SharedLibraryImports {
    Q_OBJECT
public:
    // What the import asks of the rest of the window: the workspace's sheets, and playing
    // ended where the playhead is (the preview's). Both outlive this.
    struct Hooks {
        MediaImportSheets& sheets;
        PlayheadStop& playback;
    };

    // `progressDelay`: how long an import runs before the top bar counts its files.
    // `backgroundMedia`: the uploaded background and its decoded images, the group the
    // imports own.
    ImportController(EditorCommitPort& editor,
                     EditorStateWriter<BackgroundMediaState> backgroundMedia,
                     const TimelineLength& timeline, Hooks hooks,
                     std::chrono::milliseconds progressDelay = MediaImportQueue::kProgressDelay,
                     QObject* parent = nullptr);
    // The import worker stops after the file it copies; nothing it reports arrives after.
    ~ImportController() override;

    // --- the shared library and its gallery -------------------------------------------------

    // The drawer's listing, filter, page, status and favourites.
    const MediaGalleryState& mediaGallery() const;
    MediaGalleryModel& mediaGalleryModel();
    void setMediaGalleryFavorite(const QString& itemID, bool favorite);
    // Where import diagnostics go ("Editor: " lines); unset: the Qt log.
    void setMediaImportLog(std::function<void(const QString& line)> log);
    // The library created and tidied: files found in another kind's folder moved into their
    // own, favourites and this project's references following them (one save). Its root and
    // the moves (old path → new URL); none when it cannot be prepared.
    struct PreparedMediaLibrary {
        QUrl directory;
        std::map<QString, QUrl> relocations;
    };
    std::optional<PreparedMediaLibrary> prepareSharedMediaLibrary();
    // Copies supported files into the library, waiting for the copies (tests, short lists).
    MediaGalleryImportResult importMediaIntoSharedLibrary(const std::vector<QUrl>& urls);
    // The same on this window's import worker; the completion runs on the main thread.
    void importMediaIntoSharedLibraryInBackground(
        const std::vector<QUrl>& urls,
        std::function<void(const MediaGalleryImportResult&)> completion) override;
    // The gallery's "Add Files" and its drops: imports and sets the gallery's status line;
    // `temporaryFiles` (written for a drop) are removed once the import has read them.
    void importMediaGalleryAssets(const std::vector<QUrl>& urls,
                                  std::vector<QUrl> temporaryFiles = {});
    // The gallery's optimisation of one library file: its sheet's state and the run.
    MediaGalleryOptimization& mediaGalleryOptimization();
    // The running import's "Importing 37 of 200 files…", else empty.
    QString mediaImportProgressText() const;
    // Blocks until this window's imports have finished and been applied.
    void waitForMediaImports();

    // --- drops, pastes and appends ----------------------------------------------------------

    // The editor window's drop: false when it offers nothing the editor takes.
    bool handleEditorDrop(const QMimeData& data);
    // Dropped files: media copied into the library and appended (screen media as segments,
    // sounds as audio clips), traces matched to their clips, temporary files removed after.
    void importDroppedEditorFiles(ResolvedDroppedFiles files);
    // The paste command's media: clipboard files, else its picture, else its movie. True when
    // there was media to import.
    bool pasteScreenMediaFromClipboard(const QMimeData& clipboard);
    // Appends as one undo step and one save; nothing at all when nothing is added.
    void appendScreenMedia(const std::vector<QUrl>& urls);
    void appendStandaloneAudioClips(const std::vector<QUrl>& urls);
    // A finished recording added after the last segment as one undo step and one save. Gives
    // the IDs of the session's clips that are now on the timeline (none when it was appended
    // before: its clips keep their IDs).
    std::vector<QUuid> appendCapturedSessionToTimeline(const EditorSession& session);

    // --- mouse traces -----------------------------------------------------------------------

    // Zoom keyframes from a trace for a screen clip; the number written, else why not.
    std::expected<int, QString> applyMouseTraceImport(const QUrl& traceURL, const QUuid& clipID,
                                                      bool shouldPushUndoSnapshot,
                                                      bool shouldAutosave, bool announceResult);
    // The clip's own trace (or the given one) when it has no zoom keyframes yet.
    bool importMatchingMouseTraceIfAvailable(const TimelineClip& clip,
                                             const std::optional<QUrl>& preferredTraceURL);
    void importDroppedMouseTraceJSONs(const std::vector<QUrl>& urls);
    // The zoom list's "Import Trace": the selected screen clip, else the one at the playhead,
    // else the first; `chooseTrace` picks the file for it, starting in `startFolder` (the media
    // library's JSON folder, where traces are kept; the clip's folder when that cannot be
    // made), and gives none when cancelled, which changes nothing. The outcome goes to the
    // status message: the focus zooms made (one undo step, one save) or why none were.
    using MouseTraceChooser =
        std::function<std::optional<QUrl>(const TimelineClip& clip, const QUrl& startFolder)>;
    void importMouseTraceJSON(const MouseTraceChooser& chooseTrace);

    // --- drops with one purpose -------------------------------------------------------------

    // The stage's drop: the first dropped picture or movie becomes the source of the segment
    // on screen (else the selected one). False when the drop offers no media or there is no
    // segment.
    bool handlePreviewScreenReplacementDrop(const QMimeData& data);
    // A new source for a segment, in place: a long enough movie keeps the in-point and length,
    // a shorter one shortens the segment, a picture starts at 0 with the length kept. One
    // undo step, one save.
    void replaceScreenClipSource(const QUuid& targetClipID, const QUrl& url) override;
    // The background preview's drop: the first dropped picture or movie becomes the
    // background. The image and video pickers take only their own kind (`expected`); a drop
    // with none of it imports nothing. Each applied drop is one undo step and one save.
    bool handleBackgroundPreviewDrop(const QMimeData& data);
    bool handleBackgroundPickerDrop(const QMimeData& data, EditorMediaType expected);
    void applyDroppedBackgroundMedia(const std::vector<QUrl>& urls,
                                     std::optional<EditorMediaType> expected);
    // A file chosen in the image or video picker's dialog: copied into the media library in
    // the background; the library's copy becomes the background of its kind (one undo step,
    // one save). A file the library does not take leaves the background as it was and a toast
    // names it.
    void importPickedBackgroundFile(const QUrl& file, EditorMediaType kind);
    // The rendered pictures take the decoded ones.
    void refreshBackgroundImageCaches();
    // The fill preview's drop: the selected rectangle is filled with the first dropped
    // picture (image style) or movie (video style); other layers stay as they are.
    bool handleAnnotationRectFillMediaDrop(const QMimeData& data,
                                           AnnotationRectFillStyle targetStyle);
    void applyDroppedAnnotationRectFillMedia(const std::vector<QUrl>& urls,
                                             AnnotationRectFillStyle targetStyle);

signals:
    // The gallery's listing is out of date.
    void mediaGalleryReloadRequested();

private:
    TimelineEditingContext& context() { return m_editor.timelineContext(); }
    const TimelineEditingContext& context() const { return m_editor.timelineContext(); }
    const EditorViewState& state() const { return m_editor.state(); }
    void logMediaImport(const QString& line);
    // The main-thread half of preparing the shared library (the disk half runs first,
    // anywhere): logs, and the favourites and every open editor follow the files moved.
    std::optional<PreparedMediaLibrary>
    finishSharedMediaLibraryPreparation(const SharedMediaLibraryPreparation& preparation);
    // Every open editor follows the library's moves, whichever editor tidied it.
    void applyMediaLibraryRelocationsToCurrentEditor(const std::map<QString, QUrl>& relocations);
    // The timeline with the trace's zoom on an appended clip (no undo, no save).
    bool applyMatchingMouseTraceToWorkingCopy(TimelineProject& timeline, const QUuid& clipID,
                                              const std::optional<QUrl>& preferredTraceURL);
    void showMediaImportFailures(const MediaGalleryImportResult& result);
    void appendImportedMedia(const std::vector<QUrl>& libraryURLs);
    // The drop's files resolved and imported; `apply` gets the import's outcome.
    bool importDroppedFiles(const QMimeData& data,
                            const std::function<bool(const std::vector<QUrl>&)>& accepts,
                            std::function<void(const MediaGalleryImportResult&)> apply);

    EditorCommitPort& m_editor;
    EditorStateWriter<BackgroundMediaState> m_backgroundMedia;
    const TimelineLength& m_timeline;
    Hooks m_hooks;
    // Made on first use; before the import queue, whose completions report to it.
    std::unique_ptr<MediaGalleryModel> m_mediaGalleryModel;
    std::function<void(const QString&)> m_mediaImportLog;
    // Shared: its type stays incomplete here; made on first use.
    std::shared_ptr<MediaGalleryOptimization> m_mediaGalleryOptimization;
    std::chrono::milliseconds m_mediaImportProgressDelay;
    // Last: its worker stops and is waited for before anything it reports to goes.
    std::unique_ptr<MediaImportQueue> m_mediaImportQueue;
};

} // namespace frambolt
