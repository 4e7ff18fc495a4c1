/*
 * Implements the editor object that holds the session, view state, undo history and controllers,
 * and serves those controllers as commit port, read port and export isolation. The constructor
 * seeds the state, wires the services and runs the controller builder; startEditorOnAppear later
 * runs start-up and attaches the change observers. Edits made here open a ChangeScope, change the
 * state, let the tracker, segment or timeline helpers follow it, and announce the kinds of change.
 * Saves go through runSaveChain to the document controller, which calls back for a snapshot of the
 * same state. The destructor closes change reporting before it releases the controllers.
 */
#include "editor/shell/frambolt_editor_view.h"
#include "editor/canvas/editor_annotation_list.h"
#include "editor/editor_commit_port.h"
#include "editor/editor_change_observers.h"
#include "editor/shell/editor_controllers_builder.h"
#include "editor/timeline/undo_redo_commands.h"
#include "editor/preview/editor_performance_monitor.h"
#include "editor/model/editor_look_edit.h"
#include "editor/editor_settings.h"
#include "editor/editor_state_tracker.h"
#include "editor/model/editor_undo_history.h"
#include "editor/model/editor_view_state.h"
#include "editor/export/export_controller.h"
#include "editor/import/import_controller.h"
#include "editor/model/workspace/editor_window_action_hooks.h"
#include "editor/workspace/workspace_controller.h"
#include "editor/keyboard/keyboard_controller.h"
#include "editor/clips/layer_deletion.h"
#include "editor/media_gallery/media_gallery_model.h"
#include "editor/audio/media_probe_prefetch.h"
#include "editor/bindings/inspector_bindings_controller.h"
#include "editor/captions/caption_generation_controller.h"
#include "editor/captions/captions_controller.h"
#include "editor/clipboard/clipboard_controller.h"
#include "editor/layout/layout_presets_controller.h"
#include "editor/screen/screen_layer_controller.h"
#include "editor/code/code_mode_controller.h"
#include "editor/model/bindings/editor_pane_bindings.h"
#include "editor/canvas/canvas_controller.h"
#include "editor/preview/preview_controller.h"
#include "editor/document/project_document_controller.h"
#include "editor/assistant/assistant_conversation.h"
#include "editor/media_gallery/media_preview_controller.h"
#include "editor/audio/clip_audio_controller.h"
#include "editor/audio/audio_cleanup_controller.h"
#include "editor/clips/missing_media_notice.h"
#include "editor/publish/cover/publish_cover_controller.h"
#include "editor/publish/project_publish_controller.h"
#include "editor/model/document/project_snapshot.h"
#include "editor/versions/versions_controller.h"
#include "editor/versions/project_version_history.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/look/segment_editor_state.h"
#include "editor/model/text_fonts/editor_text_fonts.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "editor/timeline/timeline_controller.h"
#include "editor/timeline/timeline_lane_controls.h"
#include "editor/recording/lane_recording_controller.h"
#include "editor/timeline/timeline_view_rows.h"
#include "editor/timeline/timeline_trims.h"
#include "editor/model/timeline/timeline_waveforms.h"
#include "editor/timeline/timeline_zoom_cues.h"
#include "editor/timing/layer_timing_controller.h"
#include "capture/audio/audio_only_capture_service.h"
#include "core/main_thread_check.h"
#include "core/process_allocator.h"
#include "export/reporting/export_error_description.h"
#include "export/progress/export_estimates.h"
#include "export/reporting/export_progress_update.h"
#include "platform/permission_types.h"
#include "platform/power_inhibitor.h"
#include "render/backgrounds/background_pictures.h"
#include "render/text/frame_annotations.h"
#include "project/editor_session.h"
#include "render/text/caption_style_presets.h"
#include "render/compositor/frame_renderer.h"

#include "core/enum_cases.h"
#include "editor/assistant/assistant_preview_frame.h"
#include "editor/model/clips/clip_media_presence.h"
#include "editor/canvas/canvas_ratio_change.h"
#include "editor/model/timeline/editor_timeline.h"
#include "editor/model/audio/linked_camera_audio.h"
#include "editor/preview/frame_snapshot_publisher.h"
#include "editor/editing_context/timeline_selection.h"
#include "editor/timeline/timeline_undo.h"
#include "editor/workspace/editor_startup.h"
#include "project/file_system.h"
#include "project/loaded_project_repair.h"
#include "project/project_file_naming.h"
#include "project/timeline_queries.h"
#include "project/zoom_keyframe_migration.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

