// The orchestrator's life and the capture selection flow.
#include "app/flows/recording/recording_orchestrator.h"

#include "app/flows/account/account_gate.h"
#include "app/flows/capture/capture_flow.h"

#include "app/model/state/app_preferences.h"
#include "app/model/log/app_log.h"
#include "app/model/services/camera_recorder.h"
#include "app/model/services/pointer_trace.h"
#include "capture/mouse/mouse_trace_checkpoint.h"
#include "core/main_thread_check.h"

#include <algorithm>

namespace frambolt {

namespace {

// Worker. A desktop that records no single window says so before any picker; one whose own
// chooser picks the window (at the start) gets no picker of Frambolt's: none then.
CaptureStep<std::optional<WindowCaptureSelectionResult>>
pickWindowCaptureAction(ScreenCaptureHooks& screen)
{
    if (const auto refusal = screen.windowRecordingRefusal())
        return std::unexpected(CaptureStepError::failed(*refusal));
    // An empty optional is a success that means no window was picked here; callers must tell it
    // apart from the error above.
    if (screen.desktopChoosesWindows())
        return std::nullopt;
    auto picked = screen.selectWindowCaptureAction();
    if (!picked)
        return std::unexpected(picked.error());
    return *picked;
}

} // namespace

RecordingOrchestrator::RecordingOrchestrator(Collaborators collaborators, QObject* parent)
    : RecordingControl(parent), m_services(collaborators.services), m_gate(collaborators.gate),
      m_capture(collaborators.capture), m_preferences(collaborators.preferences),
      m_log(collaborators.log), m_dialogs(collaborators.dialogs), m_project(collaborators.project),
      m_presentAlert(std::move(collaborators.presentAlert)),
      m_presentation(std::make_shared<CapturePresentation>())
{
    // With a single thread, the calls queued on this pool run one after another in the order they
    // were queued. A picker that is open therefore holds back the later work on this pool.
    m_screenPool.setMaxThreadCount(1);
    m_workerPool.setMaxThreadCount(4);
    QPointer<RecordingOrchestrator> self(this);
    // Both capture services share this handler. The queued call moves the loss to this object's
    // thread, which handleRecordingDeviceLost asserts is the main one, and lets the reporting
    // service carry on without waiting. The loss is captured by value because the reference ends
    // with the callback.
    const auto lost = [self](const RecordingDeviceLoss& loss) {
        QMetaObject::invokeMethod(
            self,
            [self, loss] {
                if (self)
                    self->handleRecordingDeviceLost(loss);
            },
            Qt::QueuedConnection);
    };
    m_services.screenCaptureService.onRecordingDeviceLost = lost;
    m_services.cameraCaptureService.onRecordingDeviceLost = lost;
    // The checkpoint works on m_screenPool, so that member must be declared before
    // m_traceCheckpoint and thus be destroyed after it.
    m_traceCheckpoint = std::make_unique<MouseTraceCheckpoint>(
        [this](const QDateTime& at) { return m_services.mouseTraceRecorder.snapshot(at); },
        m_screenPool);
}

RecordingOrchestrator::~RecordingOrchestrator()
{
    // A picker waiting on a worker needs the main thread to end; cancel it before waiting.
    m_services.screenCaptureService.cancelPendingInteractiveSelection();
    // Both pools are drained while the members are still alive, because queued work may use the
    // services and the checkpoint.
    m_screenPool.waitForDone();
    m_workerPool.waitForDone();
}

void RecordingOrchestrator::setPresentation(std::shared_ptr<CapturePresentation> presentation)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A null presentation is ignored and the current one stays, because presentation()
    // dereferences the pointer without a check.
    if (presentation)
        m_presentation = std::move(presentation);
}

