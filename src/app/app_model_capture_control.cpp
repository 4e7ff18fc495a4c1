// Capture output switching during a selection, stops that come from outside the
// application, and Escape (a local key monitor plus a global hot key armed only while
// something can be cancelled).
#include "app/app_model.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace frambolt {

namespace {

// The interval times the poll cap bounds the wait in switchCaptureOutputDuringActiveFlow: 20 ms x
// 50 = about one second.
constexpr int kPollIntervalMs = 20;
constexpr int kMaxPolls = 50;

// Swallows Escape key presses while the model has something to cancel.
class EscapeKeyMonitor final : public QObject {
public:
    // The model is the parent, so Qt deletes the monitor together with it.
    explicit EscapeKeyMonitor(AppModel* model) : QObject(model), m_model(model) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !m_model)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeats are passed on, so holding Escape down acts once. With nothing to cancel,
        // Escape also passes through and still works in dialogs and other widgets.
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat() &&
            m_model->hasActiveEscapeCancellationAction()) {
            m_model->handleEscapeKeyPress();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<AppModel> m_model;
};

} // namespace

bool AppModel::hasActiveEscapeCancellationAction() const
{
    return m_recording.isCapturing || m_recording.isPreparingRecordingStart ||
           m_recording.isRecording;
}

// Once isRecording is set there is no preparation left to cancel; Escape then stops the recording
// instead.
bool AppModel::shouldCancelPendingCapturePreparation() const
{
    return (m_recording.isCapturing || m_recording.isPreparingRecordingStart) &&
           !m_recording.isRecording;
}

// Stores the new kind, cancels the pending flow, then polls until that flow has cleared its flag
// before starting the new one. `finished` may be empty.
void AppModel::switchCaptureOutputDuringActiveFlow(CaptureOutputKind kind,
                                                   std::function<void()> finished)
{
    const auto done = [finished] {
        if (finished)
            finished();
    };
    if (kind == m_capture.captureOutputKind) {
        done();
        return;
    }
    // Both flags are read before the cancel calls below, which may already clear them.
    const bool wasCapturing = m_recording.isCapturing;
    const bool wasPreparing = m_recording.isPreparingRecordingStart;
    setCapturePreference(&CapturePreferences::captureOutputKind, kind);
    if (shouldCancelPendingCapturePreparation()) {
        // Bumped before the services are called, so code they call back into already sees the new
        // generation.
        ++m_pendingPreflightCancellationGeneration;
        m_services.recordingSelectionHUDService->dismiss();
        m_services.screenCaptureService->cancelPendingInteractiveSelection();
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
    auto wait = std::make_shared<Wait>();
    wait->timer.setInterval(kPollIntervalMs);
    QPointer<AppModel> self(this);
    // Watches the flag that was set on entry; capturing wins if both were set.
    const auto busy = [wasCapturing](const AppModel& model) {
        return wasCapturing ? model.m_recording.isCapturing
                            : model.m_recording.isPreparingRecordingStart;
    };
    const auto finish = [self, wait, busy, wasCapturing, done] {
        wait->timer.stop();
        // After a timeout the old flow is still busy, so nothing is started, yet `done` runs. The
        // preparing flag may also clear because recording really began, and the isRecording test
        // then prevents a second start.
        if (self && !busy(*self) && (wasCapturing || !self->m_recording.isRecording)) {
            // Reads the stored kind rather than the argument, so a later change made during the
            // wait decides what starts.
            if (self->m_capture.captureOutputKind == CaptureOutputKind::video)
                self->m_services.recordingFlow->startRecording();
            else
                self->m_services.recordingFlow->captureScreenshot();
        }
        done();
    };
    // The cancel may have finished synchronously; then no timer is needed.
    if (!busy(*this)) {
        finish();
        return;
    }
    connect(&wait->timer, &QTimer::timeout, this, [self, wait, busy, finish] {
        ++wait->polls;
        if (!self || !busy(*self) || wait->polls >= kMaxPolls)
            finish();
    });
    wait->timer.start();
}

void AppModel::handleExternalScreenRecordingStopInitiated()
{
    if (!m_recording.isRecording)
        return;
    appendLog(QStringLiteral("System stop requested for active screen recording"));
    m_services.recordingFlow->stopRecording();
}

void AppModel::handleExternalScreenRecordingStop()
{
    handleExternalScreenRecordingStopInitiated();
}

void AppModel::handleEscapeKeyPress()
{
    // Recording is tested first. While a stop is already in progress, further presses do nothing,
    // so stopRecording() isn't requested twice from here.
    if (m_recording.isRecording) {
        if (!m_recording.isStoppingRecording)
            m_services.recordingFlow->stopRecording();
        return;
    }
    if (shouldCancelPendingCapturePreparation()) {
        ++m_pendingPreflightCancellationGeneration;
        m_services.recordingSelectionHUDService->dismiss();
        m_services.screenCaptureService->cancelPendingInteractiveSelection();
    }
}

void AppModel::installEscapeKeyMonitor()
{
    // Installs one filter per model. Without an application object nothing is stored, so a later
    // call can still install it.
    if (m_escapeKeyMonitor || !QCoreApplication::instance())
        return;
    m_escapeKeyMonitor = new EscapeKeyMonitor(this);
    QCoreApplication::instance()->installEventFilter(m_escapeKeyMonitor);
}

// Looks at the flags at the moment of the call, so it has to run again after they change;
// otherwise the hot key stays armed or disarmed for the previous state.
void AppModel::updateEscapeCancellationHandling()
{
    EscapeHotKey& hotKey = *m_services.escapeHotKeyService;
    if (hasActiveEscapeCancellationAction()) {
        QPointer<AppModel> self(this);
        hotKey.arm([self] {
            if (self)
                self->handleEscapeKeyPress();
        });
    } else {
        hotKey.disarm();
    }
}

} // namespace frambolt
