#pragma once

// The version history of the open project and the project menu's saving commands: saving a
// version, the automatic version check, reviewing, restoring and leaving a saved version,
// applying a project that did not come from this editor, the pictures of listed versions,
// Ctrl-S, "Save to Version History" and "Duplicate Project".
//
// The panel's observed state is the editor's VersionHistoryState (state().versions), written
// only by these commands; the rules of the history are ProjectVersionHistory's. A version
// under review is never written over the project file, and any command that would save it
// is refused with a message instead.
//
// Thread contract: main thread only. Version pictures are made on a pool of this controller's
// own, waited for when it is destroyed.

#include "editor/editor_commit_port.h"
#include "editor/versions/project_version_history.h"
#include "editor/versions/versions_links.h"

#include <QObject>
#include <QThreadPool>
#include <QUrl>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

class VersionsController : public QObject, public LoadedProjectApplier, public ProjectSaving {
    Q_OBJECT
public:
    // `panel`: the versions panel, which is the workspace's; `clock` unset: the current time.
    VersionsController(EditorCommitPort& editor, EditorStateWriter<VersionHistoryState> versions,
                       VersionsPanelPresenter& panel, ProjectVersionHistory::Clock clock,
                       QObject* parent = nullptr);
    ~VersionsController() override;

    ProjectVersionHistory& versionHistory() { return *m_versionHistory; }
    // The application's log, told of damaged version files once each; unset: nowhere.
    void setVersionHistoryLog(std::function<void(const QString& line)> log)
    {
        m_versionHistory->setLog(std::move(log));
    }

    // --- the versions panel ---

    // The panel's "Save version": a forced version, refused with a message during a review.
    void saveProjectVersionFromPanel();
    // The check the autosave timer runs every 60 s.
    void runVersionAutosaveCheck();
    void refreshProjectVersionEntries();
    // Shows a saved version for review. The state being left is first written to the project
    // file and stored in the history; when either fails nothing is loaded.
    // Takes its entry by value: keeping the state being left refreshes the version list (and
    // may rebuild the row that asked), which would pull a reference out from under it.
    void loadProjectVersionForReview(ProjectVersionEntry entry);
    // Makes the version under review (with its review edits) the project file's content.
    void restoreLoadedProjectVersion();
    // Leaves a review: the state from before it comes back, the file untouched.
    void discardProjectVersionPreviewIfNeeded(const std::optional<QString>& statusMessage);
    // The footer's "Current".
    void returnToCurrentProject();
    void selectProjectVersionAspectRatioGroup(const QString& groupID);
    // The header's "Reveal": the versions folder, created when missing, in the file manager.
    void openProjectVersionsInFileManager();

    // Replaces the whole editor content with a project that did not come from this editor.
    // With `persistAfterApply` (code mode, assistant) the replaced state is stored as a
    // version first, and nothing is applied when that fails; the new content is saved.
    std::expected<void, QString> applyLoadedProjectSnapshot(const ZelProjectFile& project,
                                                            bool persistAfterApply) override;
    // Writes a given project to the project file and records it.
    std::expected<void, QString> persistLoadedProjectSnapshot(const ZelProjectFile& project);

    // Starts making the picture of a listed version off the GUI thread, once: none while one
    // is made or cached, none without a preview source. The picture lands in the state's
    // cache when its version is still listed; a change notice follows.
    void ensureProjectVersionPreviewLoaded(const ProjectVersionEntry& entry);
    // Blocks until every picture being made has been handed back (tests, benchmarks).
    void waitForVersionPreviews();

    // Texts of the panel that read the editor's own content.
    QString currentVersionStatusText() const;
    QString currentVersionMetadataText() const;
    int currentVersionAnnotationCount() const;

    // --- the project menu ---

    // Ctrl-S: saves the project; a project without a file asks `chooseProjectSaveLocation`.
    // Refused (in the versions panel only) while a version is previewed.
    void saveProject() override;
    // The menu's "Save to Version History" and "Duplicate Project"; both report through the
    // editor's alert (`exportMessage`). The copy opens through `openDuplicatedProject`.
    void saveProjectToVersionHistoryFromMenu();
    void duplicateProjectFromMenu();
    struct ProjectMenuHooks {
        // The save panel; none when cancelled.
        std::function<std::optional<QUrl>()> chooseProjectSaveLocation;
        // Opens a new editor window on a session.
        std::function<void(const EditorSession&)> openDuplicatedProject;
    };
    ProjectMenuHooks& projectMenuHooks() { return m_projectMenuHooks; }

    // --- closing and Save As ---

    // The closing sequence's save: title editing ended, the project written through the save
    // chain and waited for. A version under review is left unwritten and counts as saved.
    // False when the project could not be saved.
    bool saveOnClose();
    // Saves the project to another file, which becomes its file. False when not written.
    bool saveProjectElsewhere(const QUrl& url);

private:
    // The state being left is in the file and the history; else why not.
    std::expected<void, QString> storeCurrentStateInVersionHistory();
    void setVersionsStatus(std::optional<QString> message, bool isError);
    // Writes the current project to its file now; false when it has no file or the write
    // failed.
    bool saveProjectInPlace();
    bool refuseWhilePreviewingVersion(const QString& message);

    EditorCommitPort& m_editor;
    EditorStateWriter<VersionHistoryState> m_versions;
    VersionsPanelPresenter& m_panel;
    ProjectMenuHooks m_projectMenuHooks;
    std::unique_ptr<ProjectVersionHistory> m_versionHistory;
    std::shared_ptr<const ZelProjectFile> m_projectVersionPreviewBaselineSnapshot;
    // Last: destroyed first, waiting for the pictures being made.
    std::unique_ptr<QThreadPool> m_versionPreviewPool;
};

} // namespace frambolt