// Runs in two halves: the checks and the choice of picker here, the rest in a callback once the
// worker has an answer. The function returns while the picker is still open, so callers must wait
// for the completion and not for the return.
void RecordingOrchestrator::startCaptureSelectionFlow(CaptureMode mode, Done selectionDone)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ++m_selectionsRunning;
    // Each path below must run this exactly once, or isSelectionRunning would stay true or the
    // count would fall too low. The count drops before the caller's completion runs, so a
    // completion that asks isSelectionRunning no longer sees this selection. The caller's
    // completion runs even if the orchestrator is gone by then.
    const Done done = [self = QPointer<RecordingOrchestrator>(this),
                       selectionDone = std::move(selectionDone)] {
        if (self)
            --self->m_selectionsRunning;
        finish(selectionDone);
    };
    // The gate and the busy guards come before the first preference is written, so a refused
    // request leaves the remembered mode as it was.
    if (!m_gate.requestUsageAccess(
            PendingUsageIntent{PendingUsageIntent::SelectCaptureMode{mode}})) {
        finish(done);
        return;
    }
    const RecordingState& state = m_capture.recordingState();
    if (state.isRecording || state.isCapturing || state.isPreparingRecordingStart ||
        state.isStoppingRecording) {
        finish(done);
        return;
    }
    m_preferences.setCapturePreference(&CapturePreferences::captureMode, mode);
    m_log.appendLog(QStringLiteral("Selecting %1 capture target").arg(rawValue(mode).toLower()));

    // Workers get a plain pointer to the service and do not reach through this object, whose state
    // belongs to the main thread.
    ScreenCaptureHooks* screen = &m_services.screenCaptureService;
    // Hands the chosen target to the recording start or the screenshot.
    auto handOver = [this, done](std::optional<std::uint32_t> display,
                                 std::optional<std::uint32_t> window,
                                 std::optional<QRectF> region) {
        // The output kind is read back from the preferences, so each branch below must store the
        // picker's answer before it calls handOver. Otherwise the kind left by the previous
        // capture would decide between a recording and a screenshot. The completion passes on to
        // the next step, so the selection counts as running until that step ends.
        if (m_preferences.capturePreferences().captureOutputKind == CaptureOutputKind::video)
            startRecording(display, window, region, done);
        else
            captureScreenshot(display, window, region, done);
    };
    // Reports first and finishes second, so the alert or the setup guide has been asked for before
    // the caller's completion runs.
    auto failed = [this, mode, done](const CaptureStepError& error) {
        handleSelectionFailure(mode, error);
        finish(done);
    };
    switch (mode) {
    case CaptureMode::display:
        onWorker(
            m_screenPool, [screen] { return screen->selectDisplayCaptureAction(); },
            [this, handOver, failed](CaptureStep<DisplayCaptureSelectionResult> result) {
                if (!result)
                    return failed(result.error());
                m_preferences.setCapturePreference(&CapturePreferences::captureOutputKind,
                                                   result->outputKind);
                handOver(result->displayID, std::nullopt, std::nullopt);
            });
        break;
    case CaptureMode::window:
        onWorker(
            m_screenPool, [screen] { return pickWindowCaptureAction(*screen); },
            [this, handOver,
             failed](CaptureStep<std::optional<WindowCaptureSelectionResult>> picked) {
                if (!picked)
                    return failed(picked.error());
                if (!*picked) {
                    // The desktop's chooser is the one pick; it records video only.
                    m_preferences.setCapturePreference(&CapturePreferences::captureOutputKind,
                                                       CaptureOutputKind::video);
                    return handOver(std::nullopt, std::nullopt, std::nullopt);
                }
                const auto& result = *picked;
                // Stored so that a later start can reuse this window through
                // prepareWindowTargetIfNeeded without asking again.
                m_preferences.setCapturePreference(&CapturePreferences::selectedWindowID,
                                                   std::optional<std::uint32_t>(result->windowID));
                bringWindowForward(result->windowID);
                m_preferences.setCapturePreference(&CapturePreferences::captureOutputKind,
                                                   result->outputKind);
                handOver(std::nullopt, result->windowID, std::nullopt);
            });
        break;
    case CaptureMode::region: {
        // Read on the main thread and captured by value, since the worker must not touch the
        // preferences.
        const AspectRatioPreset preset = m_preferences.capturePreferences().ratioPreset;
        onWorker(
            m_screenPool, [screen, preset] { return screen->selectRegionCaptureAction(preset); },
            [this, handOver, failed](CaptureStep<RegionSelectionResult> result) {
                if (!result)
                    return failed(result.error());
                // The ratio can be changed in the picker itself; it is written back just when it
                // differs from the stored one.
                if (result->ratioPreset != m_preferences.capturePreferences().ratioPreset)
                    m_preferences.setCapturePreference(&CapturePreferences::ratioPreset,
                                                       result->ratioPreset);
                // A region picked without an output kind counts as a screenshot: an empty value
                // becomes image, and handOver then calls captureScreenshot.
                m_preferences.setCapturePreference(
                    &CapturePreferences::captureOutputKind,
                    result->outputKind.value_or(CaptureOutputKind::image));
                handOver(std::nullopt, std::nullopt, result->rect);
            });
        break;
    }
    }
}

