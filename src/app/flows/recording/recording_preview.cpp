// The capture preview hand-off: the session of a finished capture and the card's four
// outcomes (new editor, the open editor, the Desktop, discard).
#include "app/flows/recording/recording_orchestrator.h"

#include "app/flows/account/account_gate.h"
#include "app/flows/capture/capture_flow.h"

#include "app/model/active_project.h"
#include "app/model/state/app_preferences.h"
#include "app/model/log/app_log.h"
#include "app/model/editor_session_builder.h"
#include "core/main_thread_check.h"
#include "project/file_system.h"
#include "project/loaded_project_repair.h"

#include <QSet>

#include <map>

namespace frambolt {

// Turns a finished capture into an editor session and either saves it to the Desktop at once or
// shows a preview card whose handlers carry out the choice. Opening and adding both go through
// importedCapturePreviewSession, which runs when the handler is called, not when the card appears.
// The editor, the project's timeline and the latest capture URL then get the imported copy, not
// the session the card was shown with. The handlers hold QPointers, so one called after the
// orchestrator is gone does nothing.
void RecordingOrchestrator::showCapturePreview(
    const QUrl& url, std::optional<double> preferredDuration,
    std::optional<TimelineProject> timelineProject, std::optional<QUrl> mouseTraceSidecarURL,
    std::vector<QUrl> auxiliaryArtifactURLs,
    std::vector<RecordingOptimizationTarget> optimizationTargets,
    std::vector<QUuid> autoCaptionSourceClipIDs, std::vector<QUuid> autoCleanAudioSourceClipIDs,
    QString notice, std::optional<CapturePreviewStill> still)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QUrl primary = FileSystem::standardizedFileURL(url);
    EditorSession session = buildEditorSession(primary, preferredDuration);
    // Kept for the handlers, which run later: they replace the project's timeline only when the
    // caller supplied one, not when it came from the session builder.
    const bool hasTimeline = timelineProject.has_value();
    if (timelineProject)
        session.timeline = std::move(*timelineProject);
    // A new capture goes out without chat or publish state, whatever the builder put there.
    session.restoredProjectChat.reset();
    session.restoredProjectPublish.reset();
    session.mouseTraceSidecarURL = mouseTraceSidecarURL;
    session.autoCaptionSourceClipIDs = std::move(autoCaptionSourceClipIDs);
    session.autoCleanAudioSourceClipIDs = std::move(autoCleanAudioSourceClipIDs);
    session.beginTitleEditingOnAppear = false;

    QPointer<RecordingOrchestrator> self(this);
    CapturePreviewHandlers handlers;
    handlers.notice = std::move(notice);
    handlers.still = std::move(still);
    handlers.saveToDesktop = m_capture.saveCaptureToDesktopAction(
        primary, auxiliaryArtifactURLs, mouseTraceSidecarURL, optimizationTargets);
    // Guarded by the capture flow's own lifetime, since discarding needs nothing from the
    // orchestrator.
    handlers.discard = [flow = QPointer<CaptureFlow>(&m_capture), primary, auxiliaryArtifactURLs,
                        mouseTraceSidecarURL] {
        if (flow)
            flow->discardPendingCaptureArtifacts(primary, auxiliaryArtifactURLs,
                                                 mouseTraceSidecarURL);
    };
    // With the card switched off, the save handler built above runs directly and the other
    // outcomes are not offered.
    if (!m_preferences.capturePreferences().autoOpenCapturePreview) {
        m_log.appendLog(QStringLiteral("Capture kept outside the editor, saving to Desktop: ") +
                        primary.fileName());
        handlers.saveToDesktop();
        return;
    }
    // Open and add first bring the files into the library, start their optimisation and point
    // the latest capture at the library file; none when the import failed (it has reported).
    const auto imported = [self, session]() -> std::optional<EditorSession> {
        if (!self)
            return std::nullopt;
        auto library = self->importedCapturePreviewSession(session);
        if (!library)
            return std::nullopt;
        // The targets are worked out anew from the imported timeline, so that the optimisation
        // works on the library's files. The caller's list goes to the Desktop save.
        self->m_capture.scheduleBackgroundRecordingOptimizations(
            optimizationTargetsForRecordingTimeline(library->timeline));
        return library;
    };
    handlers.openEditor = [self, imported, hasTimeline] {
        // A value here also means that self was alive during the import, which is why self is used
        // below without another check.
        const auto library = imported();
        if (!library)
            return;
        if (hasTimeline)
            self->m_project.setTimeline(library->timeline);
        self->m_capture.setLatestCaptureURL(library->sourceURL);
        self->m_presentation->openEditor(*library);
    };
    // Adding is offered when an editor window is open as the card is made. That window may be
    // closed before the choice, so the handler still has to cope with having no editor.
    if (m_presentation->editorWindowCount() > 0) {
        handlers.addToExisting = [self, imported, hasTimeline] {
            const auto library = imported();
            if (!library)
                return;
            self->m_capture.setLatestCaptureURL(library->sourceURL);
            if (self->m_presentation->appendCaptureSessionToExistingEditor(*library)) {
                self->m_log.appendLog(QStringLiteral("Added capture to existing editor: ") +
                                      library->title);
                return;
            }
            if (hasTimeline)
                self->m_project.setTimeline(library->timeline);
            self->m_presentation->openEditor(*library);
            self->m_log.appendLog(
                QStringLiteral("No existing editor was available. Opened a new editor instead."));
        };
    }
    m_presentation->showCapturePreview(session, std::move(handlers));
}

