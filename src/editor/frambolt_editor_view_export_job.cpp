/*
 * Takes an export from the choice of its output file to its end block, and restarts it after
 * system sleep. exportComposition records the run in m_exportRun; one event loop turn later
 * runExportAfterYield copies the project and settings into a work object and gives it to a pool
 * thread. Reports, log lines and the result are queued back to the main thread, where finishExport
 * leads to completeExport or failExport and then to endExportJob. Late callbacks are dropped by
 * comparing their run with m_exportRun. A restart needs both the cancelled run's end and the wake,
 * in whichever order they come.
 */
#include "editor/frambolt_editor_view.h"
#include "editor/preview_transition_stills.h"

#include "export/export_job_work.h"
#include "export/export_output_file.h"
#include "export/export_option_values.h"
#include "export/export_progress_model.h"
#include "export/export_stage_size.h"
#include "platform/file_manager_reveal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <stop_token>

namespace frambolt {

// One run of the export job, from the moment its output file is known to its end block.
struct EditorExportJobRun {
    bool audioOnly = false;
    ExportJobKind kind = ExportJobKind::video;
    QUrl output;
    // Set only for a restart that already knows a folder of finished segments; empty for a fresh
    // export.
    std::optional<QUrl> resumeSegmentDirectoryURL;
    // The worker gets a token of this source, so a stop request reaches it without any other
    // shared flag.
    std::stop_source stop;
    bool started = false; // the exporter runs on its worker
};

namespace {

const QString kEditorLogPrefix = QStringLiteral("Editor: ");
constexpr double kExportToastSeconds = 1.6;

QString sleepDetailText()
{
    return QStringLiteral("The computer is going to sleep. Frambolt will resume after wake; "
                          "completed segment files stay in ") +
           kSegmentTempFolderText + QLatin1Char('.');
}

// Runs `function` on the main thread.
void postToMainThread(std::function<void()> function)
{
    // Queued even when called on the main thread, so the function never runs inside its caller.
    // Functions posted from one thread run in the order they were posted, which keeps a worker's
    // earlier reports ahead of its result.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(function),
                              Qt::QueuedConnection);
}

} // namespace

// Stores the services and connects the export, sleep and wake hooks to this view. The hooks
// capture this, so they must not be called once the view is gone. An export started by the hook
// passes no resume values and so counts as fresh.
void FramboltEditorView::setExportJobServices(ExportJobServices services)
{
    m_exportJobServices = std::move(services);
    m_exportHooks.startExport = [this](bool audioOnly) {
        exportComposition(audioOnly, std::nullopt, std::nullopt);
    };
    m_windowActionHooks.handleExportWillSleep = [this] { handleExportWillSleep(); };
    m_windowActionHooks.handleExportDidWake = [this] { handleExportDidWake(); };
}

void FramboltEditorView::appendExportLog(const QString& message) const
{
    if (m_exportJobServices.appendLog)
        m_exportJobServices.appendLog(kEditorLogPrefix + message);
}

// Builds the output path from the export folder, the project's title stem and the extension for
// the chosen options: the stem Demo with the extension mp4 gives Demo.mp4, which then goes through
// freeExportOutputPath. The error text is put after a prefix by the caller, so it is a full
// sentence of its own.
std::expected<QUrl, QString> FramboltEditorView::resolvedExportOutputURL(bool audioOnly)
{
    const QUrl folderURL = currentExportDirectoryURL();
    const QString folder = folderURL.toLocalFile();
    if (folder.isEmpty())
        return std::unexpected(QStringLiteral("No folder to export into."));
    if (!QDir().mkpath(folder))
        return std::unexpected(QStringLiteral("The folder “%1” could not be created.")
                                   .arg(QDir::toNativeSeparators(folder)));
    const QString name = m_document->normalizedProjectTitleStem() + QLatin1Char('.') +
                         exportFileExtension(pendingExport().options, audioOnly);
    const QString output = freeExportOutputPath(QDir(folder).filePath(name));
    // Remembered only once the folder is known to exist, so a folder that could not be created
    // does not become the setting.
    m_settings.setExportDirectoryPath(folder);
    return QUrl::fromLocalFile(QDir::cleanPath(output));
}

