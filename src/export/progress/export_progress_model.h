#pragma once

// The rules of an export's progress snapshot: the first snapshot of an export, how a job step
// or an exporter's update moves it forward, and the texts the progress screen shows (phase
// and its explanation, frame and segment counters, remaining time, expected completion and
// the elapsed timer).
//
// Thread contract: pure functions, callable from any thread; the job owns the snapshot and
// applies updates on the main thread in arrival order.

#include "export/progress/export_estimates.h"
#include "export/progress/export_progress_snapshot.h"
#include "export/reporting/export_progress_update.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QUrl>

#include <optional>

namespace frambolt {

// The progress an exporter reports at most; only the job's last step reaches 1.
inline constexpr double kExportProgressFinishing = 0.995;

// The first snapshot of an export writing `outputURL`: titles, estimates, frame count (for a
// video, planned from the timeline's length until the exporter reports its own), the
// render window of the progress scale and the setting rows of an audio-only export, else of
// the pending export's target.
EditorExportProgressSnapshot makeExportProgressSnapshot(const PendingExport& pending,
                                                        const QUrl& outputURL, bool audioOnly,
                                                        const QDateTime& now);

// Frames written at overall progress `progress`, from the snapshot's render window.
int completedExportFrameCount(double progress, const EditorExportProgressSnapshot& snapshot);

// The phase name and its explanation at `progress`.
QString exportProgressPhase(double progress, const EditorExportProgressSnapshot& snapshot);
QString exportProgressDetail(double progress, const EditorExportProgressSnapshot& snapshot);

// A step of the job itself: the value and its own texts.
void applyExportProgressStep(EditorExportProgressSnapshot& snapshot, double value,
                             const QString& phase, const std::optional<QString>& detail);
// An exporter's update. `value` is the progress the job takes from it and
// `confirmedFrames` the frame count it takes (the count never goes down). A video export's
// frame total becomes the one the update carries, the frames the exporter writes. Segments follow
// the update where it carries them; a phase travels with its detail (an absent detail clears
// the old one); without a phase both come from the progress.
void applyExportProgressUpdate(EditorExportProgressSnapshot& snapshot,
                               const EditorExportProgressUpdate& update, double value,
                               std::optional<int> confirmedFrames);

// Seconds left: the estimate scaled by what is left early on, later blended with the pace so
// far; at least 1 until the export is finishing (then 0).
double estimatedExportRemainingSeconds(const EditorExportProgressSnapshot& snapshot,
                                       const QDateTime& now);

struct ExportProgressTimingText {
    QString completion; // time of day, the locale's short format
    QString remaining;  // "About 53s remaining" or "Almost done"
};
ExportProgressTimingText exportProgressTimingText(const EditorExportProgressSnapshot& snapshot,
                                                  const QDateTime& now,
                                                  const QLocale& locale = QLocale());

// "Frame 1,204 of 5,400", "Segment 2 of 9", "Frames pending" or "Preparing".
QString exportProgressActivityText(const EditorExportProgressSnapshot& snapshot,
                                   const QLocale& locale = QLocale());

// "0:07", "59:59", "1:00:00"; a clock moved back reads 0:00.
QString formattedExportElapsedTimerText(const QDateTime& since, const QDateTime& now);

// "Saved <segment file>", "Segment 2 of 9" or "Timer running".
QString exportProgressElapsedSubtitle(const EditorExportProgressSnapshot& snapshot);

} // namespace frambolt