// Works in two passes: first each file is resolved to its library URL, then a copy of the session
// is rewritten with them. The copy is made after the last file has resolved, so a failure returns
// nullopt with no half-rewritten session.
std::optional<EditorSession>
RecordingOrchestrator::importedCapturePreviewSession(const EditorSession& session)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    std::vector<QUrl> collected{FileSystem::standardizedFileURL(session.sourceURL)};
    for (const TimelineTrack& track : session.timeline.tracks)
        for (const TimelineClip& clip : track.clips)
            collected.push_back(FileSystem::standardizedFileURL(clip.sourceURL));
    std::map<QString, QUrl> library;
    for (const QUrl& url : collected) {
        // A file used more than once is resolved once. For a screenshot the session's source and
        // its single clip can name the same file: two entries collected, one brought in.
        if (library.contains(url.toLocalFile()))
            continue;
        const auto resolved = m_presentation->resolvedDroppedExternalAssetURL(url);
        if (!resolved)
            return std::nullopt;
        library[url.toLocalFile()] = FileSystem::standardizedFileURL(*resolved);
    }
    const auto libraryURL = [&](const QUrl& url) {
        // The lookup must standardise the URL just as the collection did, or the same file under
        // another spelling would miss its entry.
        const QUrl standardized = FileSystem::standardizedFileURL(url);
        const auto found = library.find(standardized.toLocalFile());
        return found != library.end() ? found->second
                                      : FileSystem::resolveFramboltMediaURL(standardized);
    };

    EditorSession imported = session;
    for (TimelineTrack& track : imported.timeline.tracks) {
        for (TimelineClip& clip : track.clips) {
            const QUrl source = libraryURL(clip.sourceURL);
            // Compared before sourceURL is overwritten below. A clip still called "shot.png" after
            // its file takes the library file's name, say "shot 2.png"; a clip with a name of its
            // own keeps it.
            if (clip.name == clip.sourceURL.fileName())
                clip.name = source.fileName();
            clip.sourceURL = source;
            if (clip.editorState)
                resolveMediaLibraryReferencesIn(*clip.editorState);
        }
    }
    imported.sourceURL = libraryURL(session.sourceURL);
    imported.title = imported.sourceURL.fileName();
    imported.restoredState = resolvedMediaLibraryReferences(session.restoredState);
    // The sidecar is not among the collected files, so its URL is resolved directly and cannot
    // make the import fail.
    if (session.mouseTraceSidecarURL)
        imported.mouseTraceSidecarURL =
            FileSystem::resolveFramboltMediaURL(*session.mouseTraceSidecarURL);
    imported.beginTitleEditingOnAppear = false;
    return imported;
}

} // namespace frambolt
