// LaneRecordingController: recording the microphone or the camera straight into a timeline lane,
// placed at the playhead of the start.

#include "editor/recording/lane_recording_controller.h"

#include "editor/editing_context/timeline_editing_context.h"

#include "capture/camera/camera_source.h"
#include "editor/model/editor_log.h"
#include "editor/model/timeline/editor_timeline.h"
#include "editor/model/workspace/editor_toast.h"
#include "core/main_thread_check.h"
#include "platform/linux_permissions.h"

#include <QLoggingCategory>

namespace frambolt {

namespace {

// The start and stop failure logs and the not-placed messages put this word first, so each reads
// "Camera recording ..." or "Audio recording ...".
QString kindWord(TimelineQuickRecordingKind kind)
{
    return kind == TimelineQuickRecordingKind::camera ? QStringLiteral("Camera")
                                                      : QStringLiteral("Audio");
}

} // namespace

LaneRecordingController::LaneRecordingController(
    EditorCommitPort& editor, EditorStateWriter<TimelineQuickRecordingState> quickRecording,
    std::function<EditorCaptureSourceChoice()> captureSources, Placement placement)
    : m_editor(editor), m_quickRecording(std::move(quickRecording)),
      m_captureSources(std::move(captureSources)), m_placement(std::move(placement))
{
}

LaneRecordingController::~LaneRecordingController() = default;

// Replaces the whole set at once. Most hooks are read at each use, so a later set takes effect
// right away. The camera hook is the exception: laneRecorder() reads it once, when it makes the
// recorder, so it has to be set before the first start or prewarm.
void LaneRecordingController::setTimelineQuickRecordingHooks(TimelineQuickRecordingHooks hooks)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_quickRecordingHooks = std::move(hooks);
}

// Makes the recorder on first use and keeps it from then on. Calling this creates a recorder, so
// code that only wants to release a device when one exists tests m_laneRecorder instead.
TimelineLaneRecorder& LaneRecordingController::laneRecorder()
{
    if (!m_laneRecorder) {
        // A window the application made has its camera handed in; one on its own reads the
        // system's cameras through a source of its own.
        std::shared_ptr<CameraSource> camera = m_quickRecordingHooks.camera;
        m_laneRecorder =
            std::make_unique<TimelineLaneRecorder>(camera ? camera : makeSystemCameraSource());
    }
    return *m_laneRecorder;
}

// Asks the provider afresh on each call, so the answer can differ between the start and the stop
// of one recording. Without a provider the default-constructed choice is returned.
EditorCaptureSourceChoice LaneRecordingController::captureSourceChoice() const
{
    return m_captureSources ? m_captureSources() : EditorCaptureSourceChoice{};
}

// Prefixes the line, then sends it to one place only: the appendLog hook when it is set, otherwise
// the editor's logging category.
void LaneRecordingController::appendQuickRecordingLog(const QString& text) const
{
    const QString line = QStringLiteral("Editor: ") + text;
    if (m_quickRecordingHooks.appendLog)
        m_quickRecordingHooks.appendLog(line);
    else
        qCInfo(lcEditor).noquote() << line;
}

void LaneRecordingController::showQuickRecordingToast(const QString& message) const
{
    m_placement.clips.showTimelineRecordingToast(message, kEditorToastSeconds);
}

// Uses the same refusal rule as startTimelineQuickRecording: no refusal text means the start is
// allowed. The rule gets the kind, the two source switches and whether the screen track has clips.
// A recording already under way is not considered here; the start checks that itself.
bool LaneRecordingController::canStartTimelineQuickRecording(TimelineQuickRecordingKind kind) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorCaptureSourceChoice sources = captureSourceChoice();
    return !timelineQuickRecordingRefusal(
        kind, sources.includeMicrophone, sources.includeCamera,
        !currentScreenTrackClips(m_editor.state().editorTimeline).empty());
}

