// Pause and resume of the screen recorder, the camera recorder and the pointer trace together,
// rolled back when one of them fails. A pause or resume that finishes after its recording
// was stopped changes nothing: the stop has already settled the flags.
#include "app/flows/recording/recording_orchestrator.h"

#include "app/flows/account/account_gate.h"
#include "app/flows/capture/capture_flow.h"

#include "app/model/log/app_log.h"
#include "app/model/services/camera_recorder.h"
#include "app/model/services/pointer_trace.h"
#include "app/model/services/recording_selection_hud.h"
#include "core/main_thread_check.h"

namespace frambolt {

void RecordingOrchestrator::pauseRecording(Done done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const RecordingState& state = m_capture.recordingState();
    if (!state.isRecording || state.isRecordingPaused || state.isStoppingRecording ||
        state.isChangingRecordingPauseState) {
        finish(done);
        return;
    }
    m_capture.setRecordingFlag(&RecordingState::isChangingRecordingPauseState, true);
    const RecordingServices& services = m_services;
    services.mouseTraceRecorder.pause(QDateTime::currentDateTimeUtc());
    const bool withCamera = m_active.cameraRecordingStartedAt.has_value();
    const quint64 run = m_recordingRun;

    auto fail = [this, withCamera, done](const CaptureStepError& error) {
        const RecordingServices& s = m_services;
        s.mouseTraceRecorder.resume(QDateTime::currentDateTimeUtc());
        if (withCamera)
            (void)s.cameraCaptureService.resumeRecording(); // best effort: the pause failed
        m_log.appendLog(QStringLiteral("Pause recording failed: ") + error.description);
        m_presentAlert(
            FramboltAlert::make(QStringLiteral("Pause Recording Failed"), error.description));
        m_capture.setRecordingFlag(&RecordingState::isChangingRecordingPauseState, false);
        finish(done);
    };
    if (withCamera) {
        CameraRecorder& camera = services.cameraCaptureService;
        if (!camera.isRecording())
            return fail(
                CaptureStepError::failed(QStringLiteral("Camera recording is not active.")));
        if (!camera.isPaused())
            (void)camera.pauseRecording(); // the recorder is running and not paused
    }
    ScreenCaptureHooks* screen = &services.screenCaptureService;
    onWorker(
        m_screenPool, [screen] { return screen->pauseRecording(); },
        [this, run, fail, done](CaptureStep<QUrl> segment) {
            if (run != m_recordingRun || !m_capture.recordingState().isRecording)
                return finish(done); // stopped meanwhile
            if (!segment)
                return fail(segment.error());
            m_capture.setRecordingFlag(&RecordingState::isRecordingPaused, true);
            m_services.recordingSelectionHUDService.setPaused(true);
            m_log.appendLog(QStringLiteral("Paused recording after segment: ") +
                            segment->fileName());
            m_capture.setRecordingFlag(&RecordingState::isChangingRecordingPauseState, false);
            finish(done);
        });
}

void RecordingOrchestrator::resumeRecording(Done done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const RecordingState& state = m_capture.recordingState();
    if (!state.isRecording || !state.isRecordingPaused || state.isStoppingRecording ||
        state.isChangingRecordingPauseState) {
        finish(done);
        return;
    }
    m_capture.setRecordingFlag(&RecordingState::isChangingRecordingPauseState, true);
    const RecordingServices& services = m_services;
    auto fail = [this, done](const CaptureStepError& error) {
        m_log.appendLog(QStringLiteral("Resume recording failed: ") + error.description);
        m_presentAlert(
            FramboltAlert::make(QStringLiteral("Resume Recording Failed"), error.description));
        m_capture.setRecordingFlag(&RecordingState::isChangingRecordingPauseState, false);
        finish(done);
    };
    const bool withCamera = m_active.cameraRecordingStartedAt.has_value();
    if (withCamera) {
        if (auto resumed = services.cameraCaptureService.resumeRecording(); !resumed)
            return fail(resumed.error());
    }
    const quint64 run = m_recordingRun;
    ScreenCaptureHooks* screen = &services.screenCaptureService;
    onWorker(
        m_screenPool, [screen] { return screen->resumeRecording(); },
        [this, run, withCamera, fail, done](CaptureStep<QDateTime> startedAt) {
            if (run != m_recordingRun || !m_capture.recordingState().isRecording)
                return finish(done); // stopped meanwhile
            const RecordingServices& s = m_services;
            if (!startedAt) {
                CameraRecorder& camera = s.cameraCaptureService;
                if (withCamera && camera.isRecording() && !camera.isPaused())
                    (void)camera.pauseRecording();
                return fail(startedAt.error());
            }
            // The trace's pause ends when the new video segment starts.
            s.mouseTraceRecorder.resume(*startedAt);
            m_capture.setRecordingFlag(&RecordingState::isRecordingPaused, false);
            s.recordingSelectionHUDService.setPaused(false);
            m_log.appendLog(QStringLiteral("Resumed recording"));
            m_capture.setRecordingFlag(&RecordingState::isChangingRecordingPauseState, false);
            finish(done);
        });
}

} // namespace frambolt
