/*
 * Gives a controller under test a working port whose effects can be read back as state, counters
 * and lists. The constructor copies the session into the view state, then builds the document, the
 * tracker and the timeline context around that one state, joined by callbacks into the fixture. A
 * commit changes the state and raises its counter; a save takes a snapshot of the state at that
 * moment. Selections and toasts are only recorded, and announcements are only counted and merged,
 * so no observer runs.
 */
#pragma once

// An EditorCommitPort over a plain EditorViewState, for testing one controller without the
// whole editor. Commits write the state directly (no undo history, no change observers) and
// are counted; saves go through a real ProjectDocumentController into `projectsDirectory`,
// timeline rules through a real TimelineEditingContext with its own undo history.
// Whatever the core does beyond that (look write-back, selection repair, prefetch) is not
// here: a test that needs it builds the editor.

#include "editor/editor_change_observers.h"
#include "editor/editor_commit_port.h"
#include "editor/editor_state_writers.h"
#include "editor/editor_state_tracker.h"
#include "editor/model/editor_undo_history.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "editor/document/project_document_controller.h"
#include "editor/model/document/project_snapshot.h"
#include "project/timeline_queries.h"

#include <QDateTime>
#include <QSettings>

#include <algorithm>
#include <memory>

namespace frambolt::test {

// The callbacks made in the constructor capture `this`, and the writers and the context refer to
// members, so the object must stay at one address for its whole life.
class CommitPortFixture : public EditorCommitPort {
public:
    // `projectsDirectory`: where the document's default project file goes.
    CommitPortFixture(EditorSession session, QSettings& settings, const QString& projectsDirectory)
        : m_session(std::move(session)), m_settings(settings)
    {
        // The state is filled before the collaborators are built, because the tracker is handed
        // the timeline and the context the whole state.
        m_state.editorTimeline = m_session.timeline;
        m_state.currentProjectID = m_session.projectID;
        m_state.currentProjectSourceURL = m_session.sourceURL;
        m_state.currentProjectMediaType = m_session.mediaType;
        m_state.currentProjectBaselineDuration = m_session.timelineDuration;
        m_state.currentProjectBaselineEditorState = m_session.restoredState;
        m_document = std::make_unique<ProjectDocumentController>(
            m_session.projectID, m_session.sourceURL,
            [this] { return currentProjectSnapshot(true); },
            [projectsDirectory]() -> std::expected<QUrl, QString> {
                // The lambda keeps its own copy of the path. It reports the folder as it is and
                // does not create it.
                return QUrl::fromLocalFile(projectsDirectory);
            });
        // The tracker and the context below share one undo history.
        m_tracker = std::make_unique<EditorStateTracker>(
            m_state.editorTimeline, [this] { return m_state.canvasRatioRawValue(); }, m_history);
        // The working look is the applied look if there is one, then the baseline, then a default
        // look. An applied look is present only if a test set it or turned `tracksAppliedLook` on.
        m_services.currentEditorState = [this] {
            if (appliedLook)
                return *appliedLook;
            return m_state.currentProjectBaselineEditorState.value_or(ZelEditorState{});
        };
        m_services.applyEditorState = [this](const ZelEditorState& look, bool, bool,
                                             std::optional<QUuid>) {
            // Each apply is counted, whether or not the look is kept; the flags and the clip id
            // are ignored.
            ++lookApplies;
            if (tracksAppliedLook)
                appliedLook = look;
        };
        m_services.synchronizeScreenMedia = [](bool) {};
        m_services.markAnnotationsChanged = [] {};
        m_services.saveProject = [this] { saveThroughSaveChain(); };
        // Built last, since it needs the tracker and the filled services.
        m_context =
            std::make_unique<TimelineEditingContext>(m_state, *m_tracker, m_history, m_services);
    }

    // A session of an empty timeline over `sourcePath` lasting `duration` seconds.
    static EditorSession testSession(const QString& sourcePath, double duration = 10)
    {
        // Media type and restored look keep their defaults, so the fixture starts without a
        // baseline look. The path is only turned into a URL; no file is made.
        EditorSession session;
        session.id = QUuid::createUuid();
        session.projectID = QUuid::createUuid();
        session.sourceURL = QUrl::fromLocalFile(sourcePath);
        session.timelineDuration = duration;
        session.timeline = TimelineProject::empty(QStringLiteral("Demo"));
        return session;
    }

    const EditorViewState& state() const override { return m_state; }
    const EditorSession& session() const override { return m_session; }
    EditorSettings& settings() override { return m_settings; }
    ProjectDocumentController& document() override { return *m_document; }
    ZelProjectFile currentProjectSnapshot(bool includePublishState) override
    {
        ProjectSnapshotInput input;
        input.projectID = m_state.currentProjectID;
        input.sourceURL = m_state.currentProjectSourceURL;
        // The document is given a callback to this method while it is still being constructed,
        // when `m_document` is null; the title stem is then empty.
        input.titleStem = m_document ? m_document->normalizedProjectTitleStem() : QString();
        input.mediaType = m_state.currentProjectMediaType;
        // Keeps the length above zero: a session of 0 s is written as 0.1 s.
        input.timelineDuration = std::max(m_state.currentProjectBaselineDuration, 0.1);
        input.timeline = m_state.editorTimeline;
        input.editorState = m_state.currentProjectBaselineEditorState.value_or(ZelEditorState{});
        if (includePublishState)
            input.projectPublish = ZelProjectPublishState{};
        // The snapshot carries the current time, so two snapshots of the same state need not be
        // equal.
        return makeProjectSnapshot(std::move(input), QDateTime::currentDateTimeUtc());
    }