// The button of the running kind stops it. The button of the other kind goes to the start, which
// returns early while a recording is active: with the camera recording, pressing audio changes
// nothing.
void LaneRecordingController::handleTimelineQuickRecordButton(TimelineQuickRecordingKind kind)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_editor.state().quickRecording.activeTimelineQuickRecordingKind == kind)
        stopTimelineQuickRecording();
    else
        startTimelineQuickRecording(kind);
}

// Asks for the devices this recording will use, and stops at the first refusal. Audio needs the
// microphone only. Camera needs the camera first, then the microphone too if it is included: with
// the microphone switched off, a granted camera is enough.
bool LaneRecordingController::ensureTimelineQuickRecordingPermissions(
    TimelineQuickRecordingKind kind)
{
    const auto granted = [this](TimelineQuickRecordingKind device, const QString& refusal) {
        // Without the request hook the system is probed directly for the device in question.
        const auto& request = m_quickRecordingHooks.requestPermission;
        const PermissionState state = request ? request(device)
                                              : (device == TimelineQuickRecordingKind::camera
                                                     ? linux_permissions::probeCamera()
                                                     : linux_permissions::probeMicrophone());
        // Every state other than authorized counts as a refusal, and then the setup guide, if
        // hooked up, and the toast both appear.
        if (state == PermissionState::authorized)
            return true;
        if (m_quickRecordingHooks.showPermissionSetupGuide)
            m_quickRecordingHooks.showPermissionSetupGuide();
        showQuickRecordingToast(refusal);
        return false;
    };
    if (kind == TimelineQuickRecordingKind::camera) {
        if (!granted(kind, QStringLiteral("Camera permission required")))
            return false;
        if (!captureSourceChoice().includeMicrophone)
            return true;
    }
    return granted(TimelineQuickRecordingKind::audio,
                   QStringLiteral("Microphone permission required"));
}

// Runs the checks in order (nothing under way, no refusal, permissions granted), then hands the
// request to the recorder. The active kind is not set here but in
// finishTimelineQuickRecordingStart, once the recorder reports success.
void LaneRecordingController::startTimelineQuickRecording(TimelineQuickRecordingKind kind)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Three separate phases block a new start. While devices are opening, the active kind is still
    // empty, so the starting flag has to cover that time.
    if (m_quickRecording.read().activeTimelineQuickRecordingKind ||
        m_quickRecording.read().isStoppingTimelineQuickRecording ||
        m_quickRecording.read().isStartingTimelineQuickRecording)
        return;
    auto q = m_quickRecording.write();
    const EditorCaptureSourceChoice sources = captureSourceChoice();
    if (const auto refusal = timelineQuickRecordingRefusal(
            kind, sources.includeMicrophone, sources.includeCamera,
            !currentScreenTrackClips(m_editor.state().editorTimeline).empty())) {
        showQuickRecordingToast(*refusal);
        // A refused start still brings the prewarmed devices in line with the current source
        // switches.
        refreshTimelineQuickRecordingPreparedSources();
        return;
    }
    if (!ensureTimelineQuickRecordingPermissions(kind))
        return;
    const EditorChangeScope scope(m_editor);
    // Until the devices have started, the record buttons wait.
    q->isStartingTimelineQuickRecording = true;
    // The playhead is read now and carried through the callback, because the clip belongs where
    // the user pressed the button. Pressed at 12.0 with the playhead at 12.6 when the devices
    // answer, the recording is still placed at 12.0.
    const double startTime = m_editor.state().playbackTime;
    TimelineLaneStartRequest request;
    request.kind = kind;
    request.includeMicrophone = sources.includeMicrophone;
    request.microphoneDeviceID = sources.selectedMicrophoneDeviceID;
    request.cameraDeviceID = sources.selectedCameraDeviceID;
    // Without this hook the request keeps its own default format.
    if (m_quickRecordingHooks.videoFormat)
        request.format = m_quickRecordingHooks.videoFormat();
    laneRecorder().start(request, [this, kind, startTime](TimelineLaneStartOutcome outcome) {
        finishTimelineQuickRecordingStart(kind, startTime, outcome);
    });
    m_editor.announceStateChanged();
}

