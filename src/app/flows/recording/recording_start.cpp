// The recording start: preparation that Escape can still cancel, the commitment of the
// recorders, the published recording and the HUD, and the clean-up of a start that failed.
#include "app/flows/recording/recording_orchestrator.h"

#include "app/flows/account/account_gate.h"
#include "app/flows/capture/capture_flow.h"

#include "app/model/state/app_preferences.h"
#include "app/model/state/capture_input_record.h"
#include "app/model/log/app_log.h"
#include "app/model/services/app_model_dialogs.h"
#include "app/model/services/capture_feedback.h"
#include "app/model/services/pointer_trace.h"
#include "app/model/services/recording_selection_hud.h"
#include "capture/recording/recording_disk_space.h"
#include "capture/geometry/screen_geometry.h"
#include "capture/mouse/mouse_trace_checkpoint.h"
#include "core/main_thread_check.h"
#include "project/file_system.h"

#include <QFile>
#include <QSize>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace frambolt {

namespace {

// Takes a recording from the request to the running state through a chain of main-thread steps and
// worker calls that share one StartAttempt. Window target, missing devices, input preparation,
// options, disk space and a short wait come first; commitStart then starts the recorders and
// publishStart makes the recording visible to the app. Up to the commit, the steps compare the
// cancellation generation and end in failStart when it has changed. failStart cleans up before it
// reports. isPreparingRecordingStart stays up for the whole chain, so a second start is refused
// meanwhile.
constexpr qint64 kStartWaitMs = 500;
// The wait is cut into slices so that a cancellation is noticed after about 50 ms instead of at
// the end of the full 500 ms.
constexpr qint64 kStartWaitSliceMs = 50;
// A notice of the take long enough to read as the recording starts.
constexpr double kNoticeToastSeconds = 5.0;

} // namespace

// State of one start, kept alive by the callbacks that hold it. The arguments and the callback are
// set at once, the other members as the steps reach them.
struct RecordingOrchestrator::StartAttempt {
    std::optional<std::uint32_t> selectedDisplayID;
    std::optional<std::uint32_t> preselectedWindowID;
    std::optional<QRectF> selectedRegionOnScreen;
    Done done;
    quint64 generation = 0;
    QString capturesFolder;
    bool includeCamera = false;
    bool includeMicrophone = false;
    // The recorders of the switched-on inputs, and those of them with a file of their own
    // that started, with their files.
    std::vector<std::shared_ptr<CaptureInputRecorder>> inputs;
    // Filled together with inputFileStarts, so index i means the same recorder in both.
    // publishStart relies on this.
    std::vector<std::shared_ptr<CaptureInputRecorder>> startedInputFiles;
    std::vector<CaptureInputFileStart> inputFileStarts;
    RecordingOptions options;
    // The end of the wait before the commit. It later serves as the recording's start date and the
    // zero of its timeline.
    QDateTime deadline;
};

// A changed number means a cancellation since the attempt began. The attempt keeps its own number,
// so a cancellation from before the start does not count against it.
bool RecordingOrchestrator::startWasCancelled(const StartAttempt& attempt) const
{
    return m_capture.pendingPreflightCancellationGeneration() != attempt.generation;
}