// Logs and shows the failure but does not complete the flow; the caller still has to run its
// completion.
void RecordingOrchestrator::handleSelectionFailure(CaptureMode mode, const CaptureStepError& error)
{
    const QString name = rawValue(mode);
    switch (error.kind) {
    case CaptureStepError::Kind::permissionDenied:
        m_log.appendLog(name +
                        QStringLiteral(" selection blocked: screen recording permission required"));
        m_gate.showPermissionSetupGuide();
        // Returns past the signal at the end, so the recording bar is not asked for when the
        // permission guide is shown. A cancelled or failed selection does bring the bar back.
        return;
    case CaptureStepError::Kind::cancelled:
        m_log.appendLog(name + QStringLiteral(" selection cancelled"));
        break;
    case CaptureStepError::Kind::failed:
        m_log.appendLog(name + QStringLiteral(" selection failed: ") + error.description);
        m_presentAlert(FramboltAlert::make(QStringLiteral("Selection Failed"), error.description));
        break;
    }
    emit showRecordingBarRequested();
}

void RecordingOrchestrator::bringWindowForward(std::uint32_t windowID)
{
    m_services.screenCaptureService.focusWindow(windowID);
}

// Makes sure a window capture has its target, then calls `then`: empty means go on, an error means
// stop. When no picker is needed, `then` runs before this function returns; otherwise it runs
// later on the main thread. Callers must be ready for both.
void RecordingOrchestrator::prepareWindowTargetIfNeeded(
    bool forceSelection, std::function<void(std::optional<CaptureStepError>)> then)
{
    const CapturePreferences& preferences = m_preferences.capturePreferences();
    // Checked before forceSelection, so even a forced pick opens no picker unless the capture mode
    // is window.
    if (preferences.captureMode != CaptureMode::window) {
        then(std::nullopt);
        return;
    }
    // A remembered id is of use just where Frambolt picks the window itself. Where the desktop's
    // chooser decides, the id is passed over and the worker below ends without a pick.
    if (!forceSelection && preferences.selectedWindowID &&
        !m_services.screenCaptureService.desktopChoosesWindows()) {
        bringWindowForward(*preferences.selectedWindowID);
        then(std::nullopt);
        return;
    }
    m_log.appendLog(QStringLiteral("Awaiting window selection"));
    ScreenCaptureHooks* screen = &m_services.screenCaptureService;
    onWorker(
        m_screenPool,
        [screen]() -> CaptureStep<std::optional<std::uint32_t>> {
            if (const auto refusal = screen->windowRecordingRefusal())
                return std::unexpected(CaptureStepError::failed(*refusal));
            if (screen->desktopChoosesWindows())
                return std::nullopt; // the desktop's chooser, at the start
            auto picked = screen->selectWindowID();
            if (!picked)
                return std::unexpected(picked.error());
            return *picked;
        },
        [this, then](CaptureStep<std::optional<std::uint32_t>> picked) {
            // The result has two layers: the outer one holds an error, the inner one is empty when
            // the desktop will choose. In the second case the stored window id is left alone.
            if (!picked)
                return then(picked.error());
            if (!*picked)
                return then(std::nullopt);
            const std::uint32_t id = **picked;
            // Stored before refreshWindows, because applyLoadedWindows checks the stored selection
            // against the new list and must find this id there, not the previous one.
            m_preferences.setCapturePreference(&CapturePreferences::selectedWindowID,
                                               std::optional<std::uint32_t>(id));
            const auto& known = m_availableWindows;
            if (std::none_of(known.begin(), known.end(),
                             [id](const CaptureWindow& w) { return w.id == id; }))
                refreshWindows();
            bringWindowForward(id);
            m_log.appendLog(QStringLiteral("Selected window id ") + QString::number(id));
            then(std::nullopt);
        });
}

