/*
 * Runs one export from request to end on the main thread, with the rendering on a worker.
 * exportComposition settles the output file, records the run in m_exportRun and yields once to the
 * event loop; runExportAfterYield then takes the snapshot and starts the worker, whose result
 * returns through finishExport to completeExport or failExport, and both close with endExportJob.
 * m_exportRun is the token that ties these steps together: progress, folder and result reports
 * made for another run are dropped. Sleep is handled by cancelling: the flags in the export
 * progress state turn the resulting failure into a pause, and the restart waits until the
 * cancellation has landed and the wake has come, in either order.
 */
#include "editor/export/export_controller.h"

#include "editor/preview/preview_transition_stills.h"
#include "editor/document/project_document_controller.h"

#include "core/long_running_work.h"
#include "core/main_thread_check.h"
#include "core/process_allocator.h"
#include "export/annotations/export_html_snapshots.h"
#include "export/jobs/export_job_work.h"
#include "export/jobs/export_journal.h"
#include "export/jobs/export_output_file.h"
#include "export/options/export_option_values.h"
#include "export/progress/export_progress_model.h"
#include "export/reporting/export_errors.h"
#include "export/formats/export_stage_size.h"
#include "media/records/container_profile.h"
#include "platform/file_manager_reveal.h"
#include "project/missing_media.h"
#include "core/thread_hand_off.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <stop_token>

namespace frambolt {

// One run of the export job, from the moment its output file is known to its end block.
struct EditorExportJobRun {
    // Goes with `kind`: when this is true, `kind` is ExportJobKind::audioOnly. It is kept apart
    // because the progress handler and a restart ask only this question.
    bool audioOnly = false;
    ExportJobKind kind = ExportJobKind::video;
    QUrl output;
    std::optional<QUrl> resumeSegmentDirectoryURL;
    // Stopping is cooperative. A request only marks the state that the worker's token shares; the
    // run stays current until the worker's result has been posted back.
    std::stop_source stop;
    bool started = false; // the exporter runs on its worker
};

namespace {

// Also used directly by the worker's closures, which cannot call appendExportLog once the
// controller is gone.
const QString kEditorLogPrefix = QStringLiteral("Editor: ");
// The heading of the editor's alert for every export that fails.
const QString kExportFailedTitle = QStringLiteral("Export Failed");
constexpr double kExportToastSeconds = 1.6;
// Long enough to read the folder's path.
constexpr double kExportWhereToastSeconds = 4.0;

QString sleepDetailText()
{
    return QStringLiteral("The computer is going to sleep. Frambolt will resume after wake; "
                          "completed segment files stay in ") +
           kSegmentTempFolderText + QLatin1Char('.');
}

// Runs `function` on the main thread.
void postToMainThread(std::function<void()> function)
{
    // The receiver is the application object and not the controller, so a function still runs
    // after the editor window went away. Functions that need the controller therefore carry their
    // own QPointer to it.
    invokeOnThreadOf(QCoreApplication::instance(), std::move(function));
}

} // namespace

void ExportController::setExportJobServices(ExportJobServices services)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_exportJobServices = std::move(services);
    // The panel's buttons start a fresh export, with neither a file nor a segment folder to
    // resume. Only restartExportAfterSleepIfNeeded passes those.
    m_exportHooks.startExport = [this](bool audioOnly) {
        exportComposition(audioOnly, std::nullopt, std::nullopt);
    };
}

void ExportController::appendExportLog(const QString& message) const
{
    if (m_exportJobServices.appendLog)
        m_exportJobServices.appendLog(kEditorLogPrefix + message);
}

std::expected<QUrl, QString> ExportController::resolvedExportOutputURL(bool audioOnly)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QUrl folderURL = currentExportDirectoryURL();
    const QString folder = folderURL.toLocalFile();
    // toLocalFile() is also empty for a URL that is not a local file, so such a folder is refused
    // here before anything is created.
    if (folder.isEmpty())
        return std::unexpected(QStringLiteral("No folder to export into."));
    if (!QDir().mkpath(folder))
        return std::unexpected(QStringLiteral("The folder “%1” could not be created.")
                                   .arg(QDir::toNativeSeparators(folder)));
    const QString name = m_editor.document().normalizedProjectTitleStem() + QLatin1Char('.') +
                         exportFileExtension(pendingExport().options, audioOnly);
    // The folder exists by now, so the search for a free name looks at its real contents. With
    // “Film.mp4” already there, the result is “Film-2.mp4”.
    const QString output = freeExportOutputPath(QDir(folder).filePath(name));
    // Stored only once the folder is known to exist. If it came from the Desktop fallback, the
    // Desktop is from now on the stored folder.
    m_editor.settings().setExportDirectoryPath(folder);
    return QUrl::fromLocalFile(QDir::cleanPath(output));
}

