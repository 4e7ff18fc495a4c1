#pragma once

// The editor of one window without its widgets: built from the session the window was opened
// for, it holds the working state (grouped by concern in EditorViewState) and the components
// that act on it: the segment look, the undo tracking with the save after every edit, the
// project document and the stored settings. Widgets read and write the state through this
// façade and report every change of the look with editorStateDidChange().

#include "editor/editor_annotation_list.h"
#include "editor/editor_settings.h"
#include "editor/editor_state_tracker.h"
#include "editor/editor_undo_history.h"
#include "editor/editor_view_state.h"
#include "editor/project_document_controller.h"
#include "editor/project_snapshot.h"
#include "editor/segment_editor_state.h"
#include "project/editor_session.h"

#include <QObject>

#include <memory>

class QSettings;

namespace frambolt {

// Main thread only.
class FramboltEditorView : public QObject {
    Q_OBJECT
public:
    struct Options {
        EditorStateTracker::Clock clock; // undo coalescing; unset: a monotonic clock
        ProjectDocumentController::ProjectsDirectoryProvider projectsDirectory; // unset: default
    };

    FramboltEditorView(EditorSession session, QSettings& settings, Options options = {},
                       QObject* parent = nullptr);
    ~FramboltEditorView() override;

    const EditorSession& session() const { return m_session; }
    EditorViewState& state() { return m_state; }
    const EditorViewState& state() const { return m_state; }
    EditorSettings& settings() { return m_settings; }
    EditorUndoHistory& undoHistory() { return m_history; }
    EditorStateTracker& stateTracker() { return *m_tracker; }
    SegmentEditorState& segmentState() { return *m_segment; }
    ProjectDocumentController& document() { return *m_document; }
    EditorAnnotationList& annotationList() { return m_annotations; }
    ProjectPublishForm& publishForm() { return m_publishForm; }
    const std::optional<QString>& projectChatPreviousResponseID() const
    {
        return m_projectChatPreviousResponseID;
    }

    // The project-file steps of the editor's start-up, run when the editor is first shown: the
    // session's project file (a free default one in the projects folder when it has none),
    // the title that follows it, and the first save, so a new project has its file at once.
    void openProjectFileOnAppear();

    // The change pipeline of the look: write-back onto the segment, undo step, save. Call
    // after every change of the working state.
    void editorStateDidChange();

    // The document to save: the timeline carrying the live look on its segment, the live
    // look, the assistant transcript and, when asked, the publish section.
    ZelProjectFile currentProjectSnapshot(bool includePublishState);

    // "46%" for an export at 0.456.
    QString exportProgressPercentText() const;

private:
    EditorSession m_session;
    EditorViewState m_state;
    EditorSettings m_settings;
    EditorUndoHistory m_history;
    EditorAnnotationList m_annotations;
    ProjectPublishForm m_publishForm;
    std::optional<QString> m_projectChatPreviousResponseID;
    std::unique_ptr<EditorStateTracker> m_tracker;
    std::unique_ptr<SegmentEditorState> m_segment;
    std::unique_ptr<ProjectDocumentController> m_document;
};

} // namespace frambolt