// A given resumeOutputURL marks a restart after sleep: the same path is used again and the sleep
// fields are kept. Without it a new path is resolved and those fields start over.
void FramboltEditorView::exportComposition(bool audioOnly,
                                           const std::optional<QUrl>& resumeOutputURL,
                                           const std::optional<QUrl>& resumeSegmentDirectoryURL)
{
    ExportProgressState& e = m_state.exportProgress;
    // 1. The output file.
    std::expected<QUrl, QString> output;
    if (resumeOutputURL) {
        // The folder is created again if it went away during the sleep; mkpath also succeeds when
        // it is already there.
        const QString parent = QFileInfo(resumeOutputURL->toLocalFile()).absolutePath();
        if (QDir().mkpath(parent))
            output = *resumeOutputURL;
        else
            output = std::unexpected(QStringLiteral("The folder “%1” could not be created.")
                                         .arg(QDir::toNativeSeparators(parent)));
    } else {
        output = resolvedExportOutputURL(audioOnly);
    }
    // No run, power lock or progress screen exists yet, so this exit only reports the error and
    // does not go through endExportJob.
    if (!output) {
        appendExportLog(QStringLiteral("Export failed before destination selection: ") +
                        output.error());
        ChangeScope scope(*this);
        m_state.playback.exportMessage = QStringLiteral("Export failed: ") + output.error();
        emit stateChanged();
        return;
    }

    const EditorExportTarget target = resolvedVisibleExportTarget(m_settings.exportTarget());
    auto run = std::make_shared<EditorExportJobRun>();
    run->audioOnly = audioOnly;
    // audioOnly takes precedence over the target: with the target set to video and audioOnly true,
    // the kind is audioOnly. A target other than video gives an image.
    run->kind = audioOnly                             ? ExportJobKind::audioOnly
                : target == EditorExportTarget::video ? ExportJobKind::video
                                                      : ExportJobKind::image;
    run->output = *output;
    run->resumeSegmentDirectoryURL = resumeSegmentDirectoryURL;

    ChangeScope scope(*this);
    // 2. – 4.
    appendExportLog(QStringLiteral("Export requested target=%1 format=%2 output=%3")
                        .arg(audioOnly ? QStringLiteral("Audio") : rawValue(target),
                             exportFileExtension(pendingExport().options, audioOnly).toUpper(),
                             QFileInfo(output->toLocalFile()).fileName()));
    // From here on callbacks that belong to another run no longer match and are ignored.
    m_exportRun = run;
    setIsExporting(true);
    // A fresh export forgets an earlier sleep request and its segment folder, so a later wake
    // cannot restart the previous export or reuse its segments.
    if (!resumeOutputURL) {
        e.exportSleepRestartRequested = false;
        e.exportSleepRestartPendingWake = false;
        e.exportSleepResumeAudioOnly = false;
        e.exportSleepResumeSegmentDirectoryURL.reset();
    }
    // Recorded for fresh and resumed exports alike, because sleep can come at any moment and the
    // restart is built from these fields alone.
    e.exportSleepResumeAudioOnly = audioOnly;
    e.exportSleepResumeOutputURL = *output;
    if (resumeSegmentDirectoryURL)
        e.exportSleepResumeSegmentDirectoryURL = resumeSegmentDirectoryURL;
    // 5. – 8.
    beginExportPowerAssertion();
    // Must come before the first progress step: applyExportJobProgressStep changes the snapshot
    // only if there is one.
    setExportProgressSnapshot(makeExportProgressSnapshot(*output, audioOnly));
    applyExportJobProgressStep(0.02, std::nullopt, QStringLiteral("Preparing destination"),
                               QStringLiteral("Checking the output folder and file name."));
    suspendEditorPreviewForExportIsolation();
    // Stills decoded for the preview's transitions are never drawn from a file changed since.
    removeAllSharedSceneTransitionMediaFrames();
    emit stateChanged();
    // 9. The progress screen is drawn before the export work begins.
    QTimer::singleShot(0, this, [this, run] { runExportAfterYield(run); });
}