// Both refusals return before m_exportRun, isExporting, the power locks and the preview suspension
// are set, so a refused start has nothing to undo. It leaves a log line and the alert.
void ExportController::exportComposition(bool audioOnly, const std::optional<QUrl>& resumeOutputURL,
                                         const std::optional<QUrl>& resumeSegmentDirectoryURL)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto e = m_exportProgress.write();
    // A clip whose file is gone would leave its part of the film empty: nothing starts, and
    // the alert names the files as the preview and the opening did.
    if (const QStringList missing = missingMediaPaths(m_editor.state().editorTimeline);
        !missing.isEmpty()) {
        const QString text = missingMediaText(missing);
        appendExportLog(QStringLiteral("Export failed before destination selection: ") + text);
        EditorChangeScope scope(m_editor);
        m_editor.showStatusMessage(QStringLiteral("Export failed: ") + text, kExportFailedTitle);
        m_editor.announceStateChanged();
        return;
    }
    // 1. The output file.
    std::expected<QUrl, QString> output;
    // A restart keeps the path of the interrupted export and does not look for a free name, which
    // would give “Film-2.mp4” beside a partial “Film.mp4”. The parent folder is made again in case
    // it went away during the sleep.
    if (resumeOutputURL) {
        const QString parent = QFileInfo(resumeOutputURL->toLocalFile()).absolutePath();
        if (QDir().mkpath(parent))
            output = *resumeOutputURL;
        else
            output = std::unexpected(QStringLiteral("The folder “%1” could not be created.")
                                         .arg(QDir::toNativeSeparators(parent)));
    } else {
        output = resolvedExportOutputURL(audioOnly);
    }
    if (!output) {
        appendExportLog(QStringLiteral("Export failed before destination selection: ") +
                        output.error());
        EditorChangeScope scope(m_editor);
        m_editor.showStatusMessage(QStringLiteral("Export failed: ") + output.error(),
                                   kExportFailedTitle);
        m_editor.announceStateChanged();
        return;
    }

    const EditorExportTarget target =
        resolvedVisibleExportTarget(m_editor.settings().exportTarget());
    auto run = std::make_shared<EditorExportJobRun>();
    run->audioOnly = audioOnly;
    // Audio only wins over the stored target. Otherwise a target other than video makes a single
    // image.
    run->kind = audioOnly                             ? ExportJobKind::audioOnly
                : target == EditorExportTarget::video ? ExportJobKind::video
                                                      : ExportJobKind::image;
    run->output = *output;
    run->resumeSegmentDirectoryURL = resumeSegmentDirectoryURL;

    EditorChangeScope scope(m_editor);
    // 2. – 4.
    appendExportLog(QStringLiteral("Export requested target=%1 format=%2 output=%3")
                        .arg(audioOnly ? QStringLiteral("Audio") : rawValue(target),
                             exportFileExtension(pendingExport().options, audioOnly).toUpper(),
                             QFileInfo(output->toLocalFile()).fileName()));
    // Set before the yield below, because runExportAfterYield goes on only if its run is still the
    // current one.
    m_exportRun = run;
    setIsExporting(true);
    // A fresh export must not inherit the segment folder or the restart flags of an earlier one
    // that was put to sleep. On a restart, the flags were already settled by handleExportDidWake
    // and restartExportAfterSleepIfNeeded.
    if (!resumeOutputURL) {
        e->exportSleepRestartRequested = false;
        e->exportSleepRestartPendingWake = false;
        e->exportSleepResumeAudioOnly = false;
        e->exportSleepResumeSegmentDirectoryURL.reset();
    }
    // What a restart needs is noted at the start, since the system may go to sleep at any moment
    // from here on. The segment folder may be unknown yet; the worker reports it later through the
    // folder handler.
    e->exportSleepResumeAudioOnly = audioOnly;
    e->exportSleepResumeOutputURL = *output;
    if (resumeSegmentDirectoryURL)
        e->exportSleepResumeSegmentDirectoryURL = resumeSegmentDirectoryURL;
    // 5. – 8.
    beginExportPowerAssertion();
    // The snapshot must be set before the first step: applyExportJobProgressStep changes the texts
    // of an existing snapshot and otherwise moves only the number.
    setExportProgressSnapshot(makeExportProgressSnapshot(*output, audioOnly));
    applyExportJobProgressStep(0.02, std::nullopt, QStringLiteral("Preparing destination"),
                               QStringLiteral("Checking the output folder and file name."));
    m_isolation.suspendEditorPreviewForExportIsolation();
    // Stills decoded for the preview's transitions are never drawn from a file changed since.
    removeAllSharedSceneTransitionMediaFrames();
    m_editor.announceStateChanged();
    // 9. The progress screen is drawn before the export work begins.
    QTimer::singleShot(0, this, [this, run] { runExportAfterYield(run); });
}