// Accepts or refuses the request, then begins the chain. A refusal by the gate or by the state
// runs the callback and changes no flag; after the preparing flag is raised, each failure has to
// go through failStart so that it comes down again.
void RecordingOrchestrator::startRecording(std::optional<std::uint32_t> selectedDisplayID,
                                           std::optional<std::uint32_t> preselectedWindowID,
                                           std::optional<QRectF> selectedRegionOnScreen, Done done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const CaptureMode mode = m_preferences.capturePreferences().captureMode;
    if (!m_gate.requestUsageAccess(PendingUsageIntent{PendingUsageIntent::StartRecording{mode}})) {
        finish(done);
        return;
    }
    const RecordingState& state = m_capture.recordingState();
    // Stopping counts as busy too, because a take that is still being stopped uses the same
    // recorders and the same m_active.
    if (state.isRecording || state.isPreparingRecordingStart || state.isStoppingRecording) {
        finish(done);
        return;
    }

    auto attempt = std::make_shared<StartAttempt>();
    attempt->selectedDisplayID = selectedDisplayID;
    attempt->preselectedWindowID = preselectedWindowID;
    attempt->selectedRegionOnScreen = selectedRegionOnScreen;
    attempt->done = std::move(done);
    // Windows listed by an earlier take must not be restored by this one, should it fail before it
    // hides any itself.
    m_captureHiddenWindows.clear();
    attempt->generation = m_capture.pendingPreflightCancellationGeneration();
    m_capture.setRecordingFlag(&RecordingState::isPreparingRecordingStart, true);

    const auto folder = FileSystem::framboltOutputDirectory();
    if (!folder) {
        // The last argument tells the clean-up whether the screen recorder is running. It is false
        // on the paths before the commit.
        failStart(attempt, CaptureStepError::failed(folder.error().description()), false);
        return;
    }
    attempt->capturesFolder = folder->toLocalFile();
    // Stored in the preferences because the recording options take selectedWindowID from there
    // later in the chain.
    if (preselectedWindowID)
        m_preferences.setCapturePreference(&CapturePreferences::selectedWindowID,
                                           preselectedWindowID);
    const bool forceSelection = !preselectedWindowID && mode == CaptureMode::window;
    prepareWindowTargetIfNeeded(forceSelection,
                                [this, attempt](std::optional<CaptureStepError> error) {
                                    if (error)
                                        return failStart(attempt, *error, false);
                                    continueStartAfterWindowTarget(attempt);
                                });
}

// Settles which inputs take part and prepares them. The cancellation is checked on entry, since
// choosing a window can take as long as the user likes.
void RecordingOrchestrator::continueStartAfterWindowTarget(
    const std::shared_ptr<StartAttempt>& attempt)
{
    if (startWasCancelled(*attempt))
        return failStart(attempt, CaptureStepError::cancelled(), false);
    // The second check catches a cancellation that came while the question about missing devices
    // was open. Declining that question counts as a cancellation, so there is no alert.
    if (!confirmMissingDevicesBeforeStart() || startWasCancelled(*attempt))
        return failStart(attempt, CaptureStepError::cancelled(), false);
    const CapturePreferences& preferences = m_preferences.capturePreferences();
    // Copied at the moment the recorders are chosen, so that what publishStart records about the
    // take does not follow a switch flipped later.
    attempt->includeCamera = preferences.includeCamera;
    attempt->includeMicrophone = preferences.includeMicrophone;
    attempt->inputs =
        chosenInputRecorders(CaptureInputTake{m_preferences, m_services.cameraCaptureService});
    std::vector<std::function<CaptureStep<void>()>> preparations;
    for (const auto& input : attempt->inputs)
        if (auto preparation = input->preparation())
            preparations.push_back(std::move(preparation));
    // With nothing to prepare the chain goes on directly, without a trip through the worker pool.
    if (preparations.empty())
        return continueStartAfterInputPreparation(attempt);
    onWorker(
        m_workerPool,
        [preparations = std::move(preparations)]() -> CaptureStep<void> {
            // Runs in order and stops at the first failure, so later inputs are not prepared for a
            // start that is already lost.
            for (const auto& prepare : preparations)
                if (auto prepared = prepare(); !prepared)
                    return prepared;
            return {};
        },
        [this, attempt](CaptureStep<void> prepared) {
            if (!prepared)
                return failStart(attempt, prepared.error(), false);
            if (startWasCancelled(*attempt))
                return failStart(attempt, CaptureStepError::cancelled(), false);
            continueStartAfterInputPreparation(attempt);
        });
}