// Second half of the start, run on the main thread: clears the destination, gathers the work, then
// starts the worker.
void FramboltEditorView::runExportAfterYield(std::shared_ptr<EditorExportJobRun> run)
{
    // The job may have ended or been replaced between the timer call and now.
    if (m_exportRun != run)
        return;
    const QString output = run->output.toLocalFile();
    // 10. A file left at the destination (a restart after wake) goes first.
    if (QFileInfo::exists(output)) {
        // The worker has not started, but the run is already registered, so the failure goes
        // through finishExport to have the power locks released and the preview restored.
        if (!QFile::remove(output)) {
            finishExport(run, std::unexpected(FeatureError{
                                  QStringLiteral("Frambolt.Export"), 10,
                                  QStringLiteral("The existing file at the destination could "
                                                 "not be removed.")}));
            return;
        }
        appendExportLog(QStringLiteral("Removed existing export file at destination"));
    }
    // 11. The snapshot the worker renders: nothing the user does from now on reaches it.
    ChangeScope scope(*this);
    applyExportJobProgressStep(
        0.06, std::nullopt, QStringLiteral("Collecting media"),
        QStringLiteral("Loading source clips, audio, camera layers, and export settings."));

    // Filled completely on the main thread and then moved into the worker, which therefore needs
    // to read neither m_state nor m_settings.
    ExportJobWork work;
    work.kind = run->kind;
    work.project = currentProjectSnapshot(false);
    work.sessionMouseTraceURL = m_session.mouseTraceSidecarURL;
    work.projectBaselineDuration = m_state.currentProjectBaselineDuration;
    work.projectTitleStem = m_document->normalizedProjectTitleStem();
    work.frameSettings.target = FrameRenderTarget::exportVideo;
    work.frameSettings.stageSize =
        videoExportStageSize(m_state.canvasRatio, m_settings.exportResolution());
    // A stage with no size yet, such as 0 by 0, is not passed on; the field then keeps its
    // default.
    const QSizeF previewStage = m_state.livePreview.livePreviewStageSize;
    if (previewStage.width() > 0 && previewStage.height() > 0)
        work.frameSettings.previewStageSize = previewStage;
    work.video.format = m_settings.exportVideoFormat();
    work.video.fps = rawValue(m_settings.exportFPS());
    work.video.quality = m_settings.exportVideoQuality();
    work.video.soundQuality = m_settings.exportSoundQuality();
    work.audioFormat = m_settings.exportAudioFormat();
    work.audioQuality = m_settings.exportAudioQuality();
    work.imageTime = m_state.playbackTime;
    work.canvasRatio = m_state.canvasRatio;
    work.imagePixelDensity = m_settings.exportImagePixelDensity();
    work.imageFormat = pendingExport().options.imageFormat;
    work.imageQuality = m_settings.exportImageQuality();
    work.backgroundPictures = m_exportJobServices.backgroundPictures;
    work.annotations = m_exportJobServices.annotations;
    work.segmentation.plan = {m_exportJobServices.segmentThresholdSeconds,
                              m_exportJobServices.segmentSeconds};
    work.segmentation.tempRoot = m_exportJobServices.segmentTempRoot;
    // The output path, which a restart after sleep keeps unchanged.
    work.segmentation.namingPath = output;
    if (run->resumeSegmentDirectoryURL)
        work.segmentation.resumeFolder = run->resumeSegmentDirectoryURL->toLocalFile();
    // Computed last, since it takes the work as filled so far; a field set after this line would
    // not be part of the hash.
    work.segmentation.snapshotHash = exportJobSnapshotHash(work);

    // 12. The one exporter, on a worker. Its reports reach this editor while it lives; its
    // log lines reach the application log even after the window went away.
    const QPointer<FramboltEditorView> self(this);
    // The handlers hold the run weakly. An expired one locks to null, and an idle editor's
    // m_exportRun is null as well, so the handlers test m_exportRun first; otherwise null would
    // match null and a late report would be applied.
    const std::weak_ptr<EditorExportJobRun> weakRun = run;
    const auto appendLog = m_exportJobServices.appendLog;
    // Called by the export work with its segment folder, which is kept so that a restart can
    // continue from it. The view is tested inside the posted function, on the main thread where it
    // lives, and not on the worker.
    work.segmentation.folderHandler = [self, weakRun](const QString& folder) {
        postToMainThread([self, weakRun, folder] {
            if (self && self->m_exportRun && self->m_exportRun == weakRun.lock())
                self->m_state.exportProgress.exportSleepResumeSegmentDirectoryURL =
                    QUrl::fromLocalFile(folder);
        });
    };
    const bool audioOnly = run->audioOnly;
    EditorExportProgressHandler progress = [self, weakRun,
                                            audioOnly](const EditorExportProgressUpdate& u) {
        postToMainThread([self, weakRun, audioOnly, u] {
            if (self && self->m_exportRun && self->m_exportRun == weakRun.lock())
                self->applyExporterProgress(u, audioOnly);
        });
    };
    // Captures the log function itself and not the view, so lines still arrive after the window is
    // gone.
    ExportLogSink log = [appendLog](const QString& line) {
        postToMainThread([appendLog, line] {
            if (appendLog)
                appendLog(line);
        });
    };

    switch (run->kind) {
    case ExportJobKind::audioOnly:
        appendExportLog(QStringLiteral("Audio export starting format=M4A quality=") +
                        rawValue(work.audioQuality));
        break;
    case ExportJobKind::video:
        appendExportLog(QStringLiteral("Video export starting format=%1 fps=%2 resolution=%3 "
                                       "quality=%4 sound=%5")
                            .arg(work.video.format == VideoExportFormat::mov
                                     ? QStringLiteral("MOV")
                                     : QStringLiteral("MP4"))
                            .arg(work.video.fps)
                            .arg(rawValue(m_settings.exportResolution()),
                                 rawValue(work.video.quality), rawValue(work.video.soundQuality)));
        break;
    case ExportJobKind::image:
        appendExportLog(QStringLiteral("Image export starting quality=%1 pixelDensity=%2")
                            .arg(rawValue(work.imageQuality), rawValue(work.imagePixelDensity)));
        applyExportJobProgressStep(
            0.25, std::nullopt, QStringLiteral("Preparing image"),
            QStringLiteral(
                "Composing the current frame with layers, annotations, and background."));
        break;
    }
    // Set before the pool gets the task, so cancelActiveExport can stop a run that is still
    // waiting for a free thread.
    run->started = true;
    const std::stop_token stop = run->stop.get_token();
    // The task owns the work and shares the run, so both outlive endExportJob and the view if the
    // export takes longer than either.
    QThreadPool::globalInstance()->start(
        [self, run, work = std::move(work), output, progress, log, appendLog, stop] {
            auto result = runExportJobWork(work, output, progress, log, stop);
            // mutable lets the posted function move the result on. It tests self when it runs, as
            // the view may close between the post and that moment.
            postToMainThread([self, run, appendLog, result = std::move(result)]() mutable {
                if (self) {
                    self->finishExport(run, std::move(result));
                    return;
                }
                // The window went away meanwhile: the file is in place, only the log hears of it.
                if (!appendLog)
                    return;
                appendLog(result ? kEditorLogPrefix + QStringLiteral("Export complete: ") + *result
                                 : kEditorLogPrefix + QStringLiteral("Export failed: ") +
                                       detailedExportErrorDescription(result.error()));
            });
        });
}

