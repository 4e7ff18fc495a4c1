#pragma once

// The running export's progress as the editor shows it. A group of EditorViewState; written only
// through the commands of the controller that owns it.
//
// Thread contract: main thread only.

#include "export/progress/export_progress_snapshot.h"

#include <QUrl>
#include <QtGlobal>

#include <optional>

namespace frambolt {

// Progress, power assertion and the restart after system sleep of an export; the options
// themselves are stored settings.
struct ExportProgressState {
    bool isExporting = false;
    double exportProgress = 0;
    std::optional<EditorExportProgressSnapshot> exportProgressSnapshot;
    bool exportProgressOverlayElementsVisible = false;
    quint32 exportPowerAssertionID = 0;
    bool exportSleepRestartRequested = false;
    bool exportSleepRestartPendingWake = false;
    bool exportSleepResumeAudioOnly = false;
    std::optional<QUrl> exportSleepResumeOutputURL;
    std::optional<QUrl> exportSleepResumeSegmentDirectoryURL;
    std::optional<QUrl> lastExportedVideoURL;
};

} // namespace frambolt
