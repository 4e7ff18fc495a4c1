#pragma once

// The version history panel's state. A group of EditorViewState; written only
// through the commands of the controller that owns it.
//
// Thread contract: main thread only.

#include "project/project_version_store.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QUrl>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace frambolt {

// The version history panel and its preview. The project file, the last persisted snapshot
// and the undo bookkeeping belong to the document controller and the state tracker.
struct VersionHistoryState {
    std::vector<ProjectVersionEntry> projectVersionEntries;
    std::map<QUrl, QImage> projectVersionPreviewCache;
    std::set<QUrl> projectVersionPreviewLoadingEntryIDs;
    std::optional<QString> selectedProjectVersionAspectRatioGroupID;
    std::optional<QUrl> loadedProjectVersionEntryID;
    bool isPreviewingProjectVersion = false;
    bool isRestoringProjectVersion = false;
    std::optional<QDateTime> versionDirtySince;
    std::optional<QString> versionsStatusMessage;
    bool versionsStatusIsError = false;
    // Damaged version files this window's listings set aside, each once, in the order found.
    std::vector<DamagedProjectVersion> damagedProjectVersions;
};

} // namespace frambolt