// Main-thread entry for the run's result, also used when the run fails before its worker starts. A
// result whose run is no longer current is dropped without touching the state.
void FramboltEditorView::finishExport(const std::shared_ptr<EditorExportJobRun>& run,
                                      std::expected<QString, FeatureError> result)
{
    if (m_exportRun != run)
        return;
    ChangeScope scope(*this);
    // failExport decides through restart whether to begin again, and endExportJob acts on it only
    // after its clean-up.
    if (!result) {
        bool restart = false;
        failExport(ExportError(result.error()), restart);
        endExportJob(restart);
        return;
    }
    const QUrl output = QUrl::fromLocalFile(*result);
    // Audio and image pass a frame count of 1, which sends the step through the frame-aware branch
    // of applyExportJobProgressStep; video passes none.
    switch (run->kind) {
    case ExportJobKind::audioOnly:
        applyExportJobProgressStep(
            0.985, 1, QStringLiteral("Checking final audio"),
            QStringLiteral("Reading the exported audio file before revealing it."));
        break;
    case ExportJobKind::video:
        applyExportJobProgressStep(0.985, std::nullopt, QStringLiteral("Checking final video"),
                                   QStringLiteral("Reading the exported file so Frambolt can "
                                                  "verify duration and frame cadence."));
        break;
    case ExportJobKind::image:
        applyExportJobProgressStep(0.96, 1, QStringLiteral("Writing image"),
                                   QStringLiteral("Encoding the final image file."));
        break;
    }
    if (m_exportJobServices.reveal)
        m_exportJobServices.reveal(output);
    else
        revealInFileManager(output);
    m_lastExportOutputURL = output;
    // The target is read again here, so a video run gets the publish follow-up only if video is
    // still the visible target when it ends.
    const bool videoFollowUp =
        !run->audioOnly && run->kind == ExportJobKind::video &&
        resolvedVisibleExportTarget(m_settings.exportTarget()) == EditorExportTarget::video;
    if (!videoFollowUp) {
        completeExport(*result, false);
        return;
    }
    QPointer<FramboltEditorView> self(this);
    const QString path = *result;
    // The job stays active until the follow-up answers: m_exportRun and the power locks are kept
    // and endExportJob waits for completeExport.
    runExportPublishFollowUp(output, [self, run, path](bool shared) {
        // The share may answer after the window went away or another export began.
        if (self && self->m_exportRun == run)
            self->completeExport(path, shared);
    });
}

