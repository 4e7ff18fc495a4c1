#include "app/flows/app_flows.h"

#include "app/model/app_model.h"

namespace frambolt {

AppFlows::AppFlows(AppModelOptions options, QObject* parent)
    : QObject(parent), m_model(std::make_unique<AppModel>(std::move(options)))
{
    createFlows();
    connectFlows();

    m_permissions->readPermissionSnapshot(m_model->isPreview());
    // A preview instance shows the sign-in gate and captures nothing.
    if (m_model->isPreview()) {
        m_gate->setAuthenticationGatePresented(true);
        return;
    }
    m_capture->installScreenCaptureCallbacks();
    m_capture->installEscapeKeyMonitor();
    m_capture->updateEscapeCancellationHandling();
}

AppFlows::~AppFlows()
{
    // The orchestrator's workers call the services; they end before the services go.
    m_recording.reset();
}

void AppFlows::createFlows()
{
    AppModel& model = *m_model;
    const auto presentAlert = [model = &model](FramboltAlert alert) {
        model->setActiveAlert(std::move(alert));
    };
    const AppServices& services = model.services();
    m_permissions = std::make_unique<PermissionsFlow>(
        PermissionsFlow::Collaborators{*services.permissionsService, model.settingsStore(),
                                       model.preferences(), model.appLog(), presentAlert});
    m_gate = std::make_unique<AccountGate>(
        AccountGate::Collaborators{services, model.settingsStore(), model.appLog(), *m_permissions,
                                   model.preferences(), model.accountSession(), presentAlert});
    m_capture = std::make_unique<CaptureFlow>(CaptureFlow::Collaborators{
        services, model.preferences(), model.appLog(), model.dialogs(), presentAlert});
    m_cursorImage = std::make_unique<RecordingCursorImage>(RecordingCursorImage::Collaborators{
        *m_capture, model.preferences(), model.appLog(), model.dialogs(), presentAlert});
    const RecordingServices recordingServices{
        *services.screenCaptureService, *services.cameraCaptureService,
        *services.mediaDeviceService,   *services.desktopIconService,
        *services.mouseTraceRecorder,   *services.recordingSelectionHUDService,
        *services.soundCueService,      *services.toastService};
    m_recording = std::make_unique<RecordingOrchestrator>(RecordingOrchestrator::Collaborators{
        recordingServices, *m_gate, *m_capture, model.preferences(), model.appLog(),
        model.dialogs(), model.activeProject(), presentAlert});
}

void AppFlows::connectFlows()
{
    connect(&m_model->accountSession(), &AccountSession::signInSettled, m_gate.get(),
            &AccountGate::settleAfterSignIn);
    // The captures a sign-in resumes, the output switch's restart, and the stops from outside
    // (Escape, the system, a full disk) reach the recording flow here.
    RecordingOrchestrator* recording = m_recording.get();
    connect(m_gate.get(), &AccountGate::captureSelectionRequested, recording,
            [recording](CaptureMode mode) { recording->startCaptureSelectionFlow(mode); });
    const auto startRecording = [recording] { recording->startRecording(); };
    const auto captureScreenshot = [recording] { recording->captureScreenshot(); };
    connect(m_gate.get(), &AccountGate::recordingRequested, recording, startRecording);
    connect(m_gate.get(), &AccountGate::screenshotRequested, recording, captureScreenshot);
    connect(m_capture.get(), &CaptureFlow::recordingRequested, recording, startRecording);
    connect(m_capture.get(), &CaptureFlow::screenshotRequested, recording, captureScreenshot);
    connect(m_capture.get(), &CaptureFlow::recordingStopRequested, recording,
            [recording] { recording->stopRecording(); });
}

} // namespace frambolt
