#include "app/app_model.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

namespace frambolt {

namespace {
const QString kScreenWasAuthorizedKey = QStringLiteral("frambolt.permissions.screen.wasAuthorized");
const QString kSkippedReleaseKey = QStringLiteral("frambolt.updates.skippedReleaseID");
} // namespace

QString rawValue(CaptionGenerationModel model)
{
    return model == CaptionGenerationModel::geminiFlash ? QStringLiteral("gemini-3-flash-preview")
                                                        : QStringLiteral("whisper-1");
}

const QStringList& AppModel::secretKeyNames()
{
    static const QStringList names = {
        QStringLiteral("geminiAPIKey"),       QStringLiteral("openAIAPIKey"),
        QStringLiteral("cleanvoiceAPIKey"),   QStringLiteral("youtubeAccessToken"),
        QStringLiteral("xAccessToken")};
    return names;
}

AppModel::AppModel(QObject* parent)
    : AppModel(Options{}, parent)
{
}

AppModel::AppModel(Options options, QObject* parent)
    : QObject(parent)
    , m_previewMode(options.previewMode)
    , m_previewAuthConfigurationIssueOverride(std::move(options.previewAuthConfigurationIssue))
    , m_previewGoogleSignInAvailabilityOverride(options.previewGoogleSignInAvailability)
    , m_infoDictionary(std::move(options.infoDictionary))
    , m_environment(std::move(options.environment))
    , m_dialogs(options.dialogs ? std::move(options.dialogs) : AppModelDialogs::widgets())
{
    // 1. Initial values (member initialisers) and the running version.
    m_currentAppVersion = FramboltAppVersion::from(m_infoDictionary);

    // 2. The services, in their order.
    m_services = options.services.create();

    // 3. Stores. A preview instance never touches the user's settings or secrets.
    Storage& storage = options.storage;
    if (m_previewMode) {
        m_settings = storage.settings ? storage.settings : SettingsStore::isolated();
        m_legacySettings = storage.legacySettings ? storage.legacySettings : SettingsStore::isolated();
        m_secrets = storage.secrets ? storage.secrets : std::make_shared<MemorySecretStore>();
    } else {
        m_settings = storage.settings ? storage.settings : SettingsStore::openStandard();
        m_legacySettings = storage.legacySettings ? storage.legacySettings : SettingsStore::openLegacy();
        m_secrets = storage.secrets ? storage.secrets : std::make_shared<SessionSecretStore>();
    }

    // 5, 6. Permission snapshot.
    readPermissionSnapshot();

    // 7. Preview mode stops here.
    if (m_previewMode) {
        m_authStatus = FramboltAuthStatus::signedOut();
        m_isAuthenticationGatePresented = true;
        const QVariant skipped = m_settings->value(kSkippedReleaseKey);
        if (settings_reading::isText(skipped))
            m_skippedUpdateIdentifier = skipped.toString();
        appendLog(QStringLiteral("Frambolt preview initialized"));
        return;
    }
    initializeNormalMode();
}

AppModel::~AppModel() = default;

void AppModel::readPermissionSnapshot()
{
    if (m_previewMode) {
        m_permissions = PermissionSnapshot::allAuthorized();
    } else {
        PermissionsProbe& probe = *m_services.permissionsService;
        m_permissions.screen = probe.screenCapturePreflight() ? PermissionState::authorized
                                                              : PermissionState::denied;
        m_permissions.accessibility = probe.accessibilityTrusted() ? PermissionState::authorized
                                                                   : PermissionState::denied;
        m_permissions.camera = probe.avPermissionState(CaptureMediaType::video);
        m_permissions.microphone = probe.avPermissionState(CaptureMediaType::audio);
    }
    if (m_permissions.screen == PermissionState::authorized)
        m_settings->setValue(kScreenWasAuthorizedKey, true);
}

void AppModel::initializeNormalMode()
{
    const QVariant skipped = m_settings->value(kSkippedReleaseKey);
    if (settings_reading::isText(skipped))
        m_skippedUpdateIdentifier = skipped.toString();
    installScreenCaptureCallbacks();
    loadPersistedPreferences();
    synchronizeCaptionGenerationPreferencesAcrossDomains();
    installEscapeKeyMonitor();
    updateEscapeCancellationHandling();
    startObservingAuthState();
    appendLog(QStringLiteral("Frambolt initialized"));
}

void AppModel::installScreenCaptureCallbacks()
{
    ScreenCaptureHooks& capture = *m_services.screenCaptureService;
    QPointer<AppModel> self(this);
    // Each callback may come from service code; it re-enters the main thread and does
    // nothing once the model is gone.
    capture.onInteractiveCaptureOutputSwitchRequested = [self](CaptureOutputKind kind) {
        QMetaObject::invokeMethod(self, [self, kind] {
            if (self)
                self->switchCaptureOutputDuringActiveFlow(kind);
        }, Qt::QueuedConnection);
    };
    capture.onRecordingStopInitiatedExternally = [self] {
        QMetaObject::invokeMethod(self, [self] {
            if (self)
                self->handleExternalScreenRecordingStopInitiated();
        }, Qt::QueuedConnection);
    };
    capture.onRecordingStoppedExternally = [self] {
        QMetaObject::invokeMethod(self, [self] {
            if (self)
                self->handleExternalScreenRecordingStop();
        }, Qt::QueuedConnection);
    };
}

void AppModel::startObservingAuthState()
{
    if (m_hasStartedObservingAuthState)
        return;
    m_hasStartedObservingAuthState = true;
    QPointer<AppModel> self(this);
    m_services.authService->startObservingAuthState([self](const AuthStateUpdate& update) {
        if (self)
            self->applyAuthState(update);
    });
}

void AppModel::appendLog(const QString& message)
{
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"));
    m_logs.prepend(QStringLiteral("[%1] %2").arg(time, message));
    emit logsChanged();
}

bool AppModel::hasRequiredStartupPermissions() const
{
    return m_permissions.screen == PermissionState::authorized &&
           m_permissions.accessibility == PermissionState::authorized;
}

bool AppModel::hasAuthenticatedSession() const
{
    return m_authStatus.kind == FramboltAuthStatus::Kind::signedIn && m_user.has_value();
}

void AppModel::setPermissions(const PermissionSnapshot& permissions)
{
    m_permissions = permissions;
    emit permissionsChanged();
}

void AppModel::setTimeline(TimelineProject timeline)
{
    m_timeline = std::move(timeline);
    emit timelineChanged();
}

void AppModel::setLogsWindowPresented(bool presented)
{
    m_isLogsWindowPresented = presented;
    emit gateChanged();
}

void AppModel::setAIUsageSummary(std::optional<FramboltAIUsageSummary> summary)
{
    m_aiUsageSummary = std::move(summary);
    emit usageChanged();
}

void AppModel::setActiveAlert(std::optional<FramboltAlert> alert)
{
    m_activeAlert = std::move(alert);
    emit alertChanged();
}

void AppModel::setLatestPublishedRelease(std::optional<FramboltAppRelease> release)
{
    m_latestRelease = std::move(release);
    emit updatesChanged();
}

void AppModel::setRecordingFlag(bool RecordingState::*flag, bool value)
{
    m_recording.*flag = value;
    emit recordingStateChanged();
    if (flag != &RecordingState::isRecordingPaused &&
        flag != &RecordingState::isChangingRecordingPauseState)
        updateEscapeCancellationHandling();
}

bool AppModel::requestUsageAccess(const std::optional<PendingUsageIntent>& intent)
{
    if (!hasRequiredStartupPermissions()) {
        showPermissionSetupGuide();
        return false;
    }
    if (hasAuthenticatedSession())
        return true;
    presentAuthenticationGate(intent);
    return false;
}

void AppModel::showPermissionSetupGuide()
{
    emit recordingBarHideRequested();
    m_isAuthenticationGatePresented = false;
    m_isLogsWindowPresented = false;
    m_pendingIntent.reset();
    m_settings->setValue(QStringLiteral("frambolt.permissions.setup.dismissed"), false);
    m_settings->setValue(QStringLiteral("frambolt.permissions.setup.forceShow"), true);
    appendLog(QStringLiteral("Showing permissions setup guide"));
    emit gateChanged();
    emit mainWindowRequested();
}

void AppModel::showLogsWindow()
{
    m_isAuthenticationGatePresented = false;
    m_gateMessage.reset();
    m_isLogsWindowPresented = true;
    emit recordingBarHideRequested();
    emit gateChanged();
    emit mainWindowRequested();
}

} // namespace frambolt
