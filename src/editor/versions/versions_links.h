#pragma once

// What other controllers call on the version history: a project document applied to the
// editor as a restored version is. VersionsController implements it.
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

} // namespace frambolt