namespace frambolt {

namespace {

// The stem a loaded title gives the project: trimmed, without a final ".zel", sanitised.
QString loadedTitleStem(const QString& title)
{
    // Case is ignored and one suffix is removed: "  Demo.ZEL " gives "Demo", while "a.zel.zel"
    // keeps its first suffix and becomes "a.zel" before sanitising.
    QString stem = title.trimmed();
    if (stem.endsWith(QLatin1String(".zel"), Qt::CaseInsensitive))
        stem.chop(4);
    return sanitizedProjectNameStem(stem);
}

// The zoom of a look and timeline entering the editor converted (migrateProjectZoom): for what
// reaches the editor without being loaded from a file (a recording, a test's session, content
// that replaces the project). Without a project look the clips' own looks are converted.
void migrateEnteringZoom(std::optional<ZelEditorState>& look, TimelineProject& timeline,
                         double baselineDuration)
{
    // The migration needs a look to work on, so a missing one is replaced by a default that is
    // thrown away afterwards. The timeline is changed in place either way, and an absent look
    // stays absent. A duration below 0.1, such as 0, is passed as 0.1.
    ZelEditorState converted = look.value_or(ZelEditorState{});
    migrateProjectZoom(converted, timeline, std::max(baselineDuration, 0.1));
    if (look)
        look = std::move(converted);
}

} // namespace

// The annotation layout callback reads m_context when it is called, not now. The context is
// created further down in the body, so no layout may be asked for before then.
FramboltEditorView::FramboltEditorView(EditorSession session, QSettings& settings, Options options,
                                       QObject* parent)
    : EditorReadPort(parent), m_changes(*this, changeTransactionHooks()),
      m_session(std::move(session)), m_settings(settings),
      m_annotations(m_state.annotations, [this] { return m_context->annotationLayout(); })
{
    // The state must be seeded first: the tracker, the context and the controllers below are all
    // built over it.
    seedStateFromSession();
    // The canvas ratio is supplied as a callback, so the tracker reads the current ratio each time
    // instead of the one at opening.
    m_tracker = std::make_unique<EditorStateTracker>(
        m_state.editorTimeline, [this] { return m_state.canvasRatioRawValue(); }, m_history,
        std::move(options.clock), this);
    // The services are filled in before the context is built over them. Several of them lead to
    // objects that don't exist yet, which works because they look up their targets when called.
    connectTimelineServices(std::move(options.media));
    m_captureSources = std::move(options.captureSources);
    // The context takes the state, tracker, history and services together, so it has to follow all
    // of them. The segment state below is then built over the context.
    m_context =
        std::make_unique<TimelineEditingContext>(m_state, *m_tracker, m_history, m_services);

    SegmentEditorState::Hooks hooks;
    // A stored look applied and the annotations marked are writes beside the commit port.
    hooks.annotationsChanged = [this] { m_changes.noteWrite(); };
    // An applied look replaces the annotations and the zoom the timeline draws of the segment
    // on show.
    hooks.editorStateObserver = [this](const ZelEditorState& state) {
        // The change is noted before the tracker reacts, so whatever the tracker sets off already
        // finds the timeline marked as changed.
        m_changes.note(EditorChange::timeline);
        m_tracker->editorStateChanged(state);
    };
    m_segment =
        std::make_unique<SegmentEditorState>(m_state, *m_context, m_annotations, std::move(hooks));
    // The document controller holds no project content itself; it calls back for a snapshot when
    // it saves. It is created before the controllers, because a save they start reaches it through
    // runSaveChain.
    m_document = std::make_unique<ProjectDocumentController>(
        m_session.projectID, m_session.sourceURL,
        [this] {
            // What is saved is built from the state itself, never the readers' shared look.
            const ZelEditorState* saving = m_look.beingSaved();
            // During editorStateDidChange the look being recorded is reused. At other times a
            // fresh one is built from the segment state.
            return projectSnapshot(true, saving ? *saving : m_segment->currentEditorState());
        },
        std::move(options.projectsDirectory), this);
    // The file, title and save status the top bar shows, and the stored preferences, are the
    // panels' kind.
    connect(m_document.get(), &ProjectDocumentController::shownStateChanged, this,
            [this] { announceChange(EditorChange::panels); });
    // The handler captures this view, while the settings are handed in from outside.
    m_settings.setChangeHandler([this] { announceChange(EditorChange::panels); });

    // This view fills three of the five ports: commit, read and export isolation. The controllers
    // therefore call back into it, even while later ones are still being built.
    EditorControllersBuilder build({*this, *this, m_writers, *this, m_windowActionHooks},
                                   m_controllers);
    // m_captureSources is copied, so the view keeps its own callback beside those of the timeline
    // and recording controllers.
    const TimelineLinks timelineLinks = build.buildTimelineControllers(m_captureSources);
    // Set once the document exists, since runSaveChain uses m_document without a check.
    m_tracker->setAutosave([this] { runSaveChain(); });
    // The history starts from the look as opened: the first edit is an undo step too.
    m_tracker->resetHistoryBaseline(m_segment->currentEditorState());
    m_mediaPrefetch.prefetch(m_state.editorTimeline);
    // From the end of this step on, builtPreview can return the preview, and the media
    // synchronising services stop being no-ops.
    const StageLinks stageLinks =
        build.buildStageControllers(timelineLinks, std::move(options.playback));
    const ProjectLinks projectLinks =
        build.buildProjectControllers(stageLinks, std::move(options.versionClock));
    const CaptionLinks captionLinks = build.buildCaptionControllers(timelineLinks);
    const InspectorLinks inspectorLinks = build.buildInspectorControllers();
    build.buildKeyboard(timelineLinks, stageLinks, projectLinks);
    // An unset delay is passed on unset; the builder picks the default.
    build.buildLibraryControllers(projectLinks, captionLinks, inspectorLinks, timelineLinks,
                                  stageLinks, options.mediaImportProgressDelay);
    build.buildAssistant(projectLinks, stageLinks);

    // The observers are created here but not attached. startEditorOnAppear attaches them, after
    // start-up has run.
    createChangeObservers();
    // Without an application object there is no quit signal to wait for. With one, pending project
    // writes are waited for as the event loop ends, so quitting doesn't cut a save short.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this,
                &FramboltEditorView::waitForPendingWrites);
}

