/*
 * Builds the application model and passes calls and signals between its callers and its parts. The
 * constructor makes the services, then picks the stores, then creates the parts on top of both,
 * since the parts receive references to them. Signals travel outward from a part through the
 * model, while recording calls travel inward to the orchestrator with their completion callback.
 * The alert, the timeline and the editor session are held by the model itself, which announces
 * each change to them. A preview instance gets the same parts but skips the start-up work of a
 * normal one.
 */
#include "app/app_model.h"

#include "app/capture_overlay_panel_manager.h"
#include "app/model/recording_orchestrator.h"

namespace frambolt {

AppModel::AppModel(QObject* parent) : AppModel(Options{}, parent) {}

// The dialogs are moved out of options here, so options.dialogs is null by the time createParts
// runs; the parts must take them from m_dialogs.
AppModel::AppModel(Options options, QObject* parent)
    : QObject(parent), m_previewMode(options.previewMode),
      m_dialogs(options.dialogs ? std::move(options.dialogs) : AppModelDialogs::widgets())
{
    // 1. The services, in their order.
    m_services = options.services.create();

    // 2. Stores. A preview instance never touches the user's settings or secrets.
    Storage& storage = options.storage;
    // A store handed in through the options is used in either mode. The mode decides only what
    // replaces an empty member.
    if (m_previewMode) {
        m_settings = storage.settings ? storage.settings : SettingsStore::isolated();
        m_legacySettings =
            storage.legacySettings ? storage.legacySettings : SettingsStore::isolated();
        m_secrets = storage.secrets ? storage.secrets : std::make_shared<MemorySecretStore>();
    } else {
        m_settings = storage.settings ? storage.settings : SettingsStore::openStandard();
        m_legacySettings =
            storage.legacySettings ? storage.legacySettings : SettingsStore::openLegacy();
        m_secrets = storage.secrets ? storage.secrets : std::make_shared<SessionSecretStore>();
    }

    // 3. The parts with their initial values and the running version.
    createParts(options);
    // The code creating the model can connect to it only after the constructor returns, so it must
    // read the initial state through the accessors rather than wait for a signal.
    forwardPartSignals();

    // 4. Permission snapshot.
    m_permissions->readPermissionSnapshot(m_previewMode);

    // 5. Preview mode stops here.
    if (m_previewMode) {
        m_account->presentPreviewSignedOutState();
        m_updates->loadSkippedUpdateIdentifier();
        appendLog(QStringLiteral("Frambolt preview initialized"));
        // Returning here leaves the capture callbacks, the Escape monitor, the loading of
        // preferences and the account observation unstarted.
        return;
    }
    initializeNormalMode();
}

// Defined here because the header only forward-declares RecordingOrchestrator, and unique_ptr
// needs the complete type to delete it. Resetting in the body also ends the orchestrator while the
// alert, timeline and editor session still exist; as members declared after it, they would
// otherwise be destroyed first.
AppModel::~AppModel()
{
    // The orchestrator's workers call the services; they end before the services go.
    m_recording.reset();
}

void AppModel::createParts(const AppModelOptions& options)
{
    // Captures this, so a part may call it only while the model lives. It replaces whatever alert
    // is active.
    const auto presentAlert = [this](FramboltAlert alert) { setActiveAlert(std::move(alert)); };
    m_log = std::make_unique<AppLog>();
    m_preferences = std::make_unique<AppPreferences>(*m_settings, *m_legacySettings, *m_secrets,
                                                     options.environment);
    m_permissions = std::make_unique<PermissionsFlow>(PermissionsFlow::Collaborators{
        *m_services.permissionsService, *m_settings, *m_preferences, *m_log, presentAlert});
    // Only the presence of the preview configuration issue is passed on, not its text.
    m_updates = std::make_unique<AppUpdates>(AppUpdates::Collaborators{*m_services.appUpdateService,
                                                                       *m_services.authService,
                                                                       *m_settings, *m_dialogs},
                                             FramboltAppVersion::from(options.infoDictionary),
                                             options.previewAuthConfigurationIssue.has_value());
    m_account = std::make_unique<AccountGate>(
        AccountGate::Collaborators{m_services, *m_settings, *m_log, *m_permissions, *m_preferences,
                                   *m_updates, presentAlert},
        CloudConfigurationSource{options.infoDictionary, options.environment,
                                 options.previewGoogleSignInAvailability});
    m_capture = std::make_unique<CaptureFlow>(
        CaptureFlow::Collaborators{m_services, *m_preferences, *m_log, *m_dialogs, presentAlert});
    // Takes the whole model instead of chosen collaborators, so it comes after all other parts:
    // the accessors dereference their pointers unchecked.
    m_recording = std::make_unique<RecordingOrchestrator>(*this);
    // Attached last, because the flow receives the model and recordingOrchestrator() is valid only
    // from this point.
    m_services.recordingFlow->attach(*this);
}

// Connects signal to signal, so listeners need to know only the model. All parts must exist before
// this runs.
void AppModel::forwardPartSignals()
{
    connect(m_log.get(), &AppLog::changed, this, &AppModel::logsChanged);
    connect(m_preferences.get(), &AppPreferences::capturePreferencesChanged, this,
            &AppModel::capturePreferencesChanged);
    connect(m_preferences.get(), &AppPreferences::aiPreferencesChanged, this,
            &AppModel::aiPreferencesChanged);
    connect(m_permissions.get(), &PermissionsFlow::permissionsChanged, this,
            &AppModel::permissionsChanged);
    connect(m_permissions.get(), &PermissionsFlow::quitRequested, this, &AppModel::quitRequested);
    connect(m_updates.get(), &AppUpdates::updatesChanged, this, &AppModel::updatesChanged);
    connect(m_account.get(), &AccountGate::authStateChanged, this, &AppModel::authStateChanged);
    connect(m_account.get(), &AccountGate::gateChanged, this, &AppModel::gateChanged);
    connect(m_account.get(), &AccountGate::usageChanged, this, &AppModel::usageChanged);
    connect(m_account.get(), &AccountGate::mainWindowRequested, this,
            &AppModel::mainWindowRequested);
    connect(m_account.get(), &AccountGate::recordingBarHideRequested, this,
            &AppModel::recordingBarHideRequested);
    connect(m_account.get(), &AccountGate::openExternalRequested, this,
            &AppModel::openExternalRequested);
    connect(m_account.get(), &AccountGate::openProjectPanelRequested, this,
            &AppModel::openProjectPanelRequested);
    connect(m_account.get(), &AccountGate::openLastProjectRequested, this,
            &AppModel::openLastProjectRequested);
    connect(m_capture.get(), &CaptureFlow::recordingStateChanged, this,
            &AppModel::recordingStateChanged);
}

// Account observation starts last, so that an authentication state reported straight away finds
// the preferences, the skipped update and the capture callbacks already set up. Loading the
// preferences also precedes synchronizing them.
void AppModel::initializeNormalMode()
{
    m_updates->loadSkippedUpdateIdentifier();
    m_capture->installScreenCaptureCallbacks();
    m_preferences->loadPersistedPreferences();
    m_preferences->synchronizeCaptionGenerationPreferencesAcrossDomains();
    m_capture->installEscapeKeyMonitor();
    m_capture->updateEscapeCancellationHandling();
    m_account->startObservingAuthState();
    appendLog(QStringLiteral("Frambolt initialized"));
}

void AppModel::setActiveAlert(std::optional<FramboltAlert> alert)
{
    // There is one slot and no queue: a new alert replaces the current one, and nullopt dismisses
    // it. The signal is sent even if nothing differs.
    m_activeAlert = std::move(alert);
    emit alertChanged();
}

void AppModel::setTimeline(TimelineProject timeline)
{
    m_timeline = std::move(timeline);
    emit timelineChanged();
}

void AppModel::setActiveEditorSession(EditorSession session)
{
    m_activeEditorSession = std::move(session);
    emit activeEditorSessionChanged();
}

void AppModel::showCodeWindow(const std::function<bool()>& showCodeForPreferredEditor)
{
    // The first test guards against an empty function, whose call would throw
    // std::bad_function_call. An empty function therefore leads to the alert, just like an answer
    // of false.
    if (showCodeForPreferredEditor && showCodeForPreferredEditor())
        return;
    setActiveAlert(FramboltAlert::make(
        QStringLiteral("No Project Open"),
        QStringLiteral("Open a Frambolt project before showing its source code.")));
}

void AppModel::handleSuccessfulAuthentication(CaptureOverlayPanelManager& overlay)
{
    // The overlay is captured by reference and must stay alive for as long as this callback can
    // run.
    m_account->handleSuccessfulAuthentication([this, &overlay] { overlay.show(*this); });
}

} // namespace frambolt