// Attaches the video, refreshes the cover, saves the publish state, then asks for the share. done
// must be called on the main thread, because it completes the export.
void FramboltEditorView::runExportPublishFollowUp(const QUrl& output,
                                                  std::function<void(bool shared)> done)
{
    m_state.exportProgress.lastExportedVideoURL = output;
    m_publishForm.attachedVideoURL = output;
    // The stand-by follow-up is stored in the services, so later exports use the same object.
    if (!m_exportJobServices.publishFollowUp)
        m_exportJobServices.publishFollowUp = std::make_shared<UnconfiguredExportPublishFollowUp>();
    // A local owner keeps the follow-up alive through these calls even if the services are
    // replaced meanwhile.
    const std::shared_ptr<ExportPublishFollowUp> followUp = m_exportJobServices.publishFollowUp;
    followUp->refreshAutomaticCover(output);
    persistProjectPublishState();
    QPointer<FramboltEditorView> self(this);
    // If the view is gone the answer is dropped and done is not called. Otherwise the status is
    // stored first, and done learns only whether a share exists.
    followUp->submitAutomaticShare(
        output, [self, done = std::move(done)](const ExportPublishFollowUp::ShareOutcome& outcome) {
            if (!self)
                return;
            self->setFramboltShareStatus(outcome.status);
            done(outcome.share.has_value());
        });
}

void FramboltEditorView::completeExport(const QString& path, bool shareLinkMade)
{
    ChangeScope scope(*this);
    ExportProgressState& e = m_state.exportProgress;
    applyExportJobProgressStep(1.0, std::nullopt, QStringLiteral("Export complete"),
                               QStringLiteral("The final file is ready."));
    // A share link tells of itself with its own toast.
    if (!shareLinkMade && m_exportJobServices.showToast)
        m_exportJobServices.showToast(
            QStringLiteral("Export complete: ") + QFileInfo(path).fileName(), kExportToastSeconds);
    appendExportLog(QStringLiteral("Export complete: ") + path);
    // The file is finished, so a sleep noted during the last steps must not lead to a restart.
    // Clearing the request makes handleExportDidWake return at once.
    e.exportSleepRestartRequested = false;
    e.exportSleepRestartPendingWake = false;
    e.exportSleepResumeAudioOnly = false;
    e.exportSleepResumeOutputURL.reset();
    e.exportSleepResumeSegmentDirectoryURL.reset();
    endExportJob(false);
}

