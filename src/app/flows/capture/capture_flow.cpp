// The recording flags, capture output switching during a selection, stops that come from
// outside the application, and Escape (a local key monitor plus a global hot key armed only
// while something can be cancelled).
#include "app/flows/capture/capture_flow.h"

#include "app/model/log/app_log.h"
#include "app/model/state/app_preferences.h"
#include "app/model/services/escape_hot_key.h"
#include "app/model/services/recording_selection_hud.h"
#include "app/model/services/screen_capture_hooks.h"
#include "capture/recording/recording_disk_space.h"
#include "core/main_thread_check.h"
#include "core/thread_hand_off.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <utility>

namespace frambolt {

namespace {

// Together these bound the wait for an old capture to end: 50 polls of 20 ms, about one second.
constexpr int kPollIntervalMs = 20;
constexpr int kMaxPolls = 50;

// Swallows Escape key presses while the capture flow has something to cancel.
class EscapeKeyMonitor final : public QObject {
public:
    // The flow is the QObject parent, so it deletes the monitor, and Qt removes a deleted event
    // filter by itself.
    explicit EscapeKeyMonitor(CaptureFlow* flow) : QObject(flow), m_flow(flow) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !m_flow)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat is passed on, so holding Escape down acts once. Returning true keeps the key
        // from its target widget; with nothing to cancel, Escape reaches dialogs and fields as
        // usual.
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat() &&
            m_flow->hasActiveEscapeCancellationAction()) {
            m_flow->handleEscapeKeyPress();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<CaptureFlow> m_flow;
};

} // namespace

CaptureFlow::CaptureFlow(Collaborators collaborators, QObject* parent)
    : CaptureControl(parent), m_screenCapture(collaborators.screenCapture),
      m_selectionHUD(collaborators.selectionHUD), m_escapeHotKey(collaborators.escapeHotKey),
      m_toasts(collaborators.toasts), m_optimizer(collaborators.optimizer),
      m_preferences(collaborators.preferences), m_log(collaborators.log),
      m_dialogs(collaborators.dialogs), m_presentAlert(std::move(collaborators.presentAlert)),
      m_unfinished(collaborators.settings)
{
}

CaptureFlow::~CaptureFlow()
{
    // The stop is requested before the wait so that running jobs can end early. waitForDone then
    // blocks until the pool is idle, so no job still runs when the members are destroyed.
    m_optimizationStop.request_stop();
    if (m_optimizationsRunning > 0)
        m_log.appendLog(QStringLiteral("Stopped %1 background optimization(s) at quit; the "
                                       "recordings are kept as recorded until the next start")
                            .arg(m_optimizationsRunning));
    m_optimizationPool.waitForDone();
}

void CaptureFlow::installScreenCaptureCallbacks()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ScreenCaptureHooks& capture = m_screenCapture;
    QPointer<CaptureFlow> self(this);
    // Each callback may come from service code; it re-enters the main thread and does
    // nothing once the flow is gone.
    capture.onInteractiveCaptureOutputSwitchRequested = [self](CaptureOutputKind kind) {
        invokeOnThreadOf(self, [self, kind] {
            if (self)
                self->switchCaptureOutputDuringActiveFlow(kind);
        });
    };
    capture.onRecordingStopInitiatedExternally = [self] {
        invokeOnThreadOf(self, [self] {
            if (self)
                self->handleExternalScreenRecordingStopInitiated();
        });
    };
    // The folder is captured by value, because the reference may be gone by the time the main
    // thread runs the inner call.
    capture.onRecordingDiskFull = [self](const QString& folder) {
        invokeOnThreadOf(self, [self, folder] {
            if (self)
                self->handleRecordingDiskFull(folder);
        });
    };
    capture.onRecordingStoppedExternally = [self] {
        invokeOnThreadOf(self, [self] {
            if (self)
                self->handleExternalScreenRecordingStop();
        });
    };
}