// Collects the recording options from the attempt and the current preferences, then asks a worker
// for the planned size. From here on the take goes by attempt->options, so a preference changed
// during the wait does not reach the recorder.
void RecordingOrchestrator::continueStartAfterInputPreparation(
    const std::shared_ptr<StartAttempt>& attempt)
{
    const CapturePreferences& p = m_preferences.capturePreferences();
    RecordingOptions& options = attempt->options;
    options.mode = p.captureMode;
    options.selectedDisplayID = attempt->selectedDisplayID;
    options.selectedWindowID = p.selectedWindowID;
    options.selectedRegionOnScreen = attempt->selectedRegionOnScreen;
    options.ratioPreset = p.ratioPreset;
    options.hideDesktopIcons = p.hideDesktopIcons;
    options.frameRate = p.frameRate;
    options.resolution = p.recordingResolution;
    options.exportFormat = p.videoFormat;
    options.quality = p.recordingQuality;
    options.cursorStyle = p.recordingCursorStyle;
    options.cursorSize = p.recordingCursorSize;
    options.cursorCustomImageURL = p.recordingCursorCustomImageURL;
    // The inputs add their part after the common options are filled in and before the options are
    // copied for the worker. Moved later, the size question would not include their part.
    for (const auto& input : attempt->inputs)
        input->joinScreenRecording(options);

    if (startWasCancelled(*attempt))
        return failStart(attempt, CaptureStepError::cancelled(), false);
    // The size the take will have, for the disk-space estimate, asks the X server.
    ScreenCaptureHooks* screen = &m_services.screenCaptureService;
    onWorker(
        m_workerPool, [screen, options] { return screen->plannedRecordingOutputSize(options); },
        [this, attempt](std::optional<QSize> size) {
            // The order matters: a start already cancelled is not asked about disk space, and the
            // last check sees a cancellation that came while the question was open.
            if (startWasCancelled(*attempt) || !confirmLowDiskSpaceBeforeStart(*attempt, size) ||
                startWasCancelled(*attempt))
                return failStart(attempt, CaptureStepError::cancelled(), false);
            // The cue plays before the wait, so it begins about half a second ahead of the
            // recorders.
            m_services.soundCueService.play(SoundCue::recordingStart);
            attempt->deadline = QDateTime::currentDateTimeUtc().addMSecs(kStartWaitMs);
            waitForStartDeadline(attempt);
        });
}

// Asked before anything records: "Record Anyway" goes on with the start (which Escape during
// its wait still cancels), "Cancel" or Escape ends it with nothing recorded. The estimate is of
// the size the take will have; when that is not known, of the resolution's box on a 4K display,
// the most it can be.
bool RecordingOrchestrator::confirmLowDiskSpaceBeforeStart(const StartAttempt& attempt,
                                                           std::optional<QSize> plannedSize)
{
    const RecordingOptions& options = attempt.options;
    // An empty size counts as unknown, the same as none.
    const QSize size = plannedSize && !plannedSize->isEmpty()
                           ? *plannedSize
                           : recordingSize(QSizeF(3840, 2160), options.resolution);
    const int audioTracks = int(screenSoundTrackInputs(options).size());
    const auto warning = lowDiskSpaceWarning(
        attempt.capturesFolder, size, rawValue(options.frameRate), options.quality, audioTracks);
    // No warning means no question, and the start goes on.
    if (!warning)
        return true;
    m_log.appendLog(QStringLiteral("Low disk space for recording: ") + *warning);
    const bool confirmed = m_capture.askLeavingEscapeToTheQuestion([&] {
        return m_dialogs.runConfirmation(lowDiskSpaceTitle(), *warning, lowDiskSpaceConfirmLabel());
    });
    m_log.appendLog(confirmed ? QStringLiteral("Recording anyway with low disk space")
                              : QStringLiteral("Recording start cancelled: low disk space"));
    return confirmed;
}

// Calls itself through a timer until the deadline has passed, checking for a cancellation each
// time. With 500 ms left it sleeps 50; with 20 left it sleeps 20, so the last slice does not
// overshoot on purpose. The event loop keeps running in between, which lets the cancellation
// arrive.
void RecordingOrchestrator::waitForStartDeadline(const std::shared_ptr<StartAttempt>& attempt)
{
    if (startWasCancelled(*attempt))
        return failStart(attempt, CaptureStepError::cancelled(), false);
    const qint64 left = QDateTime::currentDateTimeUtc().msecsTo(attempt->deadline);
    if (left <= 0)
        return commitStart(attempt);
    QTimer::singleShot(std::min(left, kStartWaitSliceMs), this,
                       [this, attempt] { waitForStartDeadline(attempt); });
}

