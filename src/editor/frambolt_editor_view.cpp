/*
 * Builds the editor's working state from the opened session, wires the components that share it,
 * and runs the basic editing commands and the project snapshot. The components reach one another
 * through callbacks that capture the view, so construction order decides when each callback may
 * first run. A command opens a change scope, alters the state through the timeline context or the
 * look edit, and emits stateChanged before the scope closes. Saves requested through the callbacks
 * meet in runSaveChain, and the document controller calls back for a snapshot of the live state.
 */
#include "editor/frambolt_editor_view.h"

#include "editor/editor_timeline.h"
#include "editor/preview/frame_snapshot_publisher.h"
#include "editor/preview_transition_player.h"
#include "editor/timeline_selection.h"
#include "editor/timeline_undo.h"

#include <QCoreApplication>
#include <QDateTime>

namespace frambolt {

// The annotation layout callback dereferences m_context, which is still null when m_annotations is
// constructed. It must not be called until the body has created the context.
FramboltEditorView::FramboltEditorView(EditorSession session, QSettings& settings, Options options,
                                       QObject* parent)
    : QObject(parent), m_session(std::move(session)), m_settings(settings),
      m_annotations(m_state.annotations, [this] { return m_context->annotationLayout(); })
{
    m_state.editorTimeline = normalizedEditorTimeline(m_session.timeline);
    m_state.currentProjectID = m_session.projectID;
    m_state.currentProjectSourceURL = m_session.sourceURL;
    m_state.currentProjectMediaType = m_session.mediaType;
    m_state.currentProjectBaselineDuration = m_session.timelineDuration;
    m_state.currentProjectBaselineEditorState = m_session.restoredState;

    if (m_session.restoredProjectChat)
        m_projectChatPreviousResponseID = m_session.restoredProjectChat->lastResponseID;
    m_publishForm = restoredProjectPublishForm(m_session.restoredProjectPublish);
    m_state.exportProgress.lastExportedVideoURL = m_publishForm.attachedVideoURL;

    m_tracker = std::make_unique<EditorStateTracker>(
        m_state.editorTimeline, [this] { return m_state.canvasRatioRawValue(); }, m_history,
        std::move(options.clock), this);

    // The context needs these services before the segment exists, and the segment is built from
    // the context. Capturing the view breaks that cycle: m_segment is looked up only when a
    // service is called, so none of the look services may run before it is assigned.
    m_services.currentEditorState = [this] { return m_segment->currentEditorState(); };
    m_services.applyEditorState = [this](const ZelEditorState& state, bool resetHistory,
                                         bool applyCanvasRatio, std::optional<QUuid> target) {
        m_segment->applyEditorState(state, resetHistory, applyCanvasRatio, target);
    };
    m_services.markAnnotationsChanged = [this] { m_segment->markAnnotationsChanged(); };
    m_services.saveProject = [this] { runSaveChain(); };
    m_services.synchronizeScreenMedia = [this](bool forceSeek) {
        // The playback is created late in the constructor and reset early in the destructor, so a
        // request at either end finds null and does nothing.
        if (m_playback)
            m_playback->synchronizeScreenMediaForCurrentTime(forceSeek);
    };
    m_services.media = std::move(options.media);
    m_captureSources = std::move(options.captureSources);
    m_mediaImportProgressDelay =
        options.mediaImportProgressDelay.value_or(MediaImportQueue::kProgressDelay);
    m_context =
        std::make_unique<TimelineEditingContext>(m_state, *m_tracker, m_history, m_services);

    SegmentEditorState::Hooks hooks;
    // Look changes made inside the segment enter the same tracker call that editorStateDidChange
    // uses.
    hooks.editorStateObserver = [this](const ZelEditorState& state) {
        m_tracker->editorStateChanged(state);
    };
    m_segment =
        std::make_unique<SegmentEditorState>(m_state, *m_context, m_annotations, std::move(hooks));
    // The document keeps this callback and passes true, so the snapshots it takes carry the
    // publish section.
    m_document = std::make_unique<ProjectDocumentController>(
        m_session.projectID, m_session.sourceURL, [this] { return currentProjectSnapshot(true); },
        std::move(options.projectsDirectory), this);
    createVersionHistory(std::move(options.versionClock));
    createCodeMode();
    m_tracker->setAutosave([this] { runSaveChain(); });
    // The history starts from the look as opened: the first edit is an undo step too.
    m_tracker->resetHistoryBaseline(m_segment->currentEditorState());
    m_mediaPrefetch.prefetch(m_state.editorTimeline);
    // The factory has to be tested and copied here, because options.playback is moved into the
    // playback just below. With a factory set, transitions use it through the immediate opener;
    // without one they use FFmpeg.
    std::unique_ptr<PreviewMediaPlayerOpener> transitionPlayers =
        options.playback.playerFactory
            ? immediatePreviewPlayerOpener(options.playback.playerFactory)
            : ffmpegPreviewPlayerOpener();
    m_playback = std::make_unique<PreviewPlayback>(m_state, *m_context, m_settings,
                                                   std::move(options.playback));
    connectPlayback();
    createSceneTransitionPreview(std::move(transitionPlayers));
    createChangeObservers();
    m_frameSnapshots = std::make_unique<FrameSnapshotPublisher>(*this);
    registerForMediaLibraryRelocations();
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this,
                &FramboltEditorView::waitForPendingWrites);
}