void LaneRecordingController::finishTimelineQuickRecordingStart(
    TimelineQuickRecordingKind kind, double startTime, const TimelineLaneStartOutcome& outcome)
{
    const EditorChangeScope scope(m_editor);
    auto q = m_quickRecording.write();
    // Cleared before the outcome is looked at, so that a failed start also lets the buttons work
    // again.
    q->isStartingTimelineQuickRecording = false;
    // The recorder's own lines are logged for success and failure alike, ahead of the summary
    // line.
    for (const QString& line : outcome.log)
        appendQuickRecordingLog(line);
    // A start counts as successful only with no error and an output file. Otherwise the active
    // fields are emptied, so the next press is a fresh start and not a stop.
    if (outcome.error || !outcome.outputURL) {
        const QString description = outcome.error.value_or(QString());
        q->activeTimelineQuickRecordingKind.reset();
        q->activeTimelineQuickRecordingStartTime.reset();
        q->activeTimelineCameraMicAudioRecordingStarted = false;
        q->activeTimelineCameraStartReferenceDate.reset();
        q->activeTimelineCameraMicAudioStartReferenceDate.reset();
        appendQuickRecordingLog(kindWord(kind) + QStringLiteral(" recording failed to start: ") +
                                description);
        showQuickRecordingToast(description);
        m_editor.announceStateChanged();
        return;
    }
    q->activeTimelineQuickRecordingStartTime = startTime;
    if (kind == TimelineQuickRecordingKind::camera) {
        // Kept for the stop: the flag tells whether missing microphone audio is worth reporting,
        // and the two times serve as fallbacks for working out the offset between picture and
        // sound.
        q->activeTimelineCameraMicAudioRecordingStarted = outcome.micAudioStarted;
        q->activeTimelineCameraStartReferenceDate = outcome.startedAt;
        q->activeTimelineCameraMicAudioStartReferenceDate = outcome.micAudioStartedAt;
        q->activeTimelineQuickRecordingKind = kind;
        appendQuickRecordingLog(QStringLiteral("Started timeline camera recording -> ") +
                                outcome.outputURL->fileName());
        showQuickRecordingToast(QStringLiteral("Recording camera"));
    } else {
        q->activeTimelineQuickRecordingKind = kind;
        appendQuickRecordingLog(QStringLiteral("Started audio-only recording -> ") +
                                outcome.outputURL->fileName());
        showQuickRecordingToast(QStringLiteral("Recording audio"));
    }
    m_editor.announceStateChanged();
}

// Asks the recorder to stop and leaves the placing to finishTimelineQuickRecordingStop. `finished`
// is called at once when nothing is recording or a stop is already under way; otherwise it is
// called after the outcome has been handled, whether the stop succeeded or failed.
void LaneRecordingController::stopTimelineQuickRecording(std::function<void()> finished)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto q = m_quickRecording.write();
    if (!q->activeTimelineQuickRecordingKind || q->isStoppingTimelineQuickRecording) {
        if (finished)
            finished();
        return;
    }
    const EditorChangeScope scope(m_editor);
    // The active kind stays set until the outcome is handled, so this flag is what turns away a
    // second stop in the meantime.
    q->isStoppingTimelineQuickRecording = true;
    const TimelineQuickRecordingKind kind = *q->activeTimelineQuickRecordingKind;
    // These values are copied out now and travel with the callback, so the outcome is handled with
    // what belonged to this recording. The current playhead stands in only if no start time was
    // stored.
    const double startTime =
        q->activeTimelineQuickRecordingStartTime.value_or(m_editor.state().playbackTime);
    const bool micAudioStarted = q->activeTimelineCameraMicAudioRecordingStarted;
    const std::optional<QDateTime> micReference = q->activeTimelineCameraMicAudioStartReferenceDate;
    const std::optional<QDateTime> cameraReference = q->activeTimelineCameraStartReferenceDate;
    laneRecorder().stop(kind, micAudioStarted,
                        [this, kind, startTime, micAudioStarted, micReference, cameraReference,
                         finished = std::move(finished)](TimelineLaneStopOutcome outcome) {
                            finishTimelineQuickRecordingStop(kind, startTime, micAudioStarted,
                                                             micReference, cameraReference,
                                                             outcome);
                            if (finished)
                                finished();
                        });
    m_editor.announceStateChanged();
}

