// The recording stop: flags first, the pointer trace (or a one-position fallback), both
// recorders stopped at once, the trace aligned and, once both have finished their files, saved
// beside the video, the timeline built and handed to the capture preview, and the desktop
// restored.
#include "app/flows/recording/recording_orchestrator.h"

#include "app/flows/account/account_gate.h"
#include "app/flows/capture/capture_flow.h"

#include "app/model/state/app_preferences.h"
#include "app/model/log/app_log.h"
#include "app/model/state/capture_input_recorder.h"
#include "app/model/services/pointer_trace.h"
#include "app/model/services/recording_selection_hud.h"
#include "capture/recording/recording_timeline_assembly.h"
#include "capture/mouse/mouse_trace_checkpoint.h"
#include "capture/mouse/mouse_trace_reserve.h"
#include "core/main_thread_check.h"
#include "project/file_system.h"
#include "project/mouse_trace_zoom_service.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <expected>
#include <utility>

namespace frambolt {

namespace {

// Floor for the reported length, so a take whose file and clock both give nothing still counts as
// 0.1 s instead of zero.
constexpr double kMinimumRecordingDuration = 0.1;
// QDateTime differences come in whole milliseconds, so the smallest real offset is 0.001 s and
// this tolerance skips only a shift of zero.
constexpr double kTraceOffsetTolerance = 0.0001;

// NaN fails the finite test just as infinity does, so a duration that could not be measured is
// turned away along with zero and negative ones.
bool isPositiveFinite(double value)
{
    return std::isfinite(value) && value > 0;
}

// Signed: the result is negative when `to` is earlier than `from`. 1250 ms gives 1.25.
double secondsBetween(const QDateTime& from, const QDateTime& to)
{
    return static_cast<double>(from.msecsTo(to)) / 1000.0;
}

// What the capture preview card says of a take: why its stream ended on its own (the desktop
// stopped sharing, PipeWire went away), then the inputs it lost, one line each.
QString stoppedTakeNotice(const std::optional<QString>& endedBecause,
                          const std::vector<RecordingDeviceLoss>& losses)
{
    QStringList lines;
    // An empty reason is skipped so that the joined text does not start with a blank line. With
    // neither a reason nor a loss the notice is an empty string.
    if (endedBecause && !endedBecause->isEmpty())
        lines.push_back(*endedBecause);
    if (const QString lost = recordingDeviceLossSummary(losses); !lost.isEmpty())
        lines.push_back(lost);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// What the screen stop leaves on its worker.
// Outside the anonymous namespace: a member of RecordingOrchestrator::StopOutcome, which the header
// declares, has this type.
struct ScreenStopResult {
    // Holds either the video or the error that stopped it from being finished. When it holds an
    // error, the three optionals below stay empty.
    CaptureStep<ScreenRecordingArtifact> artifact;
    std::optional<MouseTraceRecording> trace; // aligned to the video, saved once both stopped
    std::optional<QString> sidecarFailure;    // the video is good; only its trace was not saved
    std::optional<QString> endedBecause;      // the stream ended on its own, for this reason
};

namespace {

// Runs on a worker, so it works on copies of the trace and start times and touches the recorder
// through `screen` alone.
ScreenStopResult stopScreenRecordingArtifact(ScreenCaptureHooks& screen, double latestDuration,
                                             std::optional<MouseTraceRecording> trace,
                                             std::optional<QDateTime> screenStartedAt,
                                             std::optional<QDateTime> traceStartedAt)
{
    // The stop comes first because the file's duration is read from the path it returns. On
    // failure the trace is dropped too, since there is no video to save it beside.
    auto stopped = screen.stopRecording();
    if (!stopped)
        return {std::unexpected(stopped.error()), std::nullopt, std::nullopt, std::nullopt};
    ScreenRecordingArtifact artifact;
    artifact.url = FileSystem::standardizedFileURL(*stopped);
    // The measured length of the file wins over the wall clock passed in, and the same settled
    // value then bounds the aligned trace, so video and trace agree on where the take ends.
    artifact.duration =
        stoppedScreenRecordingDuration(loadedMediaDuration(artifact.url), latestDuration);
    return {artifact,
            alignedMouseTraceRecording(std::move(trace), screenStartedAt, traceStartedAt,
                                       artifact.duration),
            std::nullopt, screen.externalStopReason()};
}

// The trace's save beside the video, into the room kept for it: released just before, once no
// other writer of the take is left to fill it on a full disk. The sidecar, or why it failed.
std::expected<QUrl, QString> saveStoppedTrace(const MouseTraceRecording& trace,
                                              const ScreenRecordingArtifact& artifact,
                                              const std::shared_ptr<MouseTraceReserve>& reserve)
{
    // The reserve may be null, in which case the save simply goes ahead without any room being
    // given back first.
    if (reserve)
        reserve->release();
    const auto saved = MouseTraceZoomService::save(trace, artifact.url, artifact.duration);
    if (!saved)
        return std::unexpected(saved.error().description());
    return FileSystem::standardizedFileURL(*saved);
}

} // namespace

// Picks the first usable length: the file's, then the wall clock's, then the minimum. A file
// reading of 0 with a clock of 7.4 gives 7.4, and a file of 0.04 is raised to 0.1 without looking
// at the clock.
double stoppedScreenRecordingDuration(double fileDuration, double wallClockDuration)
{
    if (isPositiveFinite(fileDuration))
        return std::max(fileDuration, kMinimumRecordingDuration);
    if (isPositiveFinite(wallClockDuration))
        return std::max(wallClockDuration, kMinimumRecordingDuration);
    return kMinimumRecordingDuration;
}

// Moves a trace from its own clock onto the video's, where offset 0 is the first moment of the
// screen recording. An absent trace stays absent.
std::optional<MouseTraceRecording>
alignedMouseTraceRecording(std::optional<MouseTraceRecording> recording,
                           const std::optional<QDateTime>& actualScreenRecordingStartedAt,
                           const std::optional<QDateTime>& mouseTraceStartedAt,
                           double recordedDuration)
{
    if (!recording)
        return std::nullopt;
    // Without a known screen start the trace keeps its own start and end dates, and its samples
    // are not shifted.
    if (actualScreenRecordingStartedAt) {
        recording->startedAt = *actualScreenRecordingStartedAt;
        // The end is derived from the video's length rather than from the moment of the stop: a
        // 12.5 s video ends 12500 ms after its start.
        recording->endedAt = actualScreenRecordingStartedAt->addMSecs(
            static_cast<qint64>(std::llround(recordedDuration * 1000.0)));
    }
    if (actualScreenRecordingStartedAt && mouseTraceStartedAt) {
        // Positive when the trace began after the screen. With the screen at 10.000 and the trace
        // at 10.250 the offset is 0.25, so a sample at 1.0 moves to 1.25. A trace that began
        // earlier shifts the other way, and its first offsets can become negative here.
        const double offset = secondsBetween(*actualScreenRecordingStartedAt, *mouseTraceStartedAt);
        if (std::abs(offset) > kTraceOffsetTolerance) {
            // Both tracks count from the same trace start, so they must move by the same amount or
            // the cursor would drift away from the pointer samples.
            for (auto* track : {&recording->samples, &recording->cursorSamples})
                for (MouseTraceSample& sample : *track)
                    sample.timeOffsetSeconds += offset;
        }
    }
    // Extending comes after the shift, because recordedDuration is on the video's clock and the
    // offsets match it only from here on.
    recording->samples = extendedMouseTraceSamples(std::move(recording->samples), recordedDuration);
    recording->cursorSamples =
        extendedMouseTraceSamples(std::move(recording->cursorSamples), recordedDuration);
    return recording;
}

std::optional<MouseTraceRecording> fallbackMouseTraceRecording(const FallbackTraceInputs& inputs,
                                                               const QDateTime& recordingEndedAt)
{
    if (!inputs.startedAt || !inputs.captureArea || !inputs.pointer)
        return std::nullopt;
    const QRectF area = *inputs.captureArea;
    // An area of 2 units or less on either side is refused, as is an end before the start. An end
    // equal to the start passes and puts both samples at offset 0.
    if (area.width() <= 2 || area.height() <= 2 || recordingEndedAt < *inputs.startedAt)
        return std::nullopt;
    const QPointF pointer = *inputs.pointer;
    MouseTraceSample sample;
    sample.screenX = pointer.x();
    sample.screenY = pointer.y();
    // QRectF counts its edges as inside. A pointer outside the area keeps its screen position but
    // leaves the normalized fields at their defaults.
    sample.isInsideCaptureBounds = area.contains(pointer);
    if (sample.isInsideCaptureBounds) {
        sample.normalizedX =
            std::clamp((pointer.x() - area.x()) / std::max(area.width(), 1.0), 0.0, 1.0);
        // The vertical axis is flipped, so 1 is the area's top edge and 0 its bottom. For an area
        // at (100, 50) sized 800 by 600 and a pointer at (300, 200), x is 200/800 = 0.25 and y is
        // 1 - 150/600 = 0.75.
        sample.normalizedY =
            std::clamp(1.0 - (pointer.y() - area.y()) / std::max(area.height(), 1.0), 0.0, 1.0);
    }
    sample.cursorKindRawValue = inputs.cursorKindRawValue;
    MouseTraceSample last = sample;
    // The second sample differs from the first in time alone, which makes the pointer rest in one
    // place for the whole take.
    last.timeOffsetSeconds = std::max(secondsBetween(*inputs.startedAt, recordingEndedAt), 0.0);

    MouseTraceRecording recording;
    recording.captureModeRawValue = inputs.captureModeRawValue;
    recording.captureAreaOnScreen = {area.x(), area.y(), area.width(), area.height()};
    recording.sampleIntervalSeconds = 1.0;
    recording.cursorSampleIntervalSeconds = 1.0 / 30.0;
    recording.startedAt = *inputs.startedAt;
    recording.endedAt = recordingEndedAt;
    recording.cursorStyleRawValue = inputs.cursorStyleRawValue;
    recording.cursorSizeRawValue = inputs.cursorSizeRawValue;
    recording.cursorCustomImageURL = inputs.cursorCustomImageURL;
    // Both tracks get the same two samples, so the intervals set above are nominal and do not
    // describe the spacing of these points.
    recording.samples = {sample, last};
    recording.cursorSamples = {sample, last};
    return recording;
}

// Shared by the two workers' completion callbacks, which keep it alive until the stop is finished.
// No lock guards it, so those callbacks must run on one thread.
struct RecordingOrchestrator::StopOutcome {
    Done done;
    ActiveRecording snapshot;
    QDateTime endedAt;
    std::optional<ScreenStopResult> screen;
    // The inputs' own files, each measured once its recorder stopped, in their start order.
    std::vector<std::shared_ptr<CaptureInputRecorder>> inputs;
    bool inputsFinished = false;
    std::vector<CaptureStep<CameraRecordingArtifact>> inputFiles;
    // The room kept for the trace's save, held until both recorders have finished their files.
    std::shared_ptr<MouseTraceReserve> traceReserve;

    // Tests that the screen result has arrived, not that it succeeded: a failed screen stop also
    // fills `screen`, so the flow still reaches its end.
    bool isComplete() const { return screen && inputsFinished; }
};

// Starts the stop and returns before the files are finished; `done` is called from finishStop. A
// call with nothing to stop, or during a running stop, finishes its own `done` at once and leaves
// the first stop alone.
void RecordingOrchestrator::stopRecording(Done done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const RecordingState& state = m_capture.recordingState();
    if (!state.isRecording || state.isStoppingRecording) {
        finish(done);
        return;
    }
    // Raised before isRecording drops, so the state does not pass through a moment that looks
    // idle. It stays up until finishStop clears it.
    m_capture.setRecordingFlag(&RecordingState::isStoppingRecording, true);
    m_capture.setRecordingFlag(&RecordingState::isRecording, false);
    m_capture.setRecordingFlag(&RecordingState::isRecordingPaused, false);
    m_capture.setRecordingFlag(&RecordingState::isChangingRecordingPauseState, false);

    auto stop = std::make_shared<StopOutcome>();
    stop->done = std::move(done);
    // The copy must precede the resets below, since the wall clock, the trace alignment and the
    // timeline are later worked out from these dates and flags.
    stop->snapshot = m_active;
    m_active.recordingStartDate.reset();
    m_active.timelineStartedAt.reset();
    m_active.screenRecordingStartedAt.reset();
    m_active.cameraRecordingStartedAt.reset();
    m_active.includesCamera = false;
    m_active.includesMicrophone = false;

    const RecordingServices& services = m_services;
    services.recordingSelectionHUDService.dismiss();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Reads the snapshot because the live start date has just been reset. This length is used only
    // if the finished file gives no usable duration.
    const double wallClock = stop->snapshot.recordingStartDate
                                 ? secondsBetween(*stop->snapshot.recordingStartDate, now)
                                 : 0.0;
    stop->endedAt = now;
    PointerTrace& tracer = services.mouseTraceRecorder;
    // The stop saves the whole trace after the last checkpoint, into the room it kept.
    stop->traceReserve = m_traceCheckpoint->stop();
    // The tracer gets the same end time that the fallback and the timeline use, so they agree on
    // when the take ended.
    std::optional<MouseTraceRecording> trace = tracer.stop(stop->endedAt);
    if (!trace) {
        const CapturePreferences& p = m_preferences.capturePreferences();
        FallbackTraceInputs inputs;
        // The mouse trace fields were not among those reset above, so they can still be read from
        // m_active, but only until clearActiveRecording below.
        inputs.startedAt = m_active.mouseTraceStartedAt;
        inputs.captureArea = m_active.mouseTraceCaptureAreaOnScreen;
        inputs.captureModeRawValue = m_active.mouseTraceCaptureModeRawValue;
        // The style the take was recorded with comes first; the current preference fills in only
        // when none was noted.
        inputs.cursorStyleRawValue =
            m_active.mouseTraceCursorStyleRawValue.value_or(rawValue(p.recordingCursorStyle));
        inputs.cursorSizeRawValue =
            m_active.mouseTraceCursorSizeRawValue.value_or(p.recordingCursorSize.rawValue());
        inputs.cursorCustomImageURL = m_active.mouseTraceCursorCustomImageURL
                                          ? m_active.mouseTraceCursorCustomImageURL
                                          : p.recordingCursorCustomImageURL;
        inputs.pointer = tracer.pointerLocation();
        inputs.cursorKindRawValue = tracer.currentCursorKindRawValue();
        trace = fallbackMouseTraceRecording(inputs, stop->endedAt);
    }
    // Has to follow the fallback, which reads m_active. From here on the stop relies on its
    // snapshot.
    clearActiveRecording();

    // Both recorders finalise their files at the same time.
    ScreenCaptureHooks* screen = &services.screenCaptureService;
    // The lambda holds a plain pointer to the screen service, so that service must outlive the
    // work queued here. The rest is captured by value.
    onWorker(
        m_screenPool,
        [screen, wallClock, trace, screenStart = stop->snapshot.screenRecordingStartedAt,
         traceStart = stop->snapshot.mouseTraceStartedAt] {
            return stopScreenRecordingArtifact(*screen, wallClock, trace, screenStart, traceStart);
        },
        [this, stop](ScreenStopResult result) {
            // Whichever side reports second finds the outcome complete and starts the save, so
            // saveStopTrace runs once whatever the order.
            stop->screen = std::move(result);
            if (stop->isComplete())
                saveStopTrace(stop);
        });
    stop->inputs = stop->snapshot.inputFileRecorders;
    if (stop->inputs.empty()) {
        // With no inputs nothing else would set this flag. The screen's callback then completes
        // the stop alone, which relies on it arriving after this line has run.
        stop->inputsFinished = true;
        return;
    }
    onWorker(
        m_workerPool,
        [inputs = stop->inputs] {
            std::vector<CaptureStep<CameraRecordingArtifact>> files;
            // The inputs are stopped one after another on this worker while the screen stops on
            // its own pool. A failure takes its place in the list as an error, which keeps
            // files[i] paired with inputs[i].
            for (const auto& input : inputs) {
                auto stopped = input->stop();
                if (stopped)
                    files.emplace_back(CameraRecordingArtifact::measured(*stopped));
                else
                    files.emplace_back(std::unexpected(stopped.error()));
            }
            return files;
        },
        [this, stop](std::vector<CaptureStep<CameraRecordingArtifact>> files) {
            stop->inputFiles = std::move(files);
            stop->inputsFinished = true;
            if (stop->isComplete())
                saveStopTrace(stop);
        });
}

void RecordingOrchestrator::saveStopTrace(const std::shared_ptr<StopOutcome>& stop)
{
    ScreenStopResult& screen = *stop->screen;
    // Without a video or a trace there is nothing to save, so this stop gives up its hold on the
    // reserved room and goes straight to the end.
    if (!screen.artifact || !screen.trace) {
        stop->traceReserve.reset();
        finishStop(stop);
        return;
    }
    // The trace and the reserve are moved out of the outcome into the job, while the artifact is
    // copied because finishStop still needs it. The outcome's reserve is left null, so it holds no
    // claim on the room during the save.
    onWorker(
        m_screenPool,
        [trace = *std::exchange(screen.trace, std::nullopt), artifact = *screen.artifact,
         reserve = std::exchange(stop->traceReserve, nullptr)] {
            return saveStoppedTrace(trace, artifact, reserve);
        },
        [this, stop](std::expected<QUrl, QString> saved) {
            // A failed save is recorded beside the artifact instead of replacing it, so the video
            // still goes on to the preview.
            if (saved)
                stop->screen->artifact->mouseTraceSidecarURL = *saved;
            else
                stop->screen->sidecarFailure = saved.error();
            finishStop(stop);
        });
}

// Last step for success and failure alike. A failed screen stop raises an alert and skips the
// preview, yet the inputs are still logged, the desktop restored and `done` called.
void RecordingOrchestrator::finishStop(const std::shared_ptr<StopOutcome>& stop)
{
    std::vector<RecordingOptimizationTarget> targets;
    const CaptureStep<ScreenRecordingArtifact>& screen = stop->screen->artifact;
    if (!screen) {
        m_log.appendLog(QStringLiteral("Stopping screen recording failed: ") +
                        screen.error().description);
        m_presentAlert(FramboltAlert::make(QStringLiteral("Recording Finalization Failed"),
                                           screen.error().description));
    } else {
        if (stop->screen->sidecarFailure)
            m_log.appendLog(QStringLiteral("Saving mouse trace failed: ") +
                            *stop->screen->sidecarFailure);
        m_capture.setLatestCaptureURL(screen->url);
        m_log.appendLog(QStringLiteral("Stopped screen recording: ") + screen->url.toLocalFile());
        if (screen->mouseTraceSidecarURL)
            m_log.appendLog(QStringLiteral("Saved mouse trace -> ") +
                            screen->mouseTraceSidecarURL->fileName());
        // The screen goes in first, followed by the inputs that succeeded in their start order,
        // each under its label.
        targets.push_back({screen->url, QStringLiteral("screen")});
    }
    // The timeline puts the camera's file on its camera track.
    std::optional<CameraRecordingArtifact> camera;
    // The index joins each result to the recorder it came from, which is why the worker stores
    // failures as well as files.
    for (std::size_t i = 0; i < stop->inputFiles.size(); ++i) {
        const RecordingInputRecord& input = stop->inputs[i]->input();
        const QString& label = input.footprint.label;
        const CaptureStep<CameraRecordingArtifact>& file = stop->inputFiles[i];
        if (!file) {
            m_log.appendLog(QStringLiteral("Stopping %1 recording failed: ").arg(label) +
                            file.error().description);
            // One lost input costs only its own file; the others still reach the targets and the
            // timeline.
            continue;
        }
        m_log.appendLog(QStringLiteral("Stopped %1 recording: ").arg(label) +
                        file->url.toLocalFile());
        targets.push_back({file->url, label});
        // Only the camera is singled out here. Other inputs reach the assembly through the target
        // list. Were there two camera files, the later one would be used.
        if (input.device == RecordingDevice::camera)
            camera = *file;
    }

    if (screen) {
        const CapturePreferences& p = m_preferences.capturePreferences();
        RecordingTimelineInputs inputs;
        inputs.screen = *screen;
        inputs.camera = camera;
        // Copied rather than moved, since the same list is passed on to the preview below.
        inputs.optimizationTargets = targets;
        inputs.timelineStartedAt = stop->snapshot.timelineStartedAt;
        inputs.screenRecordingStartedAt = stop->snapshot.screenRecordingStartedAt;
        inputs.cameraRecordingStartedAt = stop->snapshot.cameraRecordingStartedAt;
        inputs.includesCamera = stop->snapshot.includesCamera;
        inputs.includesMicrophone = stop->snapshot.includesMicrophone;
        inputs.endedAt = stop->endedAt;
        inputs.autoGenerateCaptionsAfterRecording = p.autoGenerateCaptionsAfterRecording;
        inputs.autoCleanMicAudioAfterRecording = p.autoCleanMicAudioAfterRecording;
        RecordingTimelineAssembly assembly = assembleRecordingTimeline(inputs);
        showCapturePreview(
            screen->url, assembly.clipDuration, std::move(assembly.timeline),
            screen->mouseTraceSidecarURL, std::move(assembly.auxiliaryArtifactURLs), targets,
            std::move(assembly.autoCaptionSourceClipIDs),
            std::move(assembly.autoCleanAudioSourceClipIDs),
            stoppedTakeNotice(stop->screen->endedBecause, stop->snapshot.deviceLosses));
    }

    // Cleared only after the results have been handed over, which ends the stop that stopRecording
    // began.
    m_capture.setRecordingFlag(&RecordingState::isStoppingRecording, false);
    refreshMissingDevices();
    restoreDesktopIconsIfNeeded();
    restoreHiddenWindowsAfterRecordingIfNeeded();
    emit showRecordingBarRequested();
    // Called last, so the caller continues with the flags settled and the desktop restore already
    // requested.
    finish(stop->done);
}

} // namespace frambolt