void FramboltEditorView::seedStateFromSession()
{
    // Normalised before the zoom migration, which then works on the timeline the editor will
    // really hold.
    m_state.editorTimeline = normalizedEditorTimeline(m_session.timeline);
    // Loaded projects come migrated; a recording's or a test's session is migrated here, once.
    migrateEnteringZoom(m_session.restoredState, m_state.editorTimeline,
                        m_session.timelineDuration);
    // The identity and baseline fields are copied from the session after the migration, so the
    // baseline look below is the converted one and comparisons with it don't see the old zoom.
    m_state.currentProjectID = m_session.projectID;
    m_state.currentProjectSourceURL = m_session.sourceURL;
    m_state.currentProjectMediaType = m_session.mediaType;
    m_state.currentProjectBaselineDuration = m_session.timelineDuration;
    m_state.currentProjectBaselineEditorState = m_session.restoredState;

    // The last exported video is not stored separately: it is taken from the restored publish
    // form, and replaceProjectContent does the same.
    m_publishForm = restoredProjectPublishForm(m_session.restoredProjectPublish);
    m_state.exportProgress.lastExportedVideoURL = m_publishForm.attachedVideoURL;
}

void FramboltEditorView::connectTimelineServices(LinkedAudioMedia media)
{
    // The callbacks capture this view and read its members when they run. That allows them to be
    // connected before m_segment, m_document and the controllers exist, but none that needs these
    // may be called until they do.
    m_services.currentEditorState = [this] { return lookForReaders(); };
    m_services.applyEditorState = [this](const ZelEditorState& state, bool resetHistory,
                                         bool applyCanvasRatio, std::optional<QUuid> target) {
        m_segment->applyEditorState(state, resetHistory, applyCanvasRatio, target);
    };
    m_services.markAnnotationsChanged = [this] { m_segment->markAnnotationsChanged(); };
    m_services.saveProject = [this] { runSaveChain(); };
    m_services.synchronizeScreenMedia = [this](bool forceSeek) {
        // The preview may not have been built yet, because the tracker and the timeline
        // controllers come before it. Until then a request to synchronise does nothing.
        if (PreviewController* preview = m_controllers.builtPreview())
            preview->playback().synchronizeScreenMediaForCurrentTime(forceSeek);
    };
    m_services.synchronizeLayerMedia = [this](bool cameraChanged) {
        if (PreviewController* preview = m_controllers.builtPreview())
            preview->playback().synchronizeLayerMediaAfterEdit(cameraChanged);
    };
    // Changes reported by the timeline context go to the same announcer as those of the view and
    // the controllers, so they are gathered with them.
    m_services.announce = [this](EditorChange kinds) { announceChange(kinds); };
    m_services.beginClockStep = [this] { m_changes.beginClockStep(); };
    m_services.endClockStep = [this] { m_changes.endClockStep(); };
    // Moved last; this function has no further use for it. replaceProjectContent reads it from the
    // services when it relinks camera audio.
    m_services.media = std::move(media);
}