// Logs the outcome, places the clip or clips, tells the user, and ends every path in
// resetTimelineQuickRecordingState. Without that reset the active kind and the stopping flag would
// stay set, and both start and stop would return early from then on.
void LaneRecordingController::finishTimelineQuickRecordingStop(
    TimelineQuickRecordingKind kind, double startTime, bool micAudioStarted,
    std::optional<QDateTime> micAudioStartReference, std::optional<QDateTime> cameraStartReference,
    const TimelineLaneStopOutcome& outcome)
{
    const EditorChangeScope scope(m_editor);
    for (const QString& line : outcome.log)
        appendQuickRecordingLog(line);
    // With an error or no file there is nothing to place, so only the message and the reset
    // remain.
    if (outcome.error || !outcome.url) {
        const QString description = outcome.error.value_or(QString());
        appendQuickRecordingLog(kindWord(kind) + QStringLiteral(" recording failed to stop: ") +
                                description);
        showQuickRecordingToast(description);
        resetTimelineQuickRecordingState();
        return;
    }
    const QString path = outcome.url->toLocalFile();
    // Does nothing when the hook is unset.
    const auto queue = [this](const QUuid& id) {
        if (m_quickRecordingHooks.queueForCaptionsAndCleanup)
            m_quickRecordingHooks.queueForCaptionsAndCleanup(id);
    };
    // A recording that could not be placed is still in the media library: say so, never
    // that it was added.
    const auto notPlaced = [this, &path, &kind] {
        appendQuickRecordingLog(
            kindWord(kind) + QStringLiteral(" recording was not added to the timeline: ") + path);
        showQuickRecordingToast(kindWord(kind) +
                                QStringLiteral(" recording is in the media library but not on the "
                                               "timeline"));
    };
    if (kind == TimelineQuickRecordingKind::audio) {
        appendQuickRecordingLog(QStringLiteral("Stopped audio-only recording: ") + path);
        const std::optional<QUuid> id = m_placement.clips.appendRecordedStandaloneAudioClip(
            *outcome.url, outcome.duration, startTime);
        // An id comes back only for a placed clip; captions and the waveform are requested just in
        // that case.
        if (id) {
            queue(*id);
            m_placement.waveforms.ensureTimelineWaveformLoaded(*outcome.url);
            showQuickRecordingToast(QStringLiteral("Audio recording added"));
        } else {
            notPlaced();
        }
        resetTimelineQuickRecordingState();
        return;
    }

    // The times reported at the stop win over those noted at the start, for the camera here and
    // for the microphone below.
    const std::optional<QDateTime> cameraStartedAt =
        outcome.cameraStartedAt ? outcome.cameraStartedAt : cameraStartReference;
    std::optional<QDateTime> audioStartedAt =
        outcome.micAudio ? outcome.micAudio->startedAt : std::nullopt;
    if (!audioStartedAt)
        audioStartedAt = micAudioStartReference;
    const std::optional<double> offset =
        timelineCameraMicAudioOffset(cameraStartedAt, audioStartedAt);
    appendQuickRecordingLog(QStringLiteral("Stopped timeline camera recording: ") + path);
    if (offset)
        appendQuickRecordingLog(timelineCameraMicAudioOffsetText(*offset));
    // Without a known offset, 0 is passed and no offset line is logged, so the sound is treated as
    // starting together with the picture.
    const std::optional<PlacedCameraRecording> placed = m_placement.clips.appendRecordedCameraClip(
        *outcome.url, outcome.duration, startTime, outcome.micAudio, offset.value_or(0));
    if (placed) {
        // At most one clip is queued per camera recording. A separate audio clip is queued in
        // place of the camera clip. Without one, the camera clip is queued only if its own file
        // has an audio track and the microphone is included at this moment.
        if (!placed->audioClipID) {
            const auto& hasAudio = m_editor.timelineContext().services().media.hasAudioTrack;
            if (hasAudio && hasAudio(*outcome.url) && captureSourceChoice().includeMicrophone)
                queue(placed->cameraClipID);
        } else {
            queue(*placed->audioClipID);
            if (outcome.micAudio)
                m_placement.waveforms.ensureTimelineWaveformLoaded(outcome.micAudio->url);
        }
    }
    // The missing sound is mentioned only if microphone audio had started and no audio came back.
    // A camera recording made without the microphone gets the plain message.
    if (!placed)
        notPlaced();
    else if (micAudioStarted && !outcome.micAudio)
        showQuickRecordingToast(QStringLiteral("Camera recording added without mic audio"));
    else
        showQuickRecordingToast(QStringLiteral("Camera recording added"));
    resetTimelineQuickRecordingState();
}