// Runs on m_workerPool, so the answer does not have to wait behind a picker that occupies the
// single thread of m_screenPool.
void RecordingOrchestrator::refreshWindowRecordingRefusal()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ScreenCaptureHooks* screen = &m_services.screenCaptureService;
    onWorker(
        m_workerPool, [screen] { return screen->windowRecordingRefusal(); },
        [this](std::optional<QString> refusal) {
            // The signal is sent just when the answer changed, so repeated refreshes with the same
            // result cause no updates.
            if (refusal == m_windowRecordingRefusal)
                return;
            m_windowRecordingRefusal = std::move(refusal);
            emit windowRecordingRefusalChanged();
        });
}

void RecordingOrchestrator::pickWindowOnScreen(Done done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Passes true to force the picker, since the remembered window is the very thing the user
    // wants to replace.
    prepareWindowTargetIfNeeded(true, [this, done](std::optional<CaptureStepError> error) {
        if (error) {
            switch (error->kind) {
            case CaptureStepError::Kind::cancelled:
                m_log.appendLog(QStringLiteral("Window selection cancelled"));
                break;
            case CaptureStepError::Kind::permissionDenied:
                m_log.appendLog(QStringLiteral(
                    "Window selection blocked: screen recording permission required"));
                m_gate.showPermissionSetupGuide();
                break;
            case CaptureStepError::Kind::failed:
                m_log.appendLog(QStringLiteral("Window selection failed: ") + error->description);
                m_presentAlert(FramboltAlert::make(QStringLiteral("Window Selection Failed"),
                                                   error->description));
                break;
            }
        }
        // Reached after success and after every kind of error, so `done` says that the pick has
        // ended, not that a window was chosen.
        finish(done);
    });
}

// Asks the service directly on the main thread, so the new list and selection are in place when it
// returns. A list loaded on a worker goes to applyLoadedWindows instead.
void RecordingOrchestrator::refreshWindows()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    applyLoadedWindows(m_services.screenCaptureService.availableWindows());
}

void RecordingOrchestrator::applyLoadedWindows(std::vector<CaptureWindow> windows)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto selected = m_preferences.capturePreferences().selectedWindowID;
    // With window 7 selected, a list of 3 and 7 keeps 7, a list of 3 and 9 selects 3, and an empty
    // list clears the selection.
    const bool kept =
        selected && std::any_of(windows.begin(), windows.end(),
                                [&](const CaptureWindow& w) { return w.id == *selected; });
    if (!kept)
        m_preferences.setCapturePreference(&CapturePreferences::selectedWindowID,
                                           windows.empty()
                                               ? std::optional<std::uint32_t>()
                                               : std::optional<std::uint32_t>(windows.front().id));
    // The count must be read before the list is moved away on the next line.
    m_log.appendLog(QStringLiteral("Loaded %1 capturable windows").arg(windows.size()));
    m_availableWindows = std::move(windows);
    // Sent last, so listeners find both the new list and a selection that matches it.
    emit availableWindowsChanged();
}

} // namespace frambolt
