// Pause and resume of the screen recorder, the inputs' own recorders (the camera's) and the
// pointer trace together, rolled back when one of them fails. A pause or resume that finishes
// after its recording was stopped changes nothing: the stop has already settled the flags.
#include "app/flows/recording/recording_orchestrator.h"

#include "app/flows/account/account_gate.h"
#include "app/flows/capture/capture_flow.h"

#include "app/model/log/app_log.h"
#include "app/model/state/capture_input_recorder.h"
#include "app/model/services/pointer_trace.h"
#include "app/model/services/recording_selection_hud.h"
#include "core/main_thread_check.h"

namespace frambolt {

// Both methods here run on the main thread and share one shape: they check the state, raise
// isChangingRecordingPauseState, switch the input recorders directly, then send the screen
// recorder's part to m_screenPool and settle flags, HUD and log in its continuation. While that
// flag is up, a second pause or resume just finishes its callback and leaves. The continuation
// compares m_recordingRun with the number taken at the request, so a late answer for one take
// cannot change the next.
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
    // The trace pauses at the moment of the request, before any recorder has answered. The failure
    // path takes it up again with a fresh time.
    services.mouseTraceRecorder.pause(QDateTime::currentDateTimeUtc());
    // A copy of the list, so that the failure path resumes these same recorders even if m_active
    // has been cleared or refilled by then.
    const auto inputs = m_active.inputFileRecorders;
    const quint64 run = m_recordingRun;

    auto fail = [this, inputs, done](const CaptureStepError& error) {
        m_services.mouseTraceRecorder.resume(QDateTime::currentDateTimeUtc());
        for (const auto& input : inputs)
            (void)input->resume(); // best effort: the pause failed
        m_log.appendLog(QStringLiteral("Pause recording failed: ") + error.description);
        m_presentAlert(
            FramboltAlert::make(QStringLiteral("Pause Recording Failed"), error.description));
        m_capture.setRecordingFlag(&RecordingState::isChangingRecordingPauseState, false);
        finish(done);
    };
    // An input that fails ends the pause before the screen recorder is asked, so the screen goes
    // on recording and there is just the trace and the inputs to undo.
    for (const auto& input : inputs)
        if (auto paused = input->pause(); !paused)
            return fail(paused.error());
    ScreenCaptureHooks* screen = &services.screenCaptureService;
    onWorker(
        m_screenPool, [screen] { return screen->pauseRecording(); },
        [this, run, fail, done](CaptureStep<QUrl> segment) {
            // isRecording alone is not enough. If run 4 is stopped and run 5 starts while this
            // pause is under way, isRecording is true again, but 4 differs from 5 and the answer
            // is dropped.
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
    // Reports the failure and lowers the flag, but touches no recorder: a caller must first pause
    // again what it has resumed. The recording stays paused.
    auto fail = [this, done](const CaptureStepError& error) {
        m_log.appendLog(QStringLiteral("Resume recording failed: ") + error.description);
        m_presentAlert(
            FramboltAlert::make(QStringLiteral("Resume Recording Failed"), error.description));
        m_capture.setRecordingFlag(&RecordingState::isChangingRecordingPauseState, false);
        finish(done);
    };
    const auto inputs = m_active.inputFileRecorders;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (auto resumed = inputs[i]->resume(); !resumed) {
            // Undoes the inputs before the failed one. With a failure at index 2, inputs 0 and 1
            // are paused again and input 2 is left alone.
            for (std::size_t before = 0; before < i; ++before)
                inputs[before]->pauseAgain();
            return fail(resumed.error());
        }
    }
    const quint64 run = m_recordingRun;
    ScreenCaptureHooks* screen = &services.screenCaptureService;
    onWorker(
        m_screenPool, [screen] { return screen->resumeRecording(); },
        [this, run, inputs, fail, done](CaptureStep<QDateTime> startedAt) {
            if (run != m_recordingRun || !m_capture.recordingState().isRecording)
                return finish(done); // stopped meanwhile
            const RecordingServices& s = m_services;
            if (!startedAt) {
                // All inputs were resumed before the worker was asked, so here the whole list goes
                // back to paused, not a part of it.
                for (const auto& input : inputs)
                    input->pauseAgain();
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
