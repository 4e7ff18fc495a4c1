#include "editor/frambolt_editor_view.h"

#include "editor/editor_timeline.h"

#include <QDateTime>

namespace frambolt {

FramboltEditorView::FramboltEditorView(EditorSession session, QSettings& settings,
                                       Options options, QObject* parent)
    : QObject(parent)
    , m_session(std::move(session))
    , m_settings(settings)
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
        m_state.editorTimeline, [this] { return rawValue(m_state.look.canvasRatio); }, m_history,
        std::move(options.clock), this);
    SegmentEditorState::Hooks hooks;
    hooks.editorStateObserver = [this](const ZelEditorState& state) {
        m_tracker->editorStateChanged(state);
    };
    m_segment = std::make_unique<SegmentEditorState>(m_state, *m_tracker, m_annotations,
                                                     std::move(hooks));
    m_document = std::make_unique<ProjectDocumentController>(
        m_session.projectID, m_session.sourceURL,
        [this] { return currentProjectSnapshot(true); }, std::move(options.projectsDirectory),
        this);
    m_tracker->setAutosave([this] {
        m_document->setRestoringProjectVersion(m_state.versions.isRestoringProjectVersion);
        m_document->setPreviewingProjectVersion(m_state.versions.isPreviewingProjectVersion);
        m_document->autosaveProject();
    });
}

FramboltEditorView::~FramboltEditorView() = default;

void FramboltEditorView::openProjectFileOnAppear()
{
    m_document->setProjectFileURL(m_session.projectFileURL);
    m_document->ensureProjectFileURLIfNeeded();
    m_document->syncEditableProjectTitleWithFileURL();
    m_document->setRestoringProjectVersion(m_state.versions.isRestoringProjectVersion);
    m_document->setPreviewingProjectVersion(m_state.versions.isPreviewingProjectVersion);
    m_document->autosaveProject();
}

void FramboltEditorView::editorStateDidChange()
{
    m_tracker->editorStateChanged(m_segment->currentEditorState());
}

ZelProjectFile FramboltEditorView::currentProjectSnapshot(bool includePublishState)
{
    const ZelEditorState live = m_segment->currentEditorState();
    const QString ratio = rawValue(m_state.look.canvasRatio);
    ProjectSnapshotInput input;
    input.projectID = m_state.currentProjectID;
    input.sourceURL = m_state.currentProjectSourceURL;
    input.titleStem = m_document->normalizedProjectTitleStem();
    input.mediaType = m_state.currentProjectMediaType;
    input.timelineDuration = editorTimelineDuration(m_state.editorTimeline,
                                                    m_state.currentProjectBaselineDuration);
    input.timeline = timelinePersistingActiveEditorState(
        m_state.editorTimeline, m_tracker->editorStateUIOwnerScreenClipID(), live, ratio);
    input.editorState = live;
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