FramboltEditorView::~FramboltEditorView()
{
    // What the controllers write as they tear down goes to no pane.
    m_changes.close();
    // The controllers go before the document. A save that one of them starts while closing still
    // finds m_document, which runSaveChain uses unchecked.
    m_controllers.releaseForClosing();
    // The timer below has no receiver object, so it fires on the next pass of the event loop even
    // though this editor no longer exists by then.
    m_document.reset();
    // A closed editor's frames, decoders and caches were freed into the allocator's arenas;
    // once the rest of this object is gone, hand what is free back to the system so closing
    // an editor lowers the process's resident memory.
    QTimer::singleShot(0, &releaseFreedMemory);
}

// Like the accessors that follow, this returns a reference into the view, valid only as long as
// the view lives.
const EditorSession& FramboltEditorView::session() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_session;
}

// This is the live state, not a copy: a reader that keeps the reference sees later edits, and one
// that needs a stable value must copy it.
const EditorViewState& FramboltEditorView::state() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_state;
}

EditorSettings& FramboltEditorView::settings()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_settings;
}

const EditorSettings& FramboltEditorView::settings() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_settings;
}

const EditorUndoHistory& FramboltEditorView::undoHistory() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_history;
}

// The tracker, segment state, document and context are created in the constructor and dereferenced
// here and below without a null check, so code running during construction may use them only once
// they have been made.
const EditorStateTracker& FramboltEditorView::stateTracker() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return *m_tracker;
}

SegmentEditorState& FramboltEditorView::segmentState()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return *m_segment;
}

ProjectDocumentController& FramboltEditorView::document()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return *m_document;
}

EditorControllers& FramboltEditorView::controllers()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_controllers;
}

const EditorControllers& FramboltEditorView::controllers() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_controllers;
}

const EditorTextFonts& FramboltEditorView::textFonts() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_textFonts;
}

ProjectPublishForm& FramboltEditorView::publishForm()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_publishForm;
}

const ProjectPublishForm& FramboltEditorView::publishForm() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_publishForm;
}

TimelineEditingContext& FramboltEditorView::timelineContext()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return *m_context;
}

const TimelineEditingContext& FramboltEditorView::timelineContext() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return *m_context;
}

EditorObserverHooks& FramboltEditorView::observerHooks()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_observerHooks;
}

// Turns true after EditorStartup has run and just before the observers attach, so code called by
// start-up itself still reads false.
bool FramboltEditorView::hasStarted() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_hasStarted;
}

// The same hooks the builder hands to the project and keyboard steps, so the export's sleep and
// wake handlers are already set when construction ends.
FramboltEditorView::WindowActionHooks& FramboltEditorView::windowActionHooks()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_windowActionHooks;
}

void FramboltEditorView::runSaveChain()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The document keeps its own copies of the two version flags. They are refreshed right before
    // the autosave, so it decides by the current state and not by that of the previous save.
    m_document->setRestoringProjectVersion(m_state.versions.isRestoringProjectVersion);
    m_document->setPreviewingProjectVersion(m_state.versions.isPreviewingProjectVersion);
    m_document->autosaveProject();
}

void FramboltEditorView::setTextFonts(EditorTextFonts fonts)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The fonts are stored first because the next two steps read them from the member. Without a
    // resolver the text measurer is set to an empty one, which replaces any earlier measurer
    // instead of leaving it bound to old fonts.
    m_textFonts = std::move(fonts);
    m_services.measureTextBox =
        m_textFonts.resolveFont ? textBoxMeasurer(m_textFonts.resolveFont) : TextBoxMeasurer();
    m_controllers.inspectorBindings().typography().setFontFamilies(m_textFonts.families);
}

