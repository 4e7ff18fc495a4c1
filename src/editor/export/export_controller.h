#pragma once

// Exporting from the editor: the stored export options as an export started now would use
// them, the export folder, the export job (one exporter on a worker from a snapshot taken
// when it starts), its progress screen, system sleep and wake during it, idle-sleep
// prevention, and the share link made after a video export.
//
// The observed progress lives in the editor's ExportProgressState (state().exportProgress)
// and `exportProgress.isExporting`, written only here; the running job, its power locks and the
// share status are this controller's. An export runs at most once at a time; its reports
// reach the editor while it lives and its log lines reach the application log even after.
//
// Thread contract: main thread only; the exporter's reports are posted to the main thread.

#include "editor/code/code_mode_links.h"
#include "editor/editor_commit_port.h"
#include "editor/editor_state_writer.h"
#include "editor/export/export_links.h"
#include "editor/model/export/export_publish_follow_up.h"
#include "editor/model/export/export_share_history.h"
#include "editor/workspace/workspace_links.h"
#include "export/reporting/export_error_description.h"
#include "export/progress/export_estimates.h"
#include "export/reporting/export_progress_update.h"
#include "platform/power_inhibitor.h"
#include "render/backgrounds/background_pictures.h"
#include "render/text/frame_annotations.h"

#include <QObject>
#include <QUrl>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

class HTMLSnapshotCache;

struct EditorExportJobRun;
struct ExportJobWork;

class ExportController : public QObject, public ExportShareLinks {
    Q_OBJECT
public:
    // `publishState` stores the publish state the video export attaches; `optionsSheet` is the
    // workspace's, closed when an export starts; `isolation` silences the live preview while
    // the job runs. All outlive this.
    ExportController(EditorCommitPort& editor, EditorStateWriter<ExportProgressState> progress,
                     PublishStatePersistence& publishState, ExportOptionsSheet& optionsSheet,
                     ExportPreviewIsolation& isolation, QObject* parent = nullptr);
    ~ExportController() override;

    // --- options, folder and progress ---

    // The stored export options with the project's canvas ratio and timeline length: what an
    // export started now would make, and what the panel estimates.
    PendingExport pendingExport() const;
    // Where exports go now: the stored folder, else the Desktop.
    QUrl currentExportDirectoryURL() const override;
    // Stores a chosen folder (standardized); a URL without a local path changes nothing.
    void setExportDirectory(const QUrl& folder);
    // The first progress snapshot of an export writing `outputURL`.
    EditorExportProgressSnapshot makeExportProgressSnapshot(const QUrl& outputURL,
                                                            bool audioOnly) const;
    void setExportProgress(double progress);
    // "46%" for an export at 0.456.
    QString exportProgressPercentText() const;
    // While a snapshot is set, the export progress screen replaces the workspace.
    void setExportProgressSnapshot(std::optional<EditorExportProgressSnapshot> snapshot);
    // The progress screen's entrance: false holds its sections hidden, true lets them enter.
    void setExportProgressOverlayElementsVisible(bool visible);
    // Set and cleared by the export job around its run.
    void setIsExporting(bool exporting);

    // --- starting, the job and its end ---

    // The panel's two starting buttons: the panel closes, then the export job's hook runs.
    // Nothing happens while an export runs.
    void startExport(bool audioOnly);
    struct ExportHooks {
        std::function<void(bool audioOnly)> startExport; // the export job
    };
    ExportHooks& exportHooks() { return m_exportHooks; }