// Hides icons and windows, starts the inputs' own recorders and then the screen recorder. The
// cancellation generation is no longer compared from here on; a start that fails now is undone
// through failStart, using what was noted in the attempt.
void RecordingOrchestrator::commitStart(const std::shared_ptr<StartAttempt>& attempt)
{
    const RecordingServices& services = m_services;
    if (attempt->options.hideDesktopIcons) {
        services.desktopIconService.runDesktopCommand(false);
        // Noted so that the clean-up shows the icons again; it leaves them alone when this is not
        // set.
        services.desktopIconService.iconsWereHiddenByApp = true;
    }
    // Start times of an earlier take must not remain, since this start may end before new ones are
    // written.
    m_active.timelineStartedAt.reset();
    m_active.screenRecordingStartedAt.reset();
    m_active.cameraRecordingStartedAt.reset();
    m_captureHiddenWindows = m_presentation->hideWindowsForCapture(attempt->options.mode);

    // The inputs' own recorders (the camera) are issued first, so that they run before the
    // screen recorder begins its work; the first that fails ends the start.
    std::optional<CaptureStepError> inputError;
    for (const auto& input : attempt->inputs) {
        if (!input->hasOwnFile())
            continue;
        auto started = input->start(attempt->capturesFolder);
        if (!started) {
            inputError = started.error();
            break;
        }
        // Listed only after a successful start, so the clean-up stops what really runs. If the
        // second of three fails, the list holds the first alone and the third is not tried.
        attempt->startedInputFiles.push_back(input);
        attempt->inputFileStarts.push_back(*started);
    }
    ScreenCaptureHooks* screen = &services.screenCaptureService;
    onWorker(
        m_screenPool,
        [screen, options = attempt->options, folder = attempt->capturesFolder] {
            return screen->startRecording(options, folder);
        },
        [this, attempt, inputError](CaptureStep<RecordingStartResult> result) {
            // An input's failure outranks the screen recorder's own result. The screen may have
            // started all the same, so has_value() tells the clean-up whether there is a screen
            // recording to stop and delete.
            if (inputError) {
                if (result)
                    m_active.screenRecordingStartedAt = result->startedAt;
                return failStart(attempt, *inputError, result.has_value());
            }
            if (!result)
                return failStart(attempt, result.error(), false);
            publishStart(attempt, *result);
        });
}

// Fills m_active and starts the pointer trace before it raises isRecording, so whoever sees that
// flag finds a complete take. The HUD comes after the flag, as its buttons act on a running
// recording.
void RecordingOrchestrator::publishStart(const std::shared_ptr<StartAttempt>& attempt,
                                         const RecordingStartResult& result)
{
    const RecordingOptions& options = attempt->options;
    // A ratio changed in the region selection is kept as the new preference, and the HUD below
    // reads it from there.
    if (result.selectedRegionRatioPreset &&
        *result.selectedRegionRatioPreset != m_preferences.capturePreferences().ratioPreset)
        m_preferences.setCapturePreference(&CapturePreferences::ratioPreset,
                                           *result.selectedRegionRatioPreset);
    m_active.screenRecordingStartedAt = result.startedAt;
    m_log.appendLog(QStringLiteral("Started screen recording -> ") + result.outputURL.fileName());
    if (result.notice) {
        m_log.appendLog(*result.notice);
        m_services.toastService.showWarning(*result.notice, kNoticeToastSeconds);
    }

    PointerTrace& trace = m_services.mouseTraceRecorder;
    const QDateTime traceStart = QDateTime::currentDateTimeUtc();
    // Cleared first, so that no points of an earlier take remain when there is no usable area and
    // the trace is not started.
    trace.reset();
    const auto area = trace.resolvedCaptureArea(result.captureAreaOnScreen);
    // Without a capture area there is neither a trace nor a checkpoint. The start time is still
    // stored below, next to an empty area.
    if (area) {
        trace.start(options, *area, traceStart);
        m_traceCheckpoint->start(result.outputURL);
    }
    m_active.mouseTraceStartedAt = traceStart;
    m_active.mouseTraceCaptureAreaOnScreen = area;
    m_active.mouseTraceCaptureModeRawValue = rawValue(options.mode);
    m_active.mouseTraceCursorStyleRawValue = rawValue(options.cursorStyle);
    m_active.mouseTraceCursorSizeRawValue = options.cursorSize.rawValue();
    m_active.mouseTraceCursorCustomImageURL = options.cursorCustomImageURL;

    if (attempt->includeCamera && attempt->includeMicrophone)
        m_log.appendLog(QStringLiteral("Microphone source routed to camera track to avoid "
                                       "duplicate audio in the screen recording"));
    for (std::size_t i = 0; i < attempt->startedInputFiles.size(); ++i) {
        const RecordingInputRecord& input = attempt->startedInputFiles[i]->input();
        const CaptureInputFileStart& started = attempt->inputFileStarts[i];
        // Of the start times of the inputs' own files, the camera's is the one kept in m_active;
        // the others are left in the attempt.
        if (input.device == RecordingDevice::camera)
            m_active.cameraRecordingStartedAt = started.startedAt;
        m_log.appendLog(QStringLiteral("Started %1 recording -> ").arg(input.footprint.label) +
                        started.outputURL.fileName());
    }
    // The list that pause and resume work on. Inputs without a file of their own are not in it, as
    // they are part of the screen recording.
    m_active.inputFileRecorders = attempt->startedInputFiles;
    // The common zero is the deadline, not the screen recorder's start, which is kept separately
    // in screenRecordingStartedAt.
    m_active.timelineStartedAt = attempt->deadline;
    m_active.includesCamera = attempt->includeCamera;
    m_active.includesMicrophone = attempt->includeMicrophone;
    m_active.recordingStartDate = attempt->deadline;

    // A new number for each take, set before isRecording, so that a pause or resume answer still
    // on its way from an earlier take is recognised and dropped.
    ++m_recordingRun;
    m_capture.setRecordingFlag(&RecordingState::isRecordingPaused, false);
    m_capture.setRecordingFlag(&RecordingState::isChangingRecordingPauseState, false);
    m_capture.setRecordingFlag(&RecordingState::isRecording, true);

    presentRecordingHUD(result.hudFrameOnScreen, options.mode,
                        m_preferences.capturePreferences().ratioPreset);
    // Lowered after isRecording has been raised. The other way round there would be a moment with
    // neither flag up, in which another start could pass the check.
    m_capture.setRecordingFlag(&RecordingState::isPreparingRecordingStart, false);
    finish(attempt->done);
}