void FramboltEditorView::openProjectFileOnAppear()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The file address from the session is set before the steps that build on it: noting the
    // opened file, ensuring there is an address, and matching the title to it.
    m_document->setProjectFileURL(m_session.projectFileURL);
    m_document->noteOpenedProjectFile();
    m_document->ensureProjectFileURLIfNeeded();
    m_document->syncEditableProjectTitleWithFileURL();
    runSaveChain();
    // The save was only asked for above; waiting here means the method returns after the
    // document's pending writes are done.
    m_document->waitForPendingWrites();
}

void FramboltEditorView::selectTimelineClip(
    const std::optional<EditorTimelineSelectionTarget>& target, bool seekToClipStart)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ChangeScope scope(*this);
    // The namespace is spelled out because the member of the same name hides the free function.
    // Without it the call would look up this method and not compile.
    frambolt::selectTimelineClip(*m_context, target, seekToClipStart);
}

void FramboltEditorView::deselectAllEditorElements()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ChangeScope scope(*this);
    frambolt::deselectAllEditorElements(*m_context);
}

void FramboltEditorView::setPlaybackTime(double time, bool shouldSeekVideo)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The scope spans the whole move, so whatever the context changes along with the time is
    // gathered with it.
    ChangeScope scope(*this);
    m_context->setPlaybackTime(time, shouldSeekVideo);
}

// The caller changes the look through an EditorLookEdit over the live state. The edit records what
// it touched, and those records decide which follow-up work and which kinds of change are
// announced.
void FramboltEditorView::commitLook(const std::function<void(EditorLookEdit&)>& change)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ChangeScope scope(*this);
    EditorLookEdit edit(m_state);
    change(edit);
    // Marking follows the callback, as only then is it known whether annotations were touched. The
    // announcement below is just as selective: a colour change that leaves the timeline's drawing
    // alone names the look, while a change to what the timeline draws names both.
    if (edit.annotationsChanged())
        m_segment->markAnnotationsChanged();
    announceStateChanged(edit.timelineShownChanged() ? EditorChange::look | EditorChange::timeline
                                                     : EditorChange::look);
    // The look on show written back onto its segment is the look's change: what the timeline
    // draws of that segment (its annotations' items, its zoom cues) it draws from the live look,
    // and the edit names the timeline when it changed those.
    ZelEditorState look = editorStateDidChange(EditorChange::look);
    // A command of its own, not a step of a larger one nor an observer's reaction: its
    // notice's readers share the look it built, at the revision it leaves; whatever writes
    // before the notice goes out (an observer's command or write, another look the tracker
    // takes) moves the revision past it.
    if (m_changes.depth() == 1 && !m_changes.isRunningRules())
        m_look.share(std::move(look), m_changes.revision());
}

void FramboltEditorView::commitTimeline(TimelineProject timeline)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ChangeScope scope(*this);
    // An identical timeline ends the command before anything is recorded, so it leaves no empty
    // undo step and starts no save.
    if (timeline == m_state.editorTimeline)
        return;
    // The undo entry must be pushed while m_state still holds the old timeline; after the move
    // below that content is gone.
    pushTimelineUndoEntry(*m_context);
    m_state.editorTimeline = std::move(timeline);
    // The selection and the playhead may refer to clips or times the new timeline no longer has.
    // Both are corrected before the save and the announcement, so neither works with a stale
    // selection.
    synchronizeSelectionAfterTimelineMutation(*m_context);
    m_context->keepPlayheadInsideTimeline();
    m_context->runSaveChain();
    m_mediaPrefetch.prefetch(m_state.editorTimeline);
    announceStateChanged(EditorChange::timeline);
}

void FramboltEditorView::commitScreenTrackClips(std::vector<TimelineClip> clips,
                                                const ScreenTrackCommitOptions& options)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ChangeScope scope(*this);
    // Unlike commitTimeline, this doesn't compare first: committing the same clips again still
    // pushes an undo entry. The entry comes before the clips are applied, so it holds the earlier
    // timeline.
    pushTimelineUndoEntry(*m_context);
    applyScreenTrackClips(*m_context, std::move(clips), options);
    m_mediaPrefetch.prefetch(m_state.editorTimeline);
    announceStateChanged(EditorChange::timeline);
}

void FramboltEditorView::undo()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The work is done by the undo and redo controller, so the keyboard, which is linked to the
    // same controller, and callers of this method step through one history.
    m_controllers.undoRedo().undo();
}