    // What the export job reaches outside the editor; set by the window.
    struct ExportJobServices {
        std::function<void(const QString& line)> appendLog; // lines start with "Editor: "
        std::function<void(const QString& message, double seconds)> showToast;
        // Shows the finished file, telling `done` later whether anything showed it; the
        // export never waits for the answer. Unset: the desktop's file manager.
        std::function<void(const QUrl& file, std::function<void(bool shown)> done)> reveal;
        std::shared_ptr<PowerInhibitor> powerInhibitor; // unset: none is taken
        std::shared_ptr<BackgroundPictures> backgroundPictures;
        FrameAnnotationServices annotations;
        // The HTML boxes' pages as the preview draws them, which the export waits for; unset:
        // HTML boxes are drawn as plain text.
        std::shared_ptr<HTMLSnapshotCache> htmlSnapshots;
        // A video longer than the threshold is rendered in segments of this length.
        double segmentThresholdSeconds = 600;
        double segmentSeconds = 120;
        QString segmentTempRoot; // empty: Documents/Frambolt/Temp
        // After a video export: the publish panel's cover and the automatic share link.
        // Unset: sharing is not configured.
        std::shared_ptr<ExportPublishFollowUp> publishFollowUp;
    };
    // Also makes the panel's buttons reach the job.
    void setExportJobServices(ExportJobServices services);
    // The first free "<stem>.<ext>", "<stem>-2.<ext>", … in the export folder (created); the
    // folder is stored as the export folder. Else why not.
    std::expected<QUrl, QString> resolvedExportOutputURL(bool audioOnly);
    // The export job: one exporter on a worker from a snapshot taken now, progress on the
    // progress screen, the end in the log, a toast and the file manager. Returns at once.
    void exportComposition(bool audioOnly, const std::optional<QUrl>& resumeOutputURL,
                           const std::optional<QUrl>& resumeSegmentDirectoryURL);
    // Cancels the exporter stage that runs (none: nothing happens).
    void cancelActiveExport();
    // The file the last successful export wrote.
    const std::optional<QUrl>& lastExportOutputURL() const { return m_lastExportOutputURL; }
    // Dismissing the editor's alert (`exportMessage`), which exports and the project menu
    // both report through.
    void clearExportMessage();

    // --- system sleep and idle-sleep prevention ---

    void handleExportWillSleep();
    void handleExportDidWake();
    void restartExportAfterSleepIfNeeded();
    void beginExportPowerAssertion();
    void endExportPowerAssertion();
    // The window went away: the export goes on without its idle-sleep prevention.
    void handleEditorWindowDisappearForExport();

    // --- share links ---

    // The share upload's status beside the project's share history (publishForm()).
    const FramboltShareStatus& framboltShareStatus() const override
    {
        return m_framboltShareStatus;
    }
    void setFramboltShareStatus(FramboltShareStatus status) override;
    // A row of the share card: the panel closes and the link opens in the browser. Links that
    // are not http or https are never opened, and then nothing happens at all.
    void openFramboltShareLink(const QUrl& url);

private:
    void closeExportOptions();
    void applyExportJobProgressStep(double value, std::optional<int> frames, const QString& phase,
                                    const QString& detail);
    void applyExporterProgress(const EditorExportProgressUpdate& update, bool audioOnly);
    void runExportAfterYield(std::shared_ptr<EditorExportJobRun> run);
    // runExportAfterYield's parts.
    ExportJobWork exportJobWork(const EditorExportJobRun& run, const QString& output);
    void logExportStart(const ExportJobWork& work);
    void finishExport(const std::shared_ptr<EditorExportJobRun>& run,
                      std::expected<QString, FeatureError> result);
    // The video follow-up: the file attached to the publish panel, then the automatic share,
    // waited for at 0.985; `done` is told whether a share link was made.
    void runExportPublishFollowUp(const QUrl& output, std::function<void(bool shared)> done);
    // The finished export's toast, once the share follow-up has ended (a share link tells of
    // itself instead): at once, without waiting for a file manager that may be slow to answer,
    // and again naming the file's path when the file manager could not show it.
    struct CompletionToast {
        QString path;
        // The file manager showed the file; where not, the toast says where it is.
        std::optional<bool> revealed;
        std::optional<bool> shareLinkMade;
        bool completionShown = false; // "Export complete: <name>"
        bool whereShown = false;      // … and where it is
    };
    void showCompletionToastWhenKnown(CompletionToast& toast) const;
    void completeExport(const QString& path, bool shareLinkMade,
                        const std::shared_ptr<CompletionToast>& toast);
    void failExport(const ExportError& error, bool& restart);
    void endExportJob(bool restart);
    void appendExportLog(const QString& message) const;

    EditorCommitPort& m_editor;
    EditorStateWriter<ExportProgressState> m_exportProgress;
    PublishStatePersistence& m_publishState;
    ExportOptionsSheet& m_optionsSheet;
    ExportPreviewIsolation& m_isolation;
    ExportHooks m_exportHooks;
    FramboltShareStatus m_framboltShareStatus;
    ExportJobServices m_exportJobServices;
    std::shared_ptr<EditorExportJobRun> m_exportRun; // the job that runs, none when idle
    std::optional<PowerInhibitor::LockID> m_exportIdleLock;
    std::optional<PowerInhibitor::LockID> m_exportSleepDelayLock;
    std::optional<QUrl> m_lastExportOutputURL;
};

} // namespace frambolt