namespace frambolt {

void AppModel::appendEditorLog(const QString& message)
{
    appendLog(QStringLiteral("Editor: ") + message);
}

void AppModel::setCapturePresentation(std::shared_ptr<CapturePresentation> presentation)
{
    m_recording->setPresentation(std::move(presentation));
}

void AppModel::startCaptureSelectionFlow(CaptureMode mode, std::function<void()> done)
{
    // The callback is moved on, so running it is up to the orchestrator. This and the forwards
    // below need m_recording, which exists from the end of createParts until destruction.
    m_recording->startCaptureSelectionFlow(mode, std::move(done));
}

void AppModel::startRecording(std::optional<std::uint32_t> selectedDisplayID,
                              std::optional<std::uint32_t> preselectedWindowID,
                              std::optional<QRectF> selectedRegionOnScreen,
                              std::function<void()> done)
{
    // Empty optionals are passed on unchanged; no display, window or region is chosen here.
    m_recording->startRecording(selectedDisplayID, preselectedWindowID, selectedRegionOnScreen,
                                std::move(done));
}

void AppModel::stopRecording(std::function<void()> done)
{
    m_recording->stopRecording(std::move(done));
}

void AppModel::pauseRecording(std::function<void()> done)
{
    m_recording->pauseRecording(std::move(done));
}

void AppModel::resumeRecording(std::function<void()> done)
{
    m_recording->resumeRecording(std::move(done));
}

void AppModel::captureScreenshot(std::optional<std::uint32_t> selectedDisplayID,
                                 std::optional<std::uint32_t> preselectedWindowID,
                                 std::optional<QRectF> selectedRegionOnScreen,
                                 std::function<void()> done)
{
    m_recording->captureScreenshot(selectedDisplayID, preselectedWindowID, selectedRegionOnScreen,
                                   std::move(done));
}

} // namespace frambolt
