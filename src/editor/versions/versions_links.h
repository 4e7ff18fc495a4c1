#pragma once

// What other controllers call on the version history: a project document applied to the
// editor as a restored version is, and the project saved as the menu's Save does
// (VersionsController implements both); and what the history calls on the workspace: its
// versions panel opened (WorkspaceController implements it).
//
// Thread contract: main thread only.

#include "project/zel_project_file.h"

#include <QString>

#include <expected>

namespace frambolt {

class LoadedProjectApplier {
public:
    // Replaces the editor's project with `project`; with `persistAfterApply` it is saved
    // afterwards. The error is the sentence the caller shows.
    virtual std::expected<void, QString> applyLoadedProjectSnapshot(const ZelProjectFile& project,
                                                                    bool persistAfterApply) = 0;

protected:
    ~LoadedProjectApplier() = default;
};

// The project menu's Save (and its key).
class ProjectSaving {
public:
    virtual void saveProject() = 0;

protected:
    ~ProjectSaving() = default;
};

// The versions side panel opened for a versions command (an open one stays open).
class VersionsPanelPresenter {
public:
    virtual void showVersionsPanel() = 0;

protected:
    ~VersionsPanelPresenter() = default;
};

} // namespace frambolt