// Sorts a failure into a pause for sleep, which keeps the resume fields, and a real failure, which
// clears them and tells the user. restart is written only in the first case, so the caller has to
// initialise it.
void FramboltEditorView::failExport(const ExportError& error, bool& restart)
{
    ExportProgressState& e = m_state.exportProgress;
    const QString detailed = detailedExportErrorDescription(error);
    // After a sleep request any error counts as the pause, whatever its text, because the request
    // is what is tested and not the error.
    if (e.exportSleepRestartRequested) {
        appendExportLog(QStringLiteral("Export paused for system sleep: ") + detailed);
        // True only if the wake came before the cancellation landed. Sleep sets pendingWake, so a
        // cancellation landing first gives false and handleExportDidWake restarts later; if the
        // wake has already cleared it, the result is true and endExportJob restarts now.
        restart = !e.exportSleepRestartPendingWake;
        // The cancellation landed: the system may go to sleep now.
        if (m_exportSleepDelayLock && m_exportJobServices.powerInhibitor)
            m_exportJobServices.powerInhibitor->release(*m_exportSleepDelayLock);
        // Reset even without an inhibitor, so endExportPowerAssertion does not release the same
        // lock a second time.
        m_exportSleepDelayLock.reset();
        return;
    }
    appendExportLog(QStringLiteral("Export failed: ") + detailed);
    // The message on screen gets the short error text; the log line above has the detailed one.
    m_state.playback.exportMessage = QStringLiteral("Export failed: ") + error.message;
    e.exportSleepResumeAudioOnly = false;
    e.exportSleepResumeOutputURL.reset();
    e.exportSleepResumeSegmentDirectoryURL.reset();
}

// Common end of success, failure and pause. isExporting must be false before the restart check,
// which returns while an export is active, and m_exportRun is emptied so that reports still queued
// are ignored.
void FramboltEditorView::endExportJob(bool restart)
{
    ExportProgressState& e = m_state.exportProgress;
    restoreEditorPreviewAfterExportIsolation();
    setIsExporting(false);
    m_exportRun.reset();
    endExportPowerAssertion();
    e.exportProgress = 0;
    e.exportProgressOverlayElementsVisible = false;
    setExportProgressSnapshot(std::nullopt);
    emit stateChanged();
    if (restart)
        restartExportAfterSleepIfNeeded();
}

// Only asks the worker to stop and returns at once; the run ends later through finishExport. A run
// whose worker has not been started is left as it is.
void FramboltEditorView::cancelActiveExport()
{
    if (m_exportRun && m_exportRun->started)
        m_exportRun->stop.request_stop();
}

// Sets a fixed milestone exactly as given, without the limits applyExporterProgress puts on the
// worker's reports. A frame count selects the update that carries frames; without one only value,
// phase and detail are passed.
void FramboltEditorView::applyExportJobProgressStep(double value, std::optional<int> frames,
                                                    const QString& phase, const QString& detail)
{
    ExportProgressState& e = m_state.exportProgress;
    e.exportProgress = value;
    if (e.exportProgressSnapshot) {
        EditorExportProgressSnapshot snapshot = *e.exportProgressSnapshot;
        if (frames)
            applyExportProgressUpdate(snapshot, {value, frames, phase, detail}, value, frames);
        else
            applyExportProgressStep(snapshot, value, phase, detail);
        setExportProgressSnapshot(std::move(snapshot));
    }
    emit stateChanged();
}

// Applies one report of the worker. The caller has already checked that the report belongs to the
// current run.
void FramboltEditorView::applyExporterProgress(const EditorExportProgressUpdate& update,
                                               bool audioOnly)
{
    ExportProgressState& e = m_state.exportProgress;
    const double before = e.exportProgress;
    // The shown value does not fall when a report goes back, and is held at
    // kExportProgressFinishing so that the closing steps have room. At 0.40 a report of 0.30
    // leaves 0.40, provided the cap is not lower.
    const double value =
        std::clamp(std::min(std::max(before, update.progress), kExportProgressFinishing), 0.0, 1.0);
    std::optional<int> frames = update.completedFrames;
    // A frame count from a report that went back would not fit the value kept above, so it is
    // dropped. At 0.40 a report of 0.30 loses its count, while 0.39995 lies within the tolerance
    // and keeps it. Audio reports keep theirs in any case.
    if (!audioOnly && update.progress < before - 0.0001)
        frames.reset();
    ChangeScope scope(*this);
    e.exportProgress = value;
    if (e.exportProgressSnapshot) {
        EditorExportProgressSnapshot snapshot = *e.exportProgressSnapshot;
        applyExportProgressUpdate(snapshot, update, value, frames);
        setExportProgressSnapshot(std::move(snapshot));
    }
    emit stateChanged();
}