void FramboltEditorView::redo()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_controllers.undoRedo().redo();
}

void FramboltEditorView::showToast(const QString& message, double seconds)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The toast goes through the hook of the timeline's deletion part. If nobody has set that
    // hook, the message is dropped silently.
    if (const auto& toast = m_controllers.timeline().deletion().layerDeletionHooks().showToast)
        toast(message, seconds);
}

void FramboltEditorView::timelineEditDidChange()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // For edits that have already written the timeline into the state. Media probes are prefetched
    // and the change is announced, but no undo entry is pushed and no save is started here; the
    // caller has to see to both.
    m_mediaPrefetch.prefetch(m_state.editorTimeline);
    announceStateChanged(EditorChange::timeline);
}

void FramboltEditorView::waitForPendingWrites()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_document->waitForPendingWrites();
}

// Records the current look with the tracker after a change and returns it, so that commitLook can
// share it with readers instead of building it a second time.
ZelEditorState FramboltEditorView::editorStateDidChange(EditorChange writeBackNames)
{
    // The look is built once: the tracker records it, writes it onto its segment, and the save
    // it asks for snapshots the same look.
    ZelEditorState look = m_segment->currentEditorState();
    // Compared again after the tracker has run. If the count was 4 and is now 5, the tracker
    // pushed a step; it is marked settled only if step 4 was settled too. With 3 settled, an older
    // step is still open and must not be skipped. Nothing is marked while the tracker is syncing
    // or applying a look.
    const std::uint64_t pushesBefore = m_history.pushCount();
    {
        // While this guard lives, beingSaved returns this look, so a save started inside the
        // tracker call uses it. The inner braces end the guard before the settling check.
        const EditorChangeLook::Saving saving(m_look, look, writeBackNames);
        m_tracker->editorStateChanged(look);
    }
    // The step the tracker pushed holds the look before, and the look it recorded is this one,
    // written onto its segment: the flush has nothing to settle for it.
    if (m_history.pushCount() != pushesBefore && m_look.settledPushCount() == pushesBefore &&
        m_tracker->programmaticEditorStateSyncDepth() == 0 && !m_tracker->isApplyingEditorState())
        m_look.markSettled(m_history.pushCount());
    return look;
}

ZelProjectFile FramboltEditorView::currentProjectSnapshot(bool includePublishState)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A look that is being saved takes precedence, so a snapshot asked for in the middle of a save
    // agrees with what is written. Otherwise the look shared with readers is enough.
    return projectSnapshot(includePublishState,
                           m_look.beingSaved() ? *m_look.beingSaved() : lookForReaders());
}

ZelProjectFile FramboltEditorView::projectSnapshot(bool includePublishState,
                                                   const ZelEditorState& live)
{
    // Read once and used for both the timeline and the project look, so the saved file can't hold
    // two different ratios.
    const QString ratio = m_state.canvasRatioRawValue();
    ProjectSnapshotInput input;
    input.projectID = m_state.currentProjectID;
    input.sourceURL = m_state.currentProjectSourceURL;
    input.titleStem = m_document->normalizedProjectTitleStem();
    input.mediaType = m_state.currentProjectMediaType;
    // The baseline duration is passed along with the timeline, which by itself may not say how
    // long the project is.
    input.timelineDuration =
        editorTimelineDuration(m_state.editorTimeline, m_state.currentProjectBaselineDuration);
    // The look on show belongs to one screen clip, named by the tracker. It is written into the
    // snapshot's timeline here, so edits not yet stored on that clip are saved too, while m_state
    // stays unchanged.
    input.timeline = timelinePersistingActiveEditorState(
        m_state.editorTimeline, m_tracker->editorStateUIOwnerScreenClipID(), live, ratio);
    input.editorState = live;
    input.editorState.canvasRatioRawValue = ratio;
    // Before the assistant is built, as in a save during construction, the chat comes from the
    // session. Without this fallback such a save would write the project without its conversation.
    input.projectChat = m_controllers.builtAssistant()
                            ? m_controllers.builtAssistant()->storedTranscript()
                            : m_session.restoredProjectChat;
    // Left at its default when the caller doesn't want the publish state in the snapshot.
    if (includePublishState)
        input.projectPublish = currentProjectPublishState(m_publishForm);
    return makeProjectSnapshot(std::move(input), QDateTime::currentDateTimeUtc());
}

