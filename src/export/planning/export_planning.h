#pragma once

// What export planning starts from and reports through. Planning runs on a worker thread from
// an immutable snapshot that the editor made of its project (after its contiguous screen-track
// commit, so composition time is timeline time), so the editor may go on changing while it
// runs.

#include "core/feature_error.h"
#include "export/reporting/export_errors.h"
#include "export/formats/export_frame_rate.h"
#include "export/reporting/export_progress_update.h"
#include "render/compositor/frame_plan.h"

#include <QString>

#include <functional>
#include <optional>

namespace frambolt {

struct ExportPlanningSnapshot {
    // Timeline, looks, stage size (settings.stageSize), preview stage size, source facts.
    FrameProjectSnapshot frames;
    // The export's one frame rate (24, 30 or 60 frames a second); its timescale is the frame
    // grid every aligned time lies on.
    ExportFrameRate rate;
    bool soundEnabled = true;           // false when the sound quality is off
    double projectBaselineDuration = 0; // the project's length without screen clips
    QString projectTitleStem;           // names the substitute clip of an empty screen track
};

// Both are called on the planning thread; the export job forwards them to the main thread.
// `log` receives application-log lines without the "Editor: " prefix the job puts in front.
struct ExportPlanningReporter {
    std::function<void(const EditorExportProgressUpdate&)> progress;
    std::function<void(const QString&)> log;

    void report(EditorExportProgressUpdate update) const
    {
        if (progress)
            progress(update);
    }
    void write(const QString& line) const
    {
        if (log)
            log(line);
    }
};

} // namespace frambolt