// The explicit resets run before the remaining members are destroyed in reverse declaration order.
// The document therefore finishes its wait while the state, tracker and segment its snapshot
// callback reads still exist.
FramboltEditorView::~FramboltEditorView()
{
    m_mediaImportQueue.reset(); // no import result arrives while the rest is torn down
    m_playback.reset();
    // Reported results would reach widgets that are being torn down: the document only waits.
    m_document.reset();
}

void FramboltEditorView::runSaveChain()
{
    // The document holds its own copies of these two flags, so they are refreshed before each
    // autosave; otherwise it would run with the values of the previous call.
    m_document->setRestoringProjectVersion(m_state.versions.isRestoringProjectVersion);
    m_document->setPreviewingProjectVersion(m_state.versions.isPreviewingProjectVersion);
    m_document->autosaveProject();
}

void FramboltEditorView::openProjectFileOnAppear()
{
    m_document->setProjectFileURL(m_session.projectFileURL);
    m_document->noteOpenedProjectFile();
    m_document->ensureProjectFileURLIfNeeded();
    // The title is synced after the URL is settled and before the save, because the snapshot takes
    // its title stem from the document.
    m_document->syncEditableProjectTitleWithFileURL();
    runSaveChain();
    m_document->waitForPendingWrites();
}

void FramboltEditorView::selectTimelineClip(
    const std::optional<EditorTimelineSelectionTarget>& target, bool seekToClipStart)
{
    ChangeScope scope(*this);
    // The qualification is needed: the member of the same name hides the free function.
    frambolt::selectTimelineClip(*m_context, target, seekToClipStart);
    emit stateChanged();
}

void FramboltEditorView::deselectAllEditorElements()
{
    ChangeScope scope(*this);
    frambolt::deselectAllEditorElements(*m_context);
    emit stateChanged();
}

void FramboltEditorView::setPlaybackTime(double time, bool shouldSeekVideo)
{
    ChangeScope scope(*this);
    m_context->setPlaybackTime(time, shouldSeekVideo);
    emit stateChanged();
}

void FramboltEditorView::commitLook(const std::function<void(EditorLookEdit&)>& change)
{
    ChangeScope scope(*this);
    EditorLookEdit edit(m_state);
    change(edit);
    // Annotations are marked before the look is handed to the tracker, and only when the callback
    // touched them.
    if (edit.annotationsChanged())
        m_segment->markAnnotationsChanged();
    editorStateDidChange();
    emit stateChanged();
}

void FramboltEditorView::commitTimeline(TimelineProject timeline)
{
    ChangeScope scope(*this);
    // An equal timeline returns before the undo push, so it leaves no empty undo step, save or
    // stateChanged.
    if (timeline == m_state.editorTimeline)
        return;
    // The entry must capture the timeline being replaced, so it is pushed before the assignment.
    // Selection and playhead are repaired next, and the save comes after them.
    pushTimelineUndoEntry(*m_context);
    m_state.editorTimeline = std::move(timeline);
    synchronizeSelectionAfterTimelineMutation(*m_context);
    m_context->keepPlayheadInsideTimeline();
    m_context->runSaveChain();
    m_mediaPrefetch.prefetch(m_state.editorTimeline);
    emit stateChanged();
}

void FramboltEditorView::commitScreenTrackClips(std::vector<TimelineClip> clips,
                                                const ScreenTrackCommitOptions& options)
{
    ChangeScope scope(*this);
    pushTimelineUndoEntry(*m_context);
    applyScreenTrackClips(*m_context, std::move(clips), options);
    m_mediaPrefetch.prefetch(m_state.editorTimeline);
    emit stateChanged();
}

void FramboltEditorView::undo()
{
    ChangeScope scope(*this);
    frambolt::undo(*m_context);
    emit stateChanged();
}

void FramboltEditorView::redo()
{
    ChangeScope scope(*this);
    frambolt::redo(*m_context);
    emit stateChanged();
}

void FramboltEditorView::setExportProgress(double progress)
{
    ChangeScope scope(*this);
    m_state.exportProgress.exportProgress = progress;
    emit stateChanged();
}

void FramboltEditorView::waitForPendingWrites()
{
    m_document->waitForPendingWrites();
}

void FramboltEditorView::editorStateDidChange()
{
    m_tracker->editorStateChanged(m_segment->currentEditorState());
}

ZelProjectFile FramboltEditorView::currentProjectSnapshot(bool includePublishState)
{
    // The look is read once and used twice, on the owning clip in the timeline and as the
    // project's own look, so the two copies agree.
    const ZelEditorState live = m_segment->currentEditorState();
    const QString ratio = m_state.canvasRatioRawValue();
    ProjectSnapshotInput input;
    input.projectID = m_state.currentProjectID;
    input.sourceURL = m_state.currentProjectSourceURL;
    input.titleStem = m_document->normalizedProjectTitleStem();
    input.mediaType = m_state.currentProjectMediaType;
    input.timelineDuration =
        editorTimelineDuration(m_state.editorTimeline, m_state.currentProjectBaselineDuration);
    input.timeline = timelinePersistingActiveEditorState(
        m_state.editorTimeline, m_tracker->editorStateUIOwnerScreenClipID(), live, ratio);
    input.editorState = live;
    // The canvas ratio comes from the view state and overrides whatever the look carried.
    input.editorState.canvasRatioRawValue = ratio;
    input.projectChat = m_session.restoredProjectChat;
    if (includePublishState)
        input.projectPublish = currentProjectPublishState(m_publishForm);
    return makeProjectSnapshot(std::move(input), QDateTime::currentDateTimeUtc());
}

QString FramboltEditorView::exportProgressPercentText() const
{
    return frambolt::exportProgressPercentText(m_state.exportProgress.exportProgress);
}

} // namespace frambolt