// Changes one flag, named by a pointer to member, and then does what follows from it: signal, hot
// key, held-back alert. Writing m_recording directly would leave the hot key and the listeners out
// of date.
void CaptureFlow::setRecordingFlag(bool RecordingState::*flag, bool value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_recording.*flag = value;
    emit recordingStateChanged();
    // The two pause flags play no part in hasActiveEscapeCancellationAction, so changing them
    // cannot alter whether the hot key is armed.
    if (flag != &RecordingState::isRecordingPaused &&
        flag != &RecordingState::isChangingRecordingPauseState)
        updateEscapeCancellationHandling();
    // The end of a stop releases the alert that handleRecordingDiskFull held back. The exchange
    // empties the member first, so the alert shows once even if presenting it leads back here.
    if (flag == &RecordingState::isStoppingRecording && !value && m_alertAfterStop) {
        const FramboltAlert alert = *std::exchange(m_alertAfterStop, std::nullopt);
        if (m_presentAlert)
            m_presentAlert(alert);
    }
}

bool CaptureFlow::hasActiveEscapeCancellationAction() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // While a question is open, Escape belongs to it, whatever the flags say.
    if (m_questionShowing)
        return false;
    return m_recording.isCapturing || m_recording.isPreparingRecordingStart ||
           m_recording.isRecording;
}

bool CaptureFlow::askLeavingEscapeToTheQuestion(const std::function<bool()>& ask)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The earlier value is restored rather than false, so questions can nest. If a second one
    // opens inside the first, `outer` is true there, and Escape stays with the first question
    // until that one returns too.
    const bool outer = std::exchange(m_questionShowing, true);
    updateEscapeCancellationHandling();
    const bool answer = ask();
    m_questionShowing = outer;
    // The flags may have changed while the question was open, so the hot key is worked out afresh
    // instead of being armed again blindly.
    updateEscapeCancellationHandling();
    return answer;
}

bool CaptureFlow::shouldCancelPendingCapturePreparation() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Once isRecording is set there is nothing pending: with isCapturing and isRecording both true
    // this is false, and Escape stops the recording instead.
    return (m_recording.isCapturing || m_recording.isPreparingRecordingStart) &&
           !m_recording.isRecording;
}

// Stores the new output kind, cancels a capture still being prepared, waits for it to wind down
// and then asks for a new one of the new kind. `finished` may be empty. With the same kind, or
// with no capture under way, it runs at once and nothing restarts.
void CaptureFlow::switchCaptureOutputDuringActiveFlow(CaptureOutputKind kind,
                                                      std::function<void()> finished)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto done = [finished] {
        if (finished)
            finished();
    };
    if (kind == m_preferences.capturePreferences().captureOutputKind) {
        done();
        return;
    }
    // Both flags are noted before the cancel below, which may already clear them.
    const bool wasCapturing = m_recording.isCapturing;
    const bool wasPreparing = m_recording.isPreparingRecordingStart;
    m_preferences.setCapturePreference(&CapturePreferences::captureOutputKind, kind);
    if (shouldCancelPendingCapturePreparation()) {
        // The same three steps as in handleEscapeKeyPress; a change to how a preparation is
        // cancelled belongs in both places.
        ++m_pendingPreflightCancellationGeneration;
        m_selectionHUD.dismiss();
        m_screenCapture.cancelPendingInteractiveSelection();
    }
    if (!wasCapturing && !wasPreparing) {
        done();
        return;
    }

    // Wait for the old flow to clear its flag, yielding the main thread between polls.
    struct Wait {
        int polls = 0;
        QTimer timer;
    };
    // The timer and the poll count are on the heap because this function returns while polling
    // goes on.
    auto wait = std::make_shared<Wait>();
    wait->timer.setInterval(kPollIntervalMs);
    QPointer<CaptureFlow> self(this);
    // Watches one flag only: isCapturing if it was set at the start, otherwise
    // isPreparingRecordingStart. With both set, the wait ends when isCapturing clears.
    const auto busy = [wasCapturing](const CaptureFlow& flow) {
        return wasCapturing ? flow.m_recording.isCapturing
                            : flow.m_recording.isPreparingRecordingStart;
    };
    const auto finish = [self, wait, busy, wasCapturing, done] {
        wait->timer.stop();
        // No restart if the old flow is still busy after the last poll. If it was only preparing
        // and has meanwhile begun to record, the recording is left to run.
        if (self && !busy(*self) && (wasCapturing || !self->m_recording.isRecording)) {
            // Reads the stored kind instead of `kind`, since another switch during the wait may
            // have changed it.
            if (self->m_preferences.capturePreferences().captureOutputKind ==
                CaptureOutputKind::video)
                emit self->recordingRequested();
            else
                emit self->screenshotRequested();
        }
        done();
    };
    // If the cancel cleared the flag straight away, the restart happens here without starting the
    // timer.
    if (!busy(*this)) {
        finish();
        return;
    }
    connect(&wait->timer, &QTimer::timeout, this, [self, wait, busy, finish] {
        ++wait->polls;
        // Ends on the first poll that finds the flag clear, or on the 50th at the latest, when
        // finish calls `done` without a restart.
        if (!self || !busy(*self) || wait->polls >= kMaxPolls)
            finish();
    });
    wait->timer.start();
}

