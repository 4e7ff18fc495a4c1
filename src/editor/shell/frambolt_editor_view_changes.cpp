#include "editor/shell/frambolt_editor_view.h"

#include "editor/import/import_controller.h"
#include "editor/look/segment_editor_state.h"
#include "editor/media_gallery/media_gallery_model.h"
#include "editor/recording/lane_recording_controller.h"
#include "editor/workspace/workspace_controller.h"
#include "editor/editing_context/timeline_selection.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace frambolt {

EditorChangeTransaction::Hooks FramboltEditorView::changeTransactionHooks()
{
    EditorChangeTransaction::Hooks hooks;
    hooks.beforeRules = [this] { settleCommandLook(); };
    hooks.runRules = [this](EditorChange pending) { runObserverRules(pending); };
    hooks.announcedDuringRules = [this](EditorChange kinds) {
        if (m_observers)
            m_observers->noteAnnounced(kinds);
    };
    hooks.deliver = [this](EditorChange change) { emit changed(change); };
    return hooks;
}

void FramboltEditorView::createChangeObservers()
{
    EditorObserverContext context{m_state, m_controllers.workspace().observedState(), m_settings,
                                  *m_document};
    context.captureSources = m_captureSources;
    context.selectedScreenClip = [this] { return m_context->selectedScreenClip(); };
    context.selectedCameraClip = [this]() -> std::optional<TimelineClip> {
        const auto& id = m_state.selection.selectedCameraClipID;
        const TimelineTrack* track = firstTrack(m_state.editorTimeline, TimelineTrackKind::camera);
        if (!id || !track)
            return std::nullopt;
        const auto found = std::ranges::find(track->clips, *id, &TimelineClip::id);
        return found == track->clips.end() ? std::nullopt : std::optional(*found);
    };
    context.mediaHasAudio = [this](const QUrl& url) {
        return m_services.media.hasAudioTrack && m_services.media.hasAudioTrack(url);
    };
    context.announce = [this](EditorChange kinds) { announceChange(kinds); };
    context.assignAnnotation = [this](const EditorAnnotation& annotation) {
        auto found = std::ranges::find(m_state.annotations, annotation.id, &EditorAnnotation::id);
        if (found == m_state.annotations.end())
            return;
        *found = annotation;
        m_segment->markAnnotationsChanged();
        editorStateDidChange();
    };
    m_observerHooks.syncEditableProjectTitleWithFileURL = [this] {
        m_document->syncEditableProjectTitleWithFileURL();
    };
    m_observerHooks.finishProjectTitleEditing = [this] {
        m_document->finishProjectTitleEditing(true);
    };
    // A task of its own: a stop it starts runs outside the observers' flush.
    m_observerHooks.handleTimelineQuickRecordingSourceStateChanged = [this] {
        QTimer::singleShot(0, this, [this] {
            m_controllers.recording().handleTimelineQuickRecordingSourceStateChanged();
        });
    };
    m_observerHooks.reloadMediaGallery = [this] {
        m_controllers.imports().mediaGalleryModel().reload();
    };
    m_observerHooks.postToNextTurn = [this](std::function<void()> action) {
        QTimer::singleShot(0, this, [this, action] {
            ChangeScope scope(*this);
            action();
        });
    };
    m_observers = std::make_unique<EditorChangeObservers>(std::move(context), m_observerHooks);
    // Every look the tracker takes that differs from the last one it took: the look goes with
    // the next notice, whatever changed it (a command, an apply, a timeline edit settling it).
    m_tracker->setStateChangeHook([this] { m_changes.note(EditorChange::look); });
    // A look written back onto its segment changed the timeline that stores it, unless a look
    // command names what its write-back changed itself.
    m_tracker->setTimelineWriteHook([this] { m_changes.note(m_look.writeBackNames()); });
}

ZelEditorState FramboltEditorView::lookForReaders()
{
    // Inside a change, and while the rules run, a write may come before its announcement.
    if (m_changes.isOpen())
        return m_segment->currentEditorState();
    if (const ZelEditorState* shared = m_look.sharedAt(m_changes.revision()))
        return *shared;
    ZelEditorState look = m_segment->currentEditorState();
    if (m_changes.isDelivering())
        m_look.share(look, m_changes.revision());
    return look;
}

void FramboltEditorView::showStatusMessage(std::optional<QString> message,
                                           std::optional<QString> title)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_state.exportMessageTitle = message ? std::move(title) : std::nullopt;
    m_state.exportMessage = std::move(message);
    announceChange(EditorChange::other);
}

void FramboltEditorView::announceChange(EditorChange kinds)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_changes.announce(kinds);
}

void FramboltEditorView::announcePlaybackTimeChanged()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Inside a command, or before the observers are attached, a command's notice covers it.
    m_changes.announcePlaybackTime(m_observers && m_observers->isAttached());
}

void FramboltEditorView::settleCommandLook()
{
    if (!m_observers)
        return;
    // A command that pushed a step of its own covers the look it leaves: the look is taken as
    // committed, so no watcher records it a second time.
    if (m_history.pushCount() != m_look.settledPushCount()) {
        m_look.markSettled(m_history.pushCount());
        m_tracker->settleEditorState(m_segment->currentEditorState());
    }
}

void FramboltEditorView::runObserverRules(EditorChange pending)
{
    if (!m_observers || !m_observers->isAttached())
        return;
    EditorStateTracker::WatcherScope watchers(*m_tracker);
    m_observers->flush(pending);
}

} // namespace frambolt