// Clears the recording's fields and the stopping flag together, which opens the way for the next
// start. The starting flag is not touched; finishTimelineQuickRecordingStart clears that one.
void LaneRecordingController::resetTimelineQuickRecordingState()
{
    const EditorChangeScope scope(m_editor);
    auto q = m_quickRecording.write();
    q->activeTimelineQuickRecordingKind.reset();
    q->activeTimelineQuickRecordingStartTime.reset();
    q->activeTimelineCameraMicAudioRecordingStarted = false;
    q->activeTimelineCameraStartReferenceDate.reset();
    q->activeTimelineCameraMicAudioStartReferenceDate.reset();
    q->isStoppingTimelineQuickRecording = false;
    m_editor.announceStateChanged();
}

// Switching off the source that is being recorded stops the recording, and the clip is still
// placed. Only the recording's main source counts: switching the microphone off during a camera
// recording reaches the refresh below, which returns early because a recording is active.
void LaneRecordingController::handleTimelineQuickRecordingSourceStateChanged()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const TimelineQuickRecordingState& q = m_editor.state().quickRecording;
    const EditorCaptureSourceChoice sources = captureSourceChoice();
    if (q.activeTimelineQuickRecordingKind == TimelineQuickRecordingKind::audio &&
        !sources.includeMicrophone) {
        // The release is handed over as the `finished` callback, so for a stop begun here the
        // microphone is let go after the recorder has answered and the clip has been dealt with.
        stopTimelineQuickRecording([this] { laneRecorder().releaseMicrophone(); });
        return;
    }
    if (q.activeTimelineQuickRecordingKind == TimelineQuickRecordingKind::camera &&
        !sources.includeCamera) {
        stopTimelineQuickRecording([this] { laneRecorder().releaseCamera(); });
        return;
    }
    refreshTimelineQuickRecordingPreparedSources();
}

// Prewarms each included device and releases each one that is not, so the recorder follows the
// source switches while idle.
void LaneRecordingController::refreshTimelineQuickRecordingPreparedSources()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const TimelineQuickRecordingState& q = m_editor.state().quickRecording;
    // Devices in use are left alone. The active kind stays set until a stop is complete, so this
    // test covers the stopping phase too.
    if (q.activeTimelineQuickRecordingKind || q.isStartingTimelineQuickRecording)
        return;
    const EditorCaptureSourceChoice sources = captureSourceChoice();
    // A failed prewarm is only logged, with no toast, since the user has not asked to record yet;
    // a real start reports its own errors.
    if (sources.includeMicrophone)
        laneRecorder().prepareMicrophone(sources.selectedMicrophoneDeviceID, [this](QString error) {
            appendQuickRecordingLog(QStringLiteral("Audio quick recorder prewarm failed: ") +
                                    error);
        });
    else if (m_laneRecorder)
        m_laneRecorder->releaseMicrophone();
    if (sources.includeCamera)
        laneRecorder().prepareCamera(sources.selectedCameraDeviceID, [this](QString error) {
            appendQuickRecordingLog(QStringLiteral("Camera quick recorder prewarm failed: ") +
                                    error);
        });
    else if (m_laneRecorder)
        m_laneRecorder->releaseCamera();
}

} // namespace frambolt