void CaptureFlow::handleExternalScreenRecordingStopInitiated()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Also makes repeated notices harmless: the system may report both the start and the end of a
    // stop, and a report that comes after isRecording has cleared is ignored.
    if (!m_recording.isRecording)
        return;
    m_log.appendLog(QStringLiteral("System stop requested for active screen recording"));
    emit recordingStopRequested();
}

void CaptureFlow::handleExternalScreenRecordingStop()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    handleExternalScreenRecordingStopInitiated();
}

void CaptureFlow::handleRecordingDiskFull(const QString& folder)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_log.appendLog(diskFullStopTitle(folder));
    FramboltAlert alert =
        FramboltAlert::make(diskFullStopTitle(folder), diskFullStopDetail(folder));
    // The stop is requested before the flag is read. The slot AppFlows connects runs inside the
    // emit on this thread, so if it sets isStoppingRecording, the alert waits until
    // setRecordingFlag clears that flag; otherwise it shows now.
    handleExternalScreenRecordingStopInitiated();
    if (m_recording.isStoppingRecording) {
        m_alertAfterStop = std::move(alert);
        return;
    }
    if (m_presentAlert)
        m_presentAlert(std::move(alert));
}

void CaptureFlow::handleEscapeKeyPress()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_recording.isRecording) {
        // A second Escape while the recording is already stopping is ignored, so only one stop is
        // requested.
        if (!m_recording.isStoppingRecording)
            emit recordingStopRequested();
        return;
    }
    if (shouldCancelPendingCapturePreparation()) {
        ++m_pendingPreflightCancellationGeneration;
        m_selectionHUD.dismiss();
        m_screenCapture.cancelPendingInteractiveSelection();
    }
}

void CaptureFlow::installEscapeKeyMonitor()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A second call keeps the first monitor; two filters would be redundant. Without an
    // application object there is nothing to install on.
    if (m_escapeKeyMonitor || !QCoreApplication::instance())
        return;
    m_escapeKeyMonitor = new EscapeKeyMonitor(this);
    QCoreApplication::instance()->installEventFilter(m_escapeKeyMonitor);
}

// Arms or disarms the global hot key purely from the current state, so it can be called after any
// change without knowing what changed.
void CaptureFlow::updateEscapeCancellationHandling()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EscapeHotKey& hotKey = m_escapeHotKey;
    if (hasActiveEscapeCancellationAction()) {
        QPointer<CaptureFlow> self(this);
        hotKey.arm([self] {
            if (self)
                self->handleEscapeKeyPress();
        });
    } else {
        hotKey.disarm();
    }
}

} // namespace frambolt