void ExportController::runExportAfterYield(std::shared_ptr<EditorExportJobRun> run)
{
    // The start was posted, so the run may have ended or been replaced in the meantime; then there
    // is nothing to do.
    if (m_exportRun != run)
        return;
    const QString output = run->output.toLocalFile();
    // 10. A file left at the destination (a restart after wake) goes first.
    if (QFileInfo::exists(output)) {
        if (!QFile::remove(output)) {
            // No worker runs yet, but exportComposition has already suspended the preview, taken
            // the locks and opened the progress screen. Going through finishExport undoes all of
            // that and shows the error like any other.
            finishExport(run, std::unexpected(exportError(
                                  ExportErrorCode::destinationNotWritable,
                                  QStringLiteral("The existing file at the destination could "
                                                 "not be removed."))));
            return;
        }
        appendExportLog(QStringLiteral("Removed existing export file at destination"));
    }
    // 11. The snapshot the worker renders: nothing the user does from now on reaches it.
    EditorChangeScope scope(m_editor);
    applyExportJobProgressStep(
        0.06, std::nullopt, QStringLiteral("Collecting media"),
        QStringLiteral("Loading source clips, audio, camera layers, and export settings."));

    // Built in full on the main thread and then moved into the worker's closure, so the worker has
    // its own copy of these values and does not read the editor's state for them.
    ExportJobWork work = exportJobWork(*run, output);

    // 12. The one exporter, on a worker. Its reports reach this editor while it lives; its
    // log lines reach the application log even after the window went away.
    const QPointer<ExportController> self(this);
    // Weak, so that the handlers, which live inside the work itself, do not keep an ended run
    // alive.
    const std::weak_ptr<EditorExportJobRun> weakRun = run;
    const auto appendLog = m_exportJobServices.appendLog;
    // The folder is stored as soon as the exporter names it and not at the end, because a sleep
    // may cut the export off halfway and the restart then needs it.
    work.segmentation.folderHandler = [self, weakRun](const QString& folder) {
        postToMainThread([self, weakRun, folder] {
            // The null check matters: with no job running, m_exportRun is null, and so is the lock
            // of an expired run. The comparison alone would take a late report for a current one.
            if (self && self->m_exportRun && self->m_exportRun == weakRun.lock())
                self->m_exportProgress.write()->exportSleepResumeSegmentDirectoryURL =
                    QUrl::fromLocalFile(folder);
        });
    };
    const bool audioOnly = run->audioOnly;
    // Called by the exporter on its thread. The update is copied into the posted function, since
    // the reference need not outlive the call.
    EditorExportProgressHandler progress = [self, weakRun,
                                            audioOnly](const EditorExportProgressUpdate& u) {
        postToMainThread([self, weakRun, audioOnly, u] {
            if (self && self->m_exportRun && self->m_exportRun == weakRun.lock())
                self->applyExporterProgress(u, audioOnly);
        });
    };
    // Holds a copy of the log function and no reference to the controller, which is why the
    // exporter's lines still arrive after the window is closed.
    ExportLogSink log = [appendLog](const QString& line) {
        postToMainThread([appendLog, line] {
            if (appendLog)
                appendLog(line);
        });
    };

    // This and the note below read `work`, so both have to come before it is moved into the
    // worker's closure.
    logExportStart(work);
    // Until the worker's result is back, a note tells a later start of this export if the
    // process is cut off.
    const std::expected<QString, QString> note =
        ExportJournal().write({QCoreApplication::applicationPid(), work.projectTitleStem, output,
                               QDateTime::currentDateTimeUtc()});
    if (!note)
        appendExportLog(QStringLiteral("Could not note the running export: ") + note.error());
    // Empty when the note could not be written. That is logged but does not stop the export.
    const QString notePath = note.value_or(QString());
    // From here cancelActiveExport takes effect. A stop requested before the thread has really
    // begun is not lost, because the token shares its state with the source in `run`.
    run->started = true;
    const std::stop_token stop = run->stop.get_token();
    // The export holds its thread to the end: a thread of its own, so that the pool keeps the
    // threads Qt's image scaling in its drawing waits for.
    startLongRunningWork([self, run, work = std::move(work), output, progress, log, appendLog, stop,
                          notePath] {
        // The only call here made on the worker thread. What follows is posted back, so the end of
        // the job touches the editor on the main thread alone.
        auto result = runExportJobWork(work, output, progress, log, stop);
        postToMainThread([self, run, appendLog, notePath, result = std::move(result)]() mutable {
            // Finished, failed or cancelled: the export did end.
            ExportJournal::remove(notePath);
            // Its encoder and frames (a 4K HEVC export holds about 2 GB while it runs) were freed
            // into the allocator, which gives them back to the system once the export's threads
            // are done with their last ones: also when the window went away meanwhile (its own
            // release came while the export still held them), and without waiting for a share
            // upload.
            releaseFreedMemoryLater();
            // finishExport still checks that `run` is the current job, so a living controller is
            // not enough for the result to count.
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

// The snapshot the worker renders: the project, the settings and the services it reads.
ExportJobWork ExportController::exportJobWork(const EditorExportJobRun& run, const QString& output)
{
    // Runs on the main thread, since it reads the editor's live state and settings. The order of
    // the assignments matters in two places: the HTML provider goes over the copied annotation
    // services, and the hash comes last.
    ExportJobWork work;
    work.kind = run.kind;
    work.project = m_editor.currentProjectSnapshot(false);
    work.sessionMouseTraceURL = m_editor.session().mouseTraceSidecarURL;
    work.projectBaselineDuration = m_editor.state().currentProjectBaselineDuration;
    work.projectTitleStem = m_editor.document().normalizedProjectTitleStem();
    work.frameSettings.target = FrameRenderTarget::exportVideo;
    // An empty stage size is not passed on; the frame settings then keep their own default.
    const QSizeF previewStage = m_editor.state().livePreview.livePreviewStageSize;
    if (previewStage.width() > 0 && previewStage.height() > 0)
        work.frameSettings.previewStageSize = previewStage;
    // The one job every export stage reads.
    work.video = VideoExportJob(
        m_editor.settings().exportVideoFormat(),
        ExportFrameRate::perSecond(rawValue(m_editor.settings().exportFPS())),
        videoExportStageSize(m_editor.state().canvasRatio, m_editor.settings().exportResolution()),
        m_editor.settings().exportVideoQuality(), m_editor.settings().exportSoundQuality());
    work.audioFormat = m_editor.settings().exportAudioFormat();
    work.audioQuality = m_editor.settings().exportAudioQuality();
    // An image export shows the frame at the playhead as it stands now, not where the user moves
    // it while the export runs.
    work.imageTime = m_editor.state().playbackTime;
    work.canvasRatio = m_editor.state().canvasRatio;
    work.imagePixelDensity = m_editor.settings().exportImagePixelDensity();
    // Taken from pendingExport(), the same options that gave the output file its extension, so the
    // name and the contents of the file agree.
    work.imageFormat = pendingExport().options.imageFormat;
    work.imageQuality = m_editor.settings().exportImageQuality();
    work.backgroundPictures = m_exportJobServices.backgroundPictures;
    work.annotations = m_exportJobServices.annotations;
    if (m_exportJobServices.htmlSnapshots) {
        // A box the export cannot draw as the preview does is told of while the export runs.
        const auto appendLog = m_exportJobServices.appendLog;
        const auto showToast = m_exportJobServices.showToast;
        // Replaces one member of the services copied above and so must follow that copy. The
        // callback may be called off the main thread and after the window went away; it therefore
        // posts its work and captures the two functions instead of `this`.
        work.annotations.htmlSnapshot = exportHTMLSnapshotProvider(
            m_exportJobServices.htmlSnapshots, [appendLog, showToast](const QString& message) {
                postToMainThread([appendLog, showToast, message] {
                    if (appendLog)
                        appendLog(kEditorLogPrefix + message);
                    if (showToast)
                        showToast(message, kExportWhereToastSeconds);
                });
            });
    }
    // With the default values, a video of 900 s is over the threshold of 600 s and is rendered in
    // segments of 120 s, while one of 500 s is rendered in one piece.
    work.segmentation.plan = {m_exportJobServices.segmentThresholdSeconds,
                              m_exportJobServices.segmentSeconds};
    work.segmentation.tempRoot = m_exportJobServices.segmentTempRoot;
    work.segmentation.namingPath = output;
    // Set only on a restart that knows its folder. If the sleep came before the exporter named
    // one, the export starts from the beginning.
    if (run.resumeSegmentDirectoryURL)
        work.segmentation.resumeFolder = run.resumeSegmentDirectoryURL->toLocalFile();
    // Must stay the last assignment: the hash is taken from `work` as it is at this point, so a
    // field filled in later would not count in it.
    work.segmentation.snapshotHash = exportJobSnapshotHash(work);

    return work;
}

// The export log's first line for the job, and the image's first progress step.
void ExportController::logExportStart(const ExportJobWork& work)
{
    switch (work.kind) {
    case ExportJobKind::audioOnly:
        appendExportLog(QStringLiteral("Audio export starting format=M4A quality=") +
                        rawValue(work.audioQuality));
        break;
    case ExportJobKind::video:
        // The resolution is read from the settings because the work holds only the stage size
        // derived from it. Both are read in the same main-thread call, so they agree.
        appendExportLog(QStringLiteral("Video export starting format=%1 fps=%2 resolution=%3 "
                                       "quality=%4 sound=%5")
                            .arg(work.video.profile().containerProfile().title)
                            .arg(work.video.rate().framesPerSecond())
                            .arg(rawValue(m_editor.settings().exportResolution()),
                                 rawValue(work.video.quality()),
                                 rawValue(work.video.soundQuality())));
        break;
    case ExportJobKind::image:
        appendExportLog(QStringLiteral("Image export starting quality=%1 pixelDensity=%2")
                            .arg(rawValue(work.imageQuality), rawValue(work.imagePixelDensity)));
        // Moves the bar on from 0.06. A later exporter report below 0.25 cannot pull it back,
        // since applyExporterProgress keeps the higher value.
        applyExportJobProgressStep(
            0.25, std::nullopt, QStringLiteral("Preparing image"),
            QStringLiteral(
                "Composing the current frame with layers, annotations, and background."));
        break;
    }
}

void ExportController::finishExport(const std::shared_ptr<EditorExportJobRun>& run,
                                    std::expected<QString, FeatureError> result)
{
    // Also makes a second call for the same run harmless, because endExportJob has reset
    // m_exportRun by then.
    if (m_exportRun != run)
        return;
    EditorChangeScope scope(m_editor);
    if (!result) {
        bool restart = false;
        // failExport only decides whether to restart. endExportJob carries it out after
        // isExporting is cleared, since restartExportAfterSleepIfNeeded refuses to act while an
        // export runs.
        failExport(ExportError(result.error()), restart);
        endExportJob(restart);
        return;
    }
    const QUrl output = QUrl::fromLocalFile(*result);
    // These steps change only the progress screen. A video with a follow-up stays at 0.985 until
    // the share has answered; audio and images go on to 1.0 within this same call.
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
    // The file is complete: the export ends without waiting for the file manager, which may
    // be slow to answer or never do (a quit waiting for this export must not wait for it too).
    QPointer<ExportController> self(this);
    // Shared by two answers that may come in either order, the file manager's and the share's.
    // Each fills in its own field and then asks for the toast.
    auto toast = std::make_shared<CompletionToast>();
    toast->path = *result;
    auto revealAnswered = [self, toast](bool shown) {
        toast->revealed = shown;
        if (self)
            self->showCompletionToastWhenKnown(*toast);
    };
    if (m_exportJobServices.reveal)
        m_exportJobServices.reveal(output, revealAnswered);
    else
        revealInFileManagerAsync(output, this, revealAnswered);
    m_lastExportOutputURL = output;
    // The target is read again here. If it has been changed from video since the export started,
    // the file is finished without a cover or a share link.
    const bool videoFollowUp = !run->audioOnly && run->kind == ExportJobKind::video &&
                               resolvedVisibleExportTarget(m_editor.settings().exportTarget()) ==
                                   EditorExportTarget::video;
    if (!videoFollowUp) {
        completeExport(*result, false, toast);
        return;
    }
    const QString path = *result;
    runExportPublishFollowUp(output, [self, run, path, toast](bool shared) {
        // The share may answer after the window went away or another export began.
        if (self && self->m_exportRun == run)
            self->completeExport(path, shared, toast);
    });
}

// May be called several times for one export, and each text is shown at most once. If the share
// ends without a link first, the plain toast appears at once; if the file manager then answers
// that it showed nothing, a second one gives the path. If that answer came first, only the toast
// with the path appears.
void ExportController::showCompletionToastWhenKnown(CompletionToast& toast) const
{
    // shareLinkMade has three states: unset while the follow-up runs, true when the link's own
    // toast takes over, false when this toast is due.
    if (!toast.shareLinkMade || *toast.shareLinkMade || !m_exportJobServices.showToast)
        return;
    const QFileInfo file(toast.path);
    // Where no file manager could show the file, the toast says where it is, for longer.
    if (toast.revealed == false) {
        // A missing answer does not lead here, because an empty optional is not equal to false; it
        // takes the plain toast below.
        if (toast.whereShown)
            return;
        // completionShown is set as well, so that the shorter toast cannot follow the longer one.
        toast.whereShown = toast.completionShown = true;
        m_exportJobServices.showToast(
            QStringLiteral("Export complete: %1 (no file manager to show it: it is at %2)")
                .arg(file.fileName(), QDir::toNativeSeparators(file.absoluteFilePath())),
            kExportWhereToastSeconds);
        return;
    }
    if (toast.completionShown)
        return;
    toast.completionShown = true;
    m_exportJobServices.showToast(QStringLiteral("Export complete: ") + file.fileName(),
                                  kExportToastSeconds);
}

void ExportController::runExportPublishFollowUp(const QUrl& output,
                                                std::function<void(bool shared)> done)
{
    // Both places learn of the file before persistProjectPublishState runs, so the publish state
    // is stored with the new video attached.
    m_exportProgress.write()->lastExportedVideoURL = output;
    m_editor.publishForm().attachedVideoURL = output;
    if (!m_exportJobServices.publishFollowUp)
        m_exportJobServices.publishFollowUp = std::make_shared<UnconfiguredExportPublishFollowUp>();
    // A reference of its own, so the follow-up lives through these calls even if
    // setExportJobServices replaces the services meanwhile.
    const std::shared_ptr<ExportPublishFollowUp> followUp = m_exportJobServices.publishFollowUp;
    followUp->refreshAutomaticCover(output);
    m_publishState.persistProjectPublishState();
    QPointer<ExportController> self(this);
    followUp->submitAutomaticShare(
        output, [self, done = std::move(done)](const ExportPublishFollowUp::ShareOutcome& outcome) {
            if (!self)
                return;
            // The status is taken over even when another export has begun by now; only `done`
            // checks the run. If the controller is gone, `done` is not called at all.
            self->setFramboltShareStatus(outcome.status);
            done(outcome.share.has_value());
        });
}

void ExportController::completeExport(const QString& path, bool shareLinkMade,
                                      const std::shared_ptr<CompletionToast>& toast)
{
    EditorChangeScope scope(m_editor);
    auto e = m_exportProgress.write();
    applyExportJobProgressStep(1.0, std::nullopt, QStringLiteral("Export complete"),
                               QStringLiteral("The final file is ready."));
    // A share link tells of itself with its own toast.
    toast->shareLinkMade = shareLinkMade;
    // Comes after shareLinkMade is set, without which it would show nothing.
    showCompletionToastWhenKnown(*toast);
    appendExportLog(QStringLiteral("Export complete: ") + path);
    // Clears a restart that a late sleep asked for. If the system announced sleep just after the
    // worker had finished, the result is still a success, and exporting again would only remove a
    // complete file.
    e->exportSleepRestartRequested = false;
    e->exportSleepRestartPendingWake = false;
    e->exportSleepResumeAudioOnly = false;
    e->exportSleepResumeOutputURL.reset();
    e->exportSleepResumeSegmentDirectoryURL.reset();
    endExportJob(false);
}

void ExportController::failExport(const ExportError& error, bool& restart)
{
    auto e = m_exportProgress.write();
    const QString detailed = detailedExportErrorDescription(error);
    // Once a sleep has been announced, whatever error ends the run counts as the pause, not only a
    // cancellation. The user gets no alert, and the resume data stays for the restart.
    if (e->exportSleepRestartRequested) {
        appendExportLog(QStringLiteral("Export paused for system sleep: ") + detailed);
        // If the wake has already come, handleExportDidWake could not restart while the job was
        // running, so endExportJob has to. If it is still to come, the value is false and the wake
        // handler restarts later.
        restart = !e->exportSleepRestartPendingWake;
        // The cancellation landed: the system may go to sleep now.
        if (m_exportSleepDelayLock && m_exportJobServices.powerInhibitor)
            m_exportJobServices.powerInhibitor->release(*m_exportSleepDelayLock);
        // Reset here so that endExportPowerAssertion, called right after by endExportJob, does not
        // release the same lock again.
        m_exportSleepDelayLock.reset();
        return;
    }
    appendExportLog(QStringLiteral("Export failed: ") + detailed);
    m_editor.showStatusMessage(QStringLiteral("Export failed: ") + error.message,
                               kExportFailedTitle);
    // A plain failure forgets the file and the segment folder. The pause above leaves them,
    // because restartExportAfterSleepIfNeeded reads them.
    e->exportSleepResumeAudioOnly = false;
    e->exportSleepResumeOutputURL.reset();
    e->exportSleepResumeSegmentDirectoryURL.reset();
}

// The common end of success, failure and pause; it undoes what exportComposition set up. The
// restart comes last because it needs isExporting to be false and would otherwise be dropped
// silently.
void ExportController::endExportJob(bool restart)
{
    auto e = m_exportProgress.write();
    m_isolation.restoreEditorPreviewAfterExportIsolation();
    setIsExporting(false);
    // From here on, progress and folder reports still waiting in the event queue find no current
    // run and are ignored.
    m_exportRun.reset();
    endExportPowerAssertion();
    e->exportProgress = 0;
    e->exportProgressOverlayElementsVisible = false;
    setExportProgressSnapshot(std::nullopt);
    m_editor.announceStateChanged();
    if (restart)
        restartExportAfterSleepIfNeeded();
}

void ExportController::cancelActiveExport()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Before the worker starts there is no stage to cancel. Asking twice does no harm, since a
    // stop source acts on the first request only; sleep and wake may both ask for the same run.
    if (m_exportRun && m_exportRun->started)
        m_exportRun->stop.request_stop();
}

// Sets the value exactly as given, even if it is lower than before, unlike applyExporterProgress.
// The caller is responsible for the range 0 to 1.
void ExportController::applyExportJobProgressStep(double value, std::optional<int> frames,
                                                  const QString& phase, const QString& detail)
{
    auto e = m_exportProgress.write();
    e->exportProgress = value;
    if (e->exportProgressSnapshot) {
        EditorExportProgressSnapshot snapshot = *e->exportProgressSnapshot;
        // With a frame count the step is applied like an exporter report, so the count reaches the
        // snapshot; without one, only the value and the texts are passed on.
        if (frames)
            applyExportProgressUpdate(snapshot, {value, frames, phase, detail}, value, frames);
        else
            applyExportProgressStep(snapshot, value, phase, detail);
        setExportProgressSnapshot(std::move(snapshot));
    }
    m_editor.announceStateChanged();
}

void ExportController::applyExporterProgress(const EditorExportProgressUpdate& update,
                                             bool audioOnly)
{
    auto e = m_exportProgress.write();
    const double before = e->exportProgress;
    // The bar does not go back and stops at kExportProgressFinishing, so that the last stretch is
    // left to the steps of finishExport. With the bar at 0.50, a report of 0.30 leaves it at 0.50
    // and one of 0.60 moves it to 0.60.
    const double value =
        std::clamp(std::min(std::max(before, update.progress), kExportProgressFinishing), 0.0, 1.0);
    std::optional<int> frames = update.completedFrames;
    // A report clearly behind the bar has its count held back, as it would not fit the value kept.
    // With the bar at 0.50, a report of 0.30 loses its count, while 0.49995 is within the
    // tolerance and keeps it. Audio keeps its count in both cases.
    if (!audioOnly && update.progress < before - 0.0001)
        frames.reset();
    EditorChangeScope scope(m_editor);
    e->exportProgress = value;
    if (e->exportProgressSnapshot) {
        EditorExportProgressSnapshot snapshot = *e->exportProgressSnapshot;
        applyExportProgressUpdate(snapshot, update, value, frames);
        setExportProgressSnapshot(std::move(snapshot));
    }
    m_editor.announceStateChanged();
}

// --- system sleep and wake ---

void ExportController::handleExportWillSleep()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_editor.state().exportProgress.isExporting)
        return;
    auto e = m_exportProgress.write();
    EditorChangeScope scope(m_editor);
    // Two separate facts: this run is to be restarted, and the wake is still to come. Both must be
    // set before the cancellation, because failExport tells a pause from a failure by the first
    // and chooses the moment of the restart by the second.
    e->exportSleepRestartRequested = true;
    e->exportSleepRestartPendingWake = true;
    appendExportLog(QStringLiteral("System sleep detected during export; cancelling active export "
                                   "session for wake resume"));
    // The value stays where it is; only the texts change.
    applyExportJobProgressStep(std::clamp(e->exportProgress, 0.0, 1.0), std::nullopt,
                               QStringLiteral("Pausing for sleep"), sleepDetailText());
    cancelActiveExport();
}

void ExportController::handleExportDidWake()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_exportProgress.read().exportSleepRestartRequested)
        return;
    auto e = m_exportProgress.write();
    EditorChangeScope scope(m_editor);
    e->exportSleepRestartPendingWake = false;
    appendExportLog(QStringLiteral("System wake detected during export; preparing export resume"));
    // The cancellation landed before the system slept, so the job has already ended and nothing
    // else would restart it.
    if (!m_editor.state().exportProgress.isExporting) {
        restartExportAfterSleepIfNeeded();
        return;
    }
    // The cancellation is still on its way. As the pending flag is now false, failExport will ask
    // for the restart when the run ends.
    applyExportJobProgressStep(
        std::clamp(e->exportProgress, 0.0, 1.0), std::nullopt,
        QStringLiteral("Resuming after wake"),
        QStringLiteral("Waiting for the interrupted export session to finish cancelling."));
    cancelActiveExport();
}