    ProjectPublishForm& publishForm() override { return m_publishForm; }

    void commitLook(const std::function<void(EditorLookEdit&)>& change) override
    {
        EditorLookEdit edit(m_state);
        change(edit);
        // Counts the call even if `change` wrote nothing, unlike a timeline commit, which is
        // counted only when the timeline differs.
        ++lookCommits;
    }
    void commitTimeline(TimelineProject timeline) override
    {
        // Committing an equal timeline is no commit, so `timelineCommits` can show that a command
        // left the timeline alone.
        if (timeline == m_state.editorTimeline)
            return;
        m_state.editorTimeline = std::move(timeline);
        ++timelineCommits;
    }
    void commitScreenTrackClips(std::vector<TimelineClip> clips,
                                const ScreenTrackCommitOptions& = {}) override
    {
        TimelineTrack* screen = firstTrack(m_state.editorTimeline, TimelineTrackKind::screen);
        if (!screen) {
            m_state.editorTimeline.tracks.push_back(TimelineTrack{});
            // The pointer is taken after the track is appended, because appending may move the
            // tracks in memory.
            screen = &m_state.editorTimeline.tracks.back();
            screen->kind = TimelineTrackKind::screen;
        }
        screen->clips = std::move(clips);
        // Counted on each call, even when the clips are the same as before. The options are
        // ignored.
        ++timelineCommits;
    }
    void replaceProjectContent(const ZelProjectFile& project, bool save) override
    {
        // Media type and baseline duration stay as they were. A project without a timeline gets an
        // empty one named after its title.
        m_state.currentProjectID = project.projectID;
        m_state.currentProjectSourceURL = project.sourceURL;
        m_state.currentProjectBaselineEditorState = project.editorState;
        m_state.editorTimeline = project.timeline.value_or(TimelineProject::empty(project.title));
        replacedProjects.push_back(project);
        // Saved only after the state has been replaced, so the snapshot holds the new content.
        if (save)
            saveThroughSaveChain();
    }
    void saveThroughSaveChain() override
    {
        // The document learns the two version flags only here, so they have to be passed on before
        // each autosave.
        m_document->setRestoringProjectVersion(m_state.versions.isRestoringProjectVersion);
        m_document->setPreviewingProjectVersion(m_state.versions.isPreviewingProjectVersion);
        m_document->autosaveProject();
        // Counts the requests to save, not the files written.
        ++saves;
    }

    void selectTimelineClip(const std::optional<EditorTimelineSelectionTarget>& target,
                            bool seekToClipStart) override
    {
        // The state's selection is not changed; a test reads the request and its seek flag from
        // the list.
        selections.push_back({target, seekToClipStart});
    }
    // A negative time becomes 0. Nothing is announced, so `stateChanges` stays as it was.
    void setPlaybackTime(double time, bool) override { m_state.playbackTime = std::max(time, 0.0); }

    void showStatusMessage(std::optional<QString> message,
                           std::optional<QString> title = std::nullopt) override
    {
        // Clearing the message clears the title too, even if a title was passed.
        m_state.exportMessageTitle = message ? std::move(title) : std::nullopt;
        m_state.exportMessage = std::move(message);
        announceChange(EditorChange::other);
    }
    // The test's own hands on the state: what it arranges before a command, and the writers it
    // hands the controller under test.
    EditorViewState& arrangedState() { return m_state; }
    EditorStateWriters& writers() { return m_writers; }
    void announceChange(EditorChange kinds) override
    {
        // Also raised by timelineEditDidChange, which names no kind, so the count can grow while
        // `announcedKinds` stays the same.
        ++stateChanges;
        announcedKinds |= kinds;
    }
    void beginChange() override { ++m_depth; }
    void endChange() override
    {
        // Two nested scopes count as one flush: the depth goes 2, 1, 0 and only the last step
        // counts.
        if (--m_depth == 0)
            ++flushes;
    }
    EditorObserverHooks& observerHooks() override { return m_hooks; }
    TimelineEditingContext& timelineContext() override { return *m_context; }
    void timelineEditDidChange() override { ++stateChanges; }
    void showToast(const QString& message, double) override { toasts.push_back(message); }

    // Is 0 after a command that closed each scope it opened.
    int scopeDepth() const { return m_depth; }

    // With `tracksAppliedLook`, an applied look becomes the working look the context reads
    // (else the working look stays the baseline).
    bool tracksAppliedLook = false;
    std::optional<ZelEditorState> appliedLook;
    int lookApplies = 0;
    int lookCommits = 0;
    int timelineCommits = 0;
    int saves = 0;
    int stateChanges = 0;
    EditorChange announcedKinds; // the union of the kinds announced
    int flushes = 0; // outermost scopes ended
    std::vector<ZelProjectFile> replacedProjects;
    QStringList toasts;
    std::vector<std::pair<std::optional<EditorTimelineSelectionTarget>, bool>> selections;

private:
    // The order is part of the design: the state precedes the writers that refer to it, and the
    // history precedes the tracker and the context. Destruction runs in reverse, so the document
    // goes first, while all that its callbacks read still exists.
    EditorSession m_session;
    EditorViewState m_state;
    EditorStateWriters m_writers{m_state, *this};
    EditorSettings m_settings;
    EditorObserverHooks m_hooks;
    ProjectPublishForm m_publishForm;
    int m_depth = 0;
    EditorUndoHistory m_history;
    std::unique_ptr<EditorStateTracker> m_tracker;
    TimelineEditingServices m_services;
    std::unique_ptr<TimelineEditingContext> m_context;
    std::unique_ptr<ProjectDocumentController> m_document;
};

} // namespace frambolt::test