void RecordingOrchestrator::presentRecordingHUD(std::optional<QRectF> hudFrameOnScreen,
                                                CaptureMode mode, AspectRatioPreset ratioPreset)
{
    // The HUD keeps these callbacks, so they hold a QPointer and do nothing once the orchestrator
    // is gone.
    QPointer<RecordingOrchestrator> self(this);
    m_services.recordingSelectionHUDService.present(
        hudFrameOnScreen, mode, ratioPreset,
        [self] {
            if (self)
                self->stopRecording();
        },
        [self] {
            if (!self)
                return;
            // Decided when the button is pressed, so one callback serves both directions. A press
            // during a change is ignored by pauseRecording and resumeRecording themselves.
            if (self->m_capture.recordingState().isRecordingPaused)
                self->resumeRecording();
            else
                self->pauseRecording();
        });
}

// Ends a start: clean-up first, then the report, the preparing flag and the callback. The report
// waits for the clean-up because that stops recorders on workers and brings the windows back, so
// an alert comes after both. stopScreenRecording must be true when the screen recorder did start,
// or it would keep running.
void RecordingOrchestrator::failStart(const std::shared_ptr<StartAttempt>& attempt,
                                      const CaptureStepError& error, bool stopScreenRecording)
{
    // Takes the recorders out of the attempt, so that their stopping is handed over once and the
    // attempt no longer holds them.
    auto inputFiles = std::exchange(attempt->startedInputFiles, {});
    cleanUpFailedRecordingStart(stopScreenRecording, std::move(inputFiles), [this, attempt, error] {
        switch (error.kind) {
        case CaptureStepError::Kind::cancelled:
            m_log.appendLog(QStringLiteral("Recording start cancelled"));
            break;
        case CaptureStepError::Kind::permissionDenied:
            m_log.appendLog(
                QStringLiteral("Recording blocked: screen recording permission required"));
            m_gate.showPermissionSetupGuide();
            break;
        case CaptureStepError::Kind::failed:
            m_log.appendLog(QStringLiteral("Start recording failed: ") + error.description);
            m_presentAlert(
                FramboltAlert::make(QStringLiteral("Recording Failed"), error.description));
            break;
        }
        m_capture.setRecordingFlag(&RecordingState::isPreparingRecordingStart, false);
        finish(attempt->done);
    });
}