// Called both at the wake and at the end of a paused job. Whichever comes second passes all three
// checks; the earlier one finds the wake pending or the export still running.
void ExportController::restartExportAfterSleepIfNeeded()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_exportProgress.read().exportSleepRestartRequested ||
        m_exportProgress.read().exportSleepRestartPendingWake ||
        m_editor.state().exportProgress.isExporting)
        return;
    auto e = m_exportProgress.write();
    // Copied now because the start is posted, and the stored values could change before it runs.
    const std::optional<QUrl> output = e->exportSleepResumeOutputURL;
    const std::optional<QUrl> segments = e->exportSleepResumeSegmentDirectoryURL;
    const bool audioOnly = e->exportSleepResumeAudioOnly;
    // Cleared before the start is posted, so another call in between cannot post a second one.
    e->exportSleepRestartRequested = false;
    appendExportLog(QStringLiteral("Restarting export after wake"));
    // Starts from a fresh turn of the event loop, after the endExportJob that may have called this
    // has unwound. With `this` as the context, Qt drops the call if the controller is destroyed
    // first.
    QTimer::singleShot(0, this, [this, audioOnly, output, segments] {
        exportComposition(audioOnly, output, segments);
    });
}

// --- idle-sleep prevention ---

void ExportController::beginExportPowerAssertion()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto e = m_exportProgress.write();
    PowerInhibitor* inhibitor = m_exportJobServices.powerInhibitor.get();
    // A nonzero ID means that the idle lock is held, so a repeated call does not take another one.
    if (e->exportPowerAssertionID != 0 || !inhibitor)
        return;
    const QString who = QStringLiteral("Frambolt");
    const QString why = QStringLiteral("Frambolt is exporting video");
    // The idle lock keeps an unattended computer from falling asleep; it does not stop a sleep the
    // user asks for. That case is covered by the delay lock below, which only holds the sleep up
    // for a while.
    auto idle = inhibitor->inhibit({QStringLiteral("idle"), who, why, QStringLiteral("block")});
    if (idle) {
        m_exportIdleLock = *idle;
        e->exportPowerAssertionID = *idle;
        appendExportLog(QStringLiteral("Export idle-sleep prevention enabled"));
    } else {
        // The export goes on without the lock. The delay lock is tried all the same, and its
        // failure is not logged.
        appendExportLog(QStringLiteral("Export idle-sleep prevention failed result=") +
                        idle.error());
    }
    // A moment at sleep to cancel the export cleanly; released once the cancellation landed.
    if (!m_exportSleepDelayLock)
        if (auto delay =
                inhibitor->inhibit({QStringLiteral("sleep"), who, why, QStringLiteral("delay")}))
            m_exportSleepDelayLock = *delay;
}

void ExportController::endExportPowerAssertion()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto e = m_exportProgress.write();
    PowerInhibitor* inhibitor = m_exportJobServices.powerInhibitor.get();
    // Handled before the ID is looked at, because the ID stands for the idle lock alone: the delay
    // lock may be held although the idle one was refused.
    if (m_exportSleepDelayLock && inhibitor)
        inhibitor->release(*m_exportSleepDelayLock);
    m_exportSleepDelayLock.reset();
    // Makes a second call quiet: nothing is released again and no line is logged.
    if (e->exportPowerAssertionID == 0)
        return;
    if (m_exportIdleLock && inhibitor)
        inhibitor->release(*m_exportIdleLock);
    m_exportIdleLock.reset();
    e->exportPowerAssertionID = 0;
    appendExportLog(QStringLiteral("Export idle-sleep prevention released"));
}

void ExportController::handleEditorWindowDisappearForExport()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Gives up the delay lock too. When the job ends later, endExportJob calls this again and
    // finds nothing left to release.
    endExportPowerAssertion();
}

} // namespace frambolt
