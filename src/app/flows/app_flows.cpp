/*
 * Builds the application's flows from the shared parts, wires their signals together and switches
 * on the capture hooks. Control between flows runs through signals: the gate and the capture flow
 * ask for a recording, a screenshot or a stop, and the orchestrator carries it out. Creation has
 * to come before connection, and the flows have to be created in dependency order. A preview
 * instance gets the same flows and connections, but stops before any hook or key monitor is
 * installed.
 */
#include "app/flows/app_flows.h"

#include "app/model/account/account_session.h"
#include "app/model/app_alert.h"
#include "app/model/app_services.h"
#include "app/model/services/capture_feedback.h"
#include "app/model/services/escape_hot_key.h"
#include "app/model/services/recording_selection_hud.h"
#include "app/model/services/screen_capture_hooks.h"
#include "app/model/services/video_optimizer.h"

namespace frambolt {

AppFlows::AppFlows(AppParts parts, QObject* parent) : QObject(parent), m_parts(parts)
{
    createFlows();
    connectFlows();

    m_permissions->readPermissionSnapshot(m_parts.isPreview);
    // A preview instance shows the sign-in gate and captures nothing.
    if (m_parts.isPreview) {
        // Sets only the gate's flag, which emits gateChanged; unlike presentAuthenticationGate, it
        // neither logs nor asks for the main window.
        m_gate->setAuthenticationGatePresented(true);
        return;
    }
    m_capture->installScreenCaptureCallbacks();
    m_capture->installEscapeKeyMonitor();
    // Brings the global hot key in line with the current flags once; after this, setRecordingFlag
    // does so as they change.
    m_capture->updateEscapeCancellationHandling();
}

AppFlows::~AppFlows()
{
    // The orchestrator's workers call the services; they end before the services go.
    m_recording.reset();
}

void AppFlows::createFlows()
{
    const AppParts& parts = m_parts;
    // Captures the address of the alert by value, because copies of this lambda live on in the
    // flows after the function returns.
    const auto presentAlert = [alert = &parts.alert](FramboltAlert shown) {
        alert->set(std::move(shown));
    };
    const AppServices& services = parts.services;
    // The order follows the dependencies: the gate dereferences m_permissions, the cursor image
    // m_capture, and the orchestrator both the gate and m_capture. Creating one before what it
    // uses would dereference a null pointer.
    m_permissions = std::make_unique<PermissionsFlow>(
        PermissionsFlow::Collaborators{services.get<PermissionsProbe>(), parts.settingsStore,
                                       parts.preferences, parts.log, presentAlert});
    m_gate = std::make_unique<AccountGate>(
        AccountGate::Collaborators{parts.settingsStore, parts.log, *m_permissions,
                                   parts.preferences, parts.accountSession, presentAlert});
    m_capture = std::make_unique<CaptureFlow>(CaptureFlow::Collaborators{
        services.get<ScreenCaptureHooks>(), services.get<RecordingSelectionHUD>(),
        services.get<EscapeHotKey>(), services.get<ToastPresenter>(),
        services.get<VideoOptimizer>(), parts.preferences, parts.settingsStore, parts.log,
        parts.dialogs, presentAlert});
    m_cursorImage = std::make_unique<RecordingCursorImage>(RecordingCursorImage::Collaborators{
        *m_capture, parts.preferences, parts.log, parts.dialogs, presentAlert});
    const RecordingServices recordingServices{
        services.get<ScreenCaptureHooks>(), services.get<CameraRecorder>(),
        services.get<MediaDeviceCatalog>(), services.get<DesktopIcons>(),
        services.get<PointerTrace>(),       services.get<RecordingSelectionHUD>(),
        services.get<SoundCues>(),          services.get<ToastPresenter>()};
    m_recording = std::make_unique<RecordingOrchestrator>(RecordingOrchestrator::Collaborators{
        recordingServices, *m_gate, *m_capture, parts.preferences, parts.log, parts.dialogs,
        parts.activeProject, presentAlert});
}

void AppFlows::connectFlows()
{
    connect(&m_parts.accountSession, &AccountSession::signInSettled, m_gate.get(),
            &AccountGate::settleAfterSignIn);
    // The captures a sign-in resumes, the output switch's restart, and the stops from outside
    // (Escape, the system, a full disk) reach the recording flow here.
    RecordingOrchestrator* recording = m_recording.get();
    // The orchestrator is also the context object of these connections, so Qt drops them when it
    // is destroyed and the captured raw pointer is not used after the destructor resets it.
    connect(m_gate.get(), &AccountGate::captureSelectionRequested, recording,
            [recording](CaptureMode mode) { recording->startCaptureSelectionFlow(mode); });
    const auto startRecording = [recording] { recording->startRecording(); };
    const auto captureScreenshot = [recording] { recording->captureScreenshot(); };
    connect(m_gate.get(), &AccountGate::recordingRequested, recording, startRecording);
    connect(m_gate.get(), &AccountGate::screenshotRequested, recording, captureScreenshot);
    connect(m_capture.get(), &CaptureFlow::recordingRequested, recording, startRecording);
    connect(m_capture.get(), &CaptureFlow::screenshotRequested, recording, captureScreenshot);
    // Escape during a recording, a stop by the system and a full disk all arrive through this one
    // signal.
    connect(m_capture.get(), &CaptureFlow::recordingStopRequested, recording,
            [recording] { recording->stopRecording(); });
}

} // namespace frambolt