// Undoes a start in a fixed order: HUD, screen recorder, the inputs' files, then trace, state,
// icons and windows. The steps are built from the last to the first, because each one is the
// continuation of the step before it. A recorder that fails to stop is logged and does not hold up
// the rest.
void RecordingOrchestrator::cleanUpFailedRecordingStart(
    bool stopScreenRecording, std::vector<std::shared_ptr<CaptureInputRecorder>> inputFiles,
    Done then)
{
    const RecordingServices& services = m_services;
    services.recordingSelectionHUDService.dismiss();
    // The last step, reached on each path. Icons and windows come back here, after the recorders
    // have been dealt with, and then the caller's continuation runs.
    auto rest = [this, then] {
        m_traceCheckpoint->stop();
        m_services.mouseTraceRecorder.reset();
        clearActiveRecording();
        m_capture.setRecordingFlag(&RecordingState::isRecordingPaused, false);
        m_capture.setRecordingFlag(&RecordingState::isChangingRecordingPauseState, false);
        restoreDesktopIconsIfNeeded();
        restoreHiddenWindowsAfterRecordingIfNeeded();
        finish(then);
    };
    // Stops a recorder that did start and deletes what it wrote.
    const auto discarded = [this](const QString& what, CaptureStep<QUrl> stopped) {
        // A successful stop returns the file that was written, which is deleted as the take never
        // came about. After a failed stop there is no URL to delete, so the error is logged.
        if (stopped)
            QFile::remove(FileSystem::standardizedFileURL(*stopped).toLocalFile());
        else
            m_log.appendLog(QStringLiteral("Partial %1 recording cleanup failed: %2")
                                .arg(what, stopped.error().description));
    };
    // The inputs' own files after the screen's, in their start order.
    auto discardRest = [this, inputs = std::move(inputFiles), discarded, rest] {
        // No input of its own was started, so the trip to the worker is skipped.
        if (inputs.empty())
            return rest();
        onWorker(
            m_workerPool,
            [inputs] {
                std::vector<CaptureStep<QUrl>> stopped;
                // Each input is stopped even if an earlier one failed, and each result is kept, so
                // stopped[i] belongs to inputs[i] in the continuation.
                for (const auto& input : inputs)
                    stopped.push_back(input->stop());
                return stopped;
            },
            [inputs, discarded, rest](std::vector<CaptureStep<QUrl>> stopped) {
                for (std::size_t i = 0; i < inputs.size(); ++i)
                    discarded(inputs[i]->input().footprint.label, std::move(stopped[i]));
                rest();
            });
    };
    ScreenCaptureHooks* screen = &services.screenCaptureService;
    if (!stopScreenRecording) {
        // The screen recorder never started: a source its selection held is let go.
        onWorker(
            m_screenPool, [screen] { screen->releaseChosenSource(); },
            [discardRest] { discardRest(); });
        return;
    }
    onWorker(
        m_screenPool, [screen] { return screen->stopRecording(); },
        [discarded, discardRest](CaptureStep<QUrl> stopped) {
            // The screen's file is deleted before the inputs' recorders are stopped; the log
            // therefore names the screen first.
            discarded(QStringLiteral("screen"), std::move(stopped));
            discardRest();
        });
}

// Replaces the whole record with a default one, which also lets go of the input recorders it held.
void RecordingOrchestrator::clearActiveRecording()
{
    m_active = ActiveRecording{};
}

// Shows the icons when this app hid them, and otherwise leaves the desktop as the user set it.
// Clearing the flag makes a second call do nothing, so the screenshot and the recording clean-up
// can both call it freely.
void RecordingOrchestrator::restoreDesktopIconsIfNeeded()
{
    DesktopIcons& icons = m_services.desktopIconService;
    if (!icons.iconsWereHiddenByApp)
        return;
    icons.runDesktopCommand(true);
    icons.iconsWereHiddenByApp = false;
}

// Brings back the windows hidden by commitStart. The list is emptied afterwards, so a repeated
// call, or one for a start that failed before hiding any, does nothing.
void RecordingOrchestrator::restoreHiddenWindowsAfterRecordingIfNeeded()
{
    if (m_captureHiddenWindows.empty())
        return;
    m_presentation->restoreWindows(m_captureHiddenWindows);
    m_captureHiddenWindows.clear();
}

} // namespace frambolt