void FramboltEditorView::replaceProjectContent(const ZelProjectFile& project, bool save)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // One scope covers the whole replacement, so observers aren't told of a state in which the
    // identity is new but the timeline is still the old one.
    ChangeScope scope(*this);
    const QUrl source = FileSystem::resolveFramboltMediaURL(project.sourceURL);
    const EditorMediaType mediaType =
        isMovieURL(source) ? EditorMediaType::video : EditorMediaType::image;
    // Wrapped in an optional because migrateEnteringZoom takes one. Library references are
    // resolved in the look here and in every clip below, before the content enters the state.
    std::optional<ZelEditorState> state =
        resolvedMediaLibraryReferences(std::optional(project.editorState));
    // A project without a timeline gets an empty one that carries its title.
    TimelineProject timeline = normalizedEditorTimeline(
        project.timeline ? *project.timeline : TimelineProject::empty(project.title));
    for (TimelineTrack& track : timeline.tracks) {
        for (TimelineClip& clip : track.clips)
            clip = resolvedMediaLibraryReferences(clip);
    }
    // Look and timeline are converted while still local, so the baseline stored below already has
    // the converted zoom.
    migrateEnteringZoom(state, timeline, project.timelineDuration);

    m_state.currentProjectID = project.projectID;
    m_state.currentProjectSourceURL = source;
    m_state.currentProjectMediaType = mediaType;
    m_document->setProjectIdentity(project.projectID, source);
    // Held at 0.1 or more: a project with duration 0 gets a baseline of 0.1, which also serves as
    // the end below if it has no screen clips.
    m_state.currentProjectBaselineDuration = std::max(project.timelineDuration, 0.1);
    m_state.currentProjectBaselineEditorState = state;

    // The preview loads its sources again and seeks afresh.
    m_state.backgroundMedia.cachedSourceImage.reset();
    // Forgetting the identities and seek positions matters even when the new project uses the same
    // file: the preview would otherwise take its source for loaded and its last seek for current.
    LoadedSourceState& loaded = m_state.loadedSources;
    loaded.loadedMainSourceIdentity.reset();
    loaded.loadedPreviewAudioSourceIdentity.reset();
    loaded.pendingPreviewAudioSourceIdentity.reset();
    loaded.lastMainSeekClipID.reset();
    loaded.lastCameraSeekClipID.reset();
    loaded.lastMainSeekTime = kNeverSeekedTime;
    loaded.lastCameraSeekTime = kNeverSeekedTime;
    loaded.lastAudioSeekTime = kNeverSeekedTime;

    // A ratio value that matches no case leaves the canvas ratio as it was.
    if (auto ratio = enumFromRawValue<EditorCanvasRatio>(QStringView(state->canvasRatioRawValue)))
        m_state.canvasRatio = *ratio;

    if (TimelineTrack* screen = firstTrack(timeline, TimelineTrackKind::screen)) {
        // The screen clips are put in order first because the camera clips are then constrained to
        // them. Without a screen track the camera track is left as it is.
        screen->clips = normalizedContiguousScreenClips(std::move(screen->clips));
        if (TimelineTrack* camera = firstTrack(timeline, TimelineTrackKind::camera)) {
            camera->clips = constrainedCameraClips(camera->clips, screen->clips);
            // Copied because the next call works on the whole timeline, which owns the camera
            // track's clips. The same list is passed for both clip arguments, as there is no
            // earlier arrangement to compare with.
            const std::vector<TimelineClip> cameraClips = camera->clips;
            synchronizeLinkedCameraAudioTrack(timeline, cameraClips, cameraClips, m_services.media);
        }
    }
    // The local timeline is spent from here on, and the code below reads m_state instead. The
    // selection is matched to the new clips straight away, before any look is applied.
    m_state.editorTimeline = std::move(timeline);
    synchronizeSelectionAfterTimelineMutation(*m_context);

    // The look applied depends on the playhead. If it stands on a screen clip, that clip's look is
    // shown; in a gap, or with no clips, the project's own look is used with no target clip.
    const std::vector<TimelineClip> screenClips = editorScreenClips(m_state.editorTimeline);
    if (const TimelineClip* clip =
            timelineClipAt(m_state.playbackTime, screenClips, kPlayheadLookupTolerance))
        m_context->applyEditorStateForScreenClip(clip->id, true, true);
    else
        m_segment->applyEditorState(*state, true, true, std::optional<QUuid>());
    // Seeding comes after the look is applied and uses the project look for screen clips that have
    // none of their own.
    m_segment->ensureScreenClipEditorStatesSeededIfNeeded(*state);

    // An empty stem keeps the present title.
    if (const QString stem = loadedTitleStem(project.title); !stem.isEmpty())
        m_document->adoptProjectTitle(stem);

    // The end is that of the last screen clip, or the baseline duration if there is none.
    const auto track = currentScreenTrackClips(m_state.editorTimeline);
    const double end = track.empty() ? std::max(m_state.currentProjectBaselineDuration, 0.1)
                                     : track.back()->startTime + track.back()->duration;
    // Keeps the playhead just inside the new project. With an end of 8, a playhead at 12 moves to
    // 7.9999 and one at 3 stays; a negative time becomes 0. The inner max stops a tiny end from
    // giving a negative limit.
    m_context->setPlaybackTime(
        std::min(std::max(end - 0.0001, 0.0), std::max(m_state.playbackTime, 0.0)), true);
    // The seek is forced, since the player may hold frames of the previous project at the same
    // time.
    m_services.synchronizeScreenMedia(true);

    // The session's copy is replaced along with the assistant's, because projectSnapshot falls
    // back on it and would otherwise bring back the old chat.
    m_session.restoredProjectChat = project.projectChat;
    m_controllers.assistant().restore(project.projectChat);
    m_publishForm = restoredProjectPublishForm(project.projectPublish);
    m_state.exportProgress.lastExportedVideoURL = m_publishForm.attachedVideoURL;
    m_mediaPrefetch.prefetch(m_state.editorTimeline);

    // Done after the identity, timeline, chat and publish form are all in place, as the save takes
    // its snapshot from them.
    if (save)
        runSaveChain();
    // The code-mode text shows the applied project, whether its window is open or not.
    m_controllers.codeMode().refreshCodeModeDraftSilently();
    announceStateChanged(EditorChange::everything());
}

