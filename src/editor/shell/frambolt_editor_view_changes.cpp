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

void FramboltEditorView::endChange()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (--m_scopeDepth == 0)
        flushChanges();
}

void FramboltEditorView::beginClockStep()
{
    if (m_scopeDepth == 0 && !m_isFlushing)
        m_isClockStep = true;
    beginChange();
}

void FramboltEditorView::endClockStep()
{
    if (--m_scopeDepth > 0)
        return;
    if (!std::exchange(m_isClockStep, false)) {
        flushChanges();
        return;
    }
    if (m_isClosing)
        return;
    if (m_noticeDepth > 0) {
        postPendingNotice();
        return;
    }
    // What the step started (the end of playback, another clip under the playhead) goes with
    // the time; a step that moved the time alone names the time alone.
    flushObservers();
    const EditorChange change = std::exchange(m_pendingChange, {});
    if (change.any())
        deliverNotice(change);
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
    m_tracker->setStateChangeHook([this] {
        addPendingChange(EditorChange::look);
        m_readersLook.reset();
    });
    // A look written back onto its segment changed the timeline that stores it.
    m_tracker->setTimelineWriteHook([this] { addPendingChange(EditorChange::timeline); });
}

ZelEditorState FramboltEditorView::lookForReaders()
{
    if (m_readersLook && m_scopeDepth == 0 && !m_isFlushing)
        return *m_readersLook;
    if (m_noticeDepth == 0 || m_scopeDepth > 0 || m_isFlushing)
        return m_segment->currentEditorState();
    m_readersLook = m_segment->currentEditorState();
    return *m_readersLook;
}

void FramboltEditorView::deliverNotice(EditorChange change)
{
    // The notice's readers read the look the change left: the one its command built, or one
    // built on their first read.
    if (!std::exchange(m_isReadersLookTheCommands, false))
        m_readersLook.reset();
    ++m_noticeDepth;
    emit changed(change);
    --m_noticeDepth;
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
    if (m_isClosing)
        return;
    m_readersLook.reset(); // written since its readers last read the look
    addPendingChange(kinds);
    // A pane that writes while it is told of a change is told of that write once, on the next
    // turn of the event loop, not inside the notice it is handling.
    if (m_noticeDepth > 0) {
        postPendingNotice();
        return;
    }
    // Inside a command (or while the observers react) the notice waits for the flush.
    if (m_scopeDepth == 0 && !m_isFlushing)
        flushChanges();
}

void FramboltEditorView::announcePlaybackTimeChanged()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_readersLook.reset(); // the playhead may have brought another segment's look
    // Inside a command, or before the observers are attached, a command's notice covers it.
    if (m_scopeDepth > 0 || m_isFlushing || !m_observers || !m_observers->isAttached()) {
        announceChange(EditorChange::time);
        return;
    }
    beginClockStep();
    announceChange(EditorChange::time);
    endClockStep();
}

void FramboltEditorView::addPendingChange(EditorChange kinds)
{
    m_pendingChange |= kinds;
    // Announced while the rules run: the rules of these kinds run in the next pass.
    if (m_isFlushing && m_observers)
        m_observers->noteAnnounced(kinds);
}

void FramboltEditorView::flushObservers()
{
    if (!m_observers)
        return;
    // A command that pushed a step of its own covers the look it leaves: the look is taken as
    // committed, so no watcher records it a second time.
    if (m_history.pushCount() != m_settledPushCount) {
        m_settledPushCount = m_history.pushCount();
        m_tracker->settleEditorState(m_segment->currentEditorState());
    }
    if (!m_observers->isAttached())
        return;
    m_isFlushing = true;
    {
        EditorStateTracker::WatcherScope watchers(*m_tracker);
        m_observers->flush(m_pendingChange);
    }
    m_isFlushing = false;
}

void FramboltEditorView::postPendingNotice()
{
    if (std::exchange(m_isNoticePosted, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_isNoticePosted = false;
        if (m_scopeDepth == 0 && !m_isFlushing && m_noticeDepth == 0)
            flushChanges();
    });
}

void FramboltEditorView::flushChanges()
{
    if (m_isFlushing || m_isClosing)
        return;
    if (m_noticeDepth > 0) {
        postPendingNotice();
        return;
    }
    // Read after the observers ran: what their reactions announced goes out with the command.
    flushObservers();
    EditorChange change = std::exchange(m_pendingChange, {});
    // Only the playback clock moves the time alone; a command that moved it placed the
    // playhead.
    if (change.has(EditorChange::time))
        change |= EditorChange::playhead;
    if (change.any())
        deliverNotice(change);
}

} // namespace frambolt