// --- system sleep and wake ---

void FramboltEditorView::handleExportWillSleep()
{
    ExportProgressState& e = m_state.exportProgress;
    // With no export running nothing is recorded, so the next wake finds no request and does
    // nothing.
    if (!m_state.playback.isExporting)
        return;
    ChangeScope scope(*this);
    // Both flags are set before the cancellation, because failExport reads them to tell a pause
    // from a failure.
    e.exportSleepRestartRequested = true;
    e.exportSleepRestartPendingWake = true;
    appendExportLog(QStringLiteral("System sleep detected during export; cancelling active export "
                                   "session for wake resume"));
    // The current value is passed back in, so only the phase and the detail text change.
    applyExportJobProgressStep(std::clamp(e.exportProgress, 0.0, 1.0), std::nullopt,
                               QStringLiteral("Pausing for sleep"), sleepDetailText());
    cancelActiveExport();
}

// Clears pendingWake and then follows one of two orders. If the cancelled run has already ended,
// the restart happens here; if it is still ending, failExport finds the flag cleared and asks
// endExportJob to restart.
void FramboltEditorView::handleExportDidWake()
{
    ExportProgressState& e = m_state.exportProgress;
    if (!e.exportSleepRestartRequested)
        return;
    ChangeScope scope(*this);
    e.exportSleepRestartPendingWake = false;
    appendExportLog(QStringLiteral("System wake detected during export; preparing export resume"));
    if (!m_state.playback.isExporting) {
        restartExportAfterSleepIfNeeded();
        return;
    }
    applyExportJobProgressStep(
        std::clamp(e.exportProgress, 0.0, 1.0), std::nullopt, QStringLiteral("Resuming after wake"),
        QStringLiteral("Waiting for the interrupted export session to finish cancelling."));
    // Repeating the request does no harm to a run already stopping, and it reaches a worker that
    // was started only after the sleep handler had run.
    cancelActiveExport();
}

void FramboltEditorView::restartExportAfterSleepIfNeeded()
{
    ExportProgressState& e = m_state.exportProgress;
    // Called from the wake handler and from endExportJob, so it checks all three conditions
    // itself; whichever call comes second finds them met.
    if (!e.exportSleepRestartRequested || e.exportSleepRestartPendingWake ||
        m_state.playback.isExporting)
        return;
    // Copied because exportComposition takes the URLs by reference and writes these same fields
    // while it runs.
    const std::optional<QUrl> output = e.exportSleepResumeOutputURL;
    const std::optional<QUrl> segments = e.exportSleepResumeSegmentDirectoryURL;
    const bool audioOnly = e.exportSleepResumeAudioOnly;
    // Cleared before the restart is queued, so another call in the meantime does not queue a
    // second one.
    e.exportSleepRestartRequested = false;
    appendExportLog(QStringLiteral("Restarting export after wake"));
    // Waits for the next event loop turn, so the end block of the old run has returned before a
    // new run begins. The timer is bound to this and does not fire once the view is destroyed.
    QTimer::singleShot(0, this, [this, audioOnly, output, segments] {
        exportComposition(audioOnly, output, segments);
    });
}

// --- idle-sleep prevention ---