void FramboltEditorView::tearDownPlayers()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const ChangeScope scope(*this);
    // Stops the running work but keeps the controllers; the destructor releases them. All four
    // must have been built, as these accessors are used without a check.
    m_controllers.assistant().tearDown();
    m_controllers.versions().versionHistory().stopVersionAutosaveTimer();
    m_controllers.preview().playback().tearDown();
    m_controllers.publish().tearDown();
    announceStateChanged();
}

void FramboltEditorView::suspendEditorPreviewForExportIsolation()
{
    ChangeScope scope(*this);
    // The preview is suspended before the workspace closes what it has open, and both fall into
    // one scope. Hover is announced as well as the general kind of change.
    m_controllers.preview().suspendForExportIsolation();
    m_controllers.workspace().closeForExportIsolation();
    announceStateChanged(EditorChange::hover | EditorChange::other);
}

void FramboltEditorView::restoreEditorPreviewAfterExportIsolation()
{
    ChangeScope scope(*this);
    // Undoes the preview's part of the suspension only. What the workspace closed for the export
    // is not opened again here.
    m_controllers.preview().restoreAfterExportIsolation();
    announceStateChanged();
}

void FramboltEditorView::startEditorOnAppear(const StartupOptions& options)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Start-up runs before the observers are attached, so its writes don't set off their reactions
    // one by one. It receives the versions and recording controllers, which the constructor has
    // built.
    EditorStartup({*this, m_state, *m_segment, *m_tracker, m_controllers.versions(),
                   m_controllers.recording(), *this})
        .run(options);
    // The observers watch changes from here on; the panes built before start-up catch up, in
    // one notice with what the missing media notice writes.
    m_hasStarted = true;
    const ChangeScope scope(*this);
    // Attached before the missing media check, so the observers see what that check writes. The
    // final announcement names every kind of change, which brings panes that were built earlier up
    // to date.
    m_observers->attach();
    announceMissingMediaOnOpen(*this);
    announceStateChanged(EditorChange::everything());
}

void FramboltEditorView::applyCanvasRatioChange(EditorCanvasRatio ratio)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A ratio change touches the segment look and the tracker as well as the state, so the shared
    // function receives all of them and this method adds nothing but the thread check.
    changeCanvasRatio(*this, *m_segment, *m_tracker, ratio);
}

} // namespace frambolt