void FramboltEditorView::beginExportPowerAssertion()
{
    ExportProgressState& e = m_state.exportProgress;
    PowerInhibitor* inhibitor = m_exportJobServices.powerInhibitor.get();
    // An id of 0 means that no idle lock is held. A non-zero id makes a second call return without
    // taking another lock.
    if (e.exportPowerAssertionID != 0 || !inhibitor)
        return;
    const QString who = QStringLiteral("Frambolt");
    const QString why = QStringLiteral("Frambolt is exporting video");
    auto idle = inhibitor->inhibit({QStringLiteral("idle"), who, why, QStringLiteral("block")});
    if (idle) {
        // The lock is kept for its release, while the same number in the state is what tells that
        // it is held. If it cannot be had, the export goes on and only the log mentions it.
        m_exportIdleLock = *idle;
        e.exportPowerAssertionID = *idle;
        appendExportLog(QStringLiteral("Export idle-sleep prevention enabled"));
    } else {
        appendExportLog(QStringLiteral("Export idle-sleep prevention failed result=") +
                        idle.error());
    }
    // A moment at sleep to cancel the export cleanly; released once the cancellation landed.
    if (!m_exportSleepDelayLock)
        if (auto delay =
                inhibitor->inhibit({QStringLiteral("sleep"), who, why, QStringLiteral("delay")}))
            m_exportSleepDelayLock = *delay;
}

// Releases whatever is held and can be called again: the second call finds both locks empty and
// the id at 0. It runs at the end of a job and when the window disappears.
void FramboltEditorView::endExportPowerAssertion()
{
    ExportProgressState& e = m_state.exportProgress;
    PowerInhibitor* inhibitor = m_exportJobServices.powerInhibitor.get();
    // Handled before the id test, because the delay lock can be held even though the idle lock was
    // refused and the id is still 0.
    if (m_exportSleepDelayLock && inhibitor)
        inhibitor->release(*m_exportSleepDelayLock);
    m_exportSleepDelayLock.reset();
    if (e.exportPowerAssertionID == 0)
        return;
    if (m_exportIdleLock && inhibitor)
        inhibitor->release(*m_exportIdleLock);
    m_exportIdleLock.reset();
    e.exportPowerAssertionID = 0;
    appendExportLog(QStringLiteral("Export idle-sleep prevention released"));
}

// Gives the power locks back but does not stop the worker, so an export in progress carries on
// without sleep prevention.
void FramboltEditorView::handleEditorWindowDisappearForExport()
{
    endExportPowerAssertion();
}

// --- preview isolation ---

void FramboltEditorView::suspendEditorPreviewForExportIsolation()
{
    // Brings the editor to rest before rendering begins: playback stopped, gallery views and code
    // window closed, hover and resize marks cleared.
    ChangeScope scope(*this);
    m_playback->clearFastPathSnapshot();
    // togglePlayback would start a paused preview, so it is called only while playback is active.
    // The flags below are set in either case.
    if (m_state.playback.isPlaybackActive)
        m_playback->togglePlayback(); // pauses the players
    m_state.playback.isPlaybackActive = false;
    m_state.playback.isScrubbingTimeline = false;
    m_state.playback.wasPlayingBeforeScrub = false;
    m_playback->stopPlaybackTimer();
    dismissMediaGalleryPreview();
    dismissMediaGalleryOptimization();
    setCodeModeWindowPresented(false);
    setMediaGalleryDrawerShown(false);
    m_workspace.isMediaGalleryDropTargeted = false;
    m_workspace.topBarHover = {};
    m_workspace.leftToolHover = {};
    m_workspace.publishHover = {};
    m_workspace.isResizingTimelineBar = false;
    m_workspace.isResizingRightSidebar = false;
    // Hover changes have their own signal, so both are emitted.
    emit hoverChanged();
    emit stateChanged();
}

void FramboltEditorView::restoreEditorPreviewAfterExportIsolation()
{
    // Playback stays paused after the export even if it was running before. Closed panels are not
    // reopened either.
    ChangeScope scope(*this);
    m_state.playback.isPlaybackActive = false;
    m_state.playback.isScrubbingTimeline = false;
    m_state.playback.wasPlayingBeforeScrub = false;
    m_playback->stopPlaybackTimer();
    m_playback->clearFastPathSnapshot();
    // Comes last, once the timer is stopped and the fast-path snapshot is gone, so the screen
    // media is matched to the current time from a resting state.
    m_playback->synchronizeScreenMediaForCurrentTime(true);
    emit stateChanged();
}

} // namespace frambolt
