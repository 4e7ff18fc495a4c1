#pragma once

#include "app/app_model_dialogs.h"
#include "app/app_model_state.h"
#include "app/app_services.h"
#include "app/model/account_gate.h"
#include "app/model/app_log.h"
#include "app/model/app_preferences.h"
#include "app/model/app_updates.h"
#include "app/model/capture_flow.h"
#include "app/model/permissions_flow.h"
#include "app/settings_store.h"
#include "capture/recording_artifacts.h"
#include "cloud/account_model.h"
#include "cloud/ai_usage_summary.h"
#include "cloud/app_version.h"
#include "platform/permission_types.h"
#include "platform/linux_permissions.h"
#include "platform/secret_store.h"
#include "project/custom_cursor_asset.h"
#include "project/editor_session.h"
#include "project/timeline_model.h"

#include <QObject>
#include <QRectF>
#include <QProcessEnvironment>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

namespace frambolt {

class CaptureOverlayPanelManager;
class CapturePresentation;
class RecordingOrchestrator;

// Where the model keeps its settings and secrets. Empty members take the defaults: for a
// normal instance the user's settings files and the session secret store; for a preview
// instance an isolated in-memory store and a private memory secret store.
struct AppModelStorage {
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<SettingsStore> legacySettings;
    std::shared_ptr<SecretStore> secrets;
};

struct AppModelOptions {
    bool previewMode = false;
    std::optional<QString> previewAuthConfigurationIssue;
    std::optional<bool> previewGoogleSignInAvailability;
    AppModelStorage storage;
    AppServiceFactories services;
    // The information dictionary (version, cloud keys); empty when the build has none.
    QVariantMap infoDictionary;
    // The process environment the credential fallbacks read.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The model's modal dialogs; none: the Qt widget dialogs.
    std::shared_ptr<AppModelDialogs> dialogs;
};

// The one central model of the application. It owns one part per concern, each in its own
// files under app/model/ and owning its state:
//   AppLog          the in-memory log
//   AppPreferences  capture and AI preferences and their storage
//   PermissionsFlow the privacy permissions and their refreshes
//   AppUpdates      the running version and the releases on offer
//   AccountGate     the account, its AI usage and the sign-in gate
//   CaptureFlow     recording flags, Escape, capture sources, cursor image, finished captures
// The model keeps the services, the stores, the alert, the timeline and the editor session,
// and forwards each part's signals as its own. The functions below the parts' accessors are
// thin forwards kept for existing callers; new code may use the parts directly. Each part's
// header documents its functions.
//
// Thread contract: main thread only. Service callbacks re-enter the main thread and hold the
// part they call through a QPointer.
class AppModel : public QObject {
    Q_OBJECT
public:
    using Storage = AppModelStorage;
    using Options = AppModelOptions;

    explicit AppModel(QObject* parent = nullptr);
    explicit AppModel(Options options, QObject* parent = nullptr);
    ~AppModel() override;

    // The legacy settings domain's name.
    static inline const QString legacySettingsDomainName = QStringLiteral("Frambolt");
    // The secret-store item names of the five provider keys and tokens.
    static const QStringList& secretKeyNames() { return AppPreferences::secretKeyNames(); }

    // --- the parts ------------------------------------------------------------------------
    AppLog& appLog() const { return *m_log; }
    AppPreferences& preferences() const { return *m_preferences; }
    PermissionsFlow& permissionsFlow() const { return *m_permissions; }
    AppUpdates& appUpdates() const { return *m_updates; }
    AccountGate& accountGate() const { return *m_account; }
    CaptureFlow& captureFlow() const { return *m_capture; }
    RecordingOrchestrator& recordingOrchestrator() const { return *m_recording; }

    // --- state the model keeps itself ---------------------------------------------------
    const std::optional<FramboltAlert>& activeAlert() const { return m_activeAlert; }
    void setActiveAlert(std::optional<FramboltAlert> alert);
    FramboltSettingsTab settingsSelectedTab() const { return m_settingsSelectedTab; }
    const TimelineProject& timeline() const { return m_timeline; }
    void setTimeline(TimelineProject timeline);
    // The session of the editor opened last; it stays until another one opens.
    const std::optional<EditorSession>& activeEditorSession() const
    {
        return m_activeEditorSession;
    }
    void setActiveEditorSession(EditorSession session);
    // Shows the code of the most relevant open editor through `showCodeForPreferredEditor`,
    // which answers false when no editor is open; then the alert "No Project Open".
    void showCodeWindow(const std::function<bool()>& showCodeForPreferredEditor);

    // --- services and stores ------------------------------------------------------------
    const AppServices& services() const { return m_services; }
    SettingsStore& settingsStore() const { return *m_settings; }
    std::shared_ptr<SettingsStore> sharedSettingsStore() const { return m_settings; }
    SettingsStore& legacySettingsStore() const { return *m_legacySettings; }
    SecretStore& secretStore() const { return *m_secrets; }
    AppModelDialogs& dialogs() const { return *m_dialogs; }
    bool isPreview() const { return m_previewMode; }

    // --- log (AppLog) -------------------------------------------------------------------
    const QStringList& logs() const;
    // Inserts "[HH:mm:ss] message" (local time) at the front of the log.
    void appendLog(const QString& message);
    // An editor's message: "Editor: " + message.
    void appendEditorLog(const QString& message);

    // --- preferences (AppPreferences) ---------------------------------------------------
    const CapturePreferences& capturePreferences() const;
    const AIPreferences& aiPreferences() const;
    template <typename T>
    void setCapturePreference(T CapturePreferences::*field, T value)
    {
        m_preferences->setCapturePreference(field, std::move(value));
    }
    void setOpenAIAPIKey(const QString& key);
    void setCaptionDictionary(const QString& dictionary);
    void setCaptionGenerationModel(CaptionGenerationModel model);
    void setCaptionWordsPerSegment(int words);
    void setCleanvoiceNormalizeAudioLevels(bool on);
    void setCleanvoiceApplyStudioSound(bool on);
    void setCleanvoiceRemoveBackgroundNoise(bool on);
    void setCleanvoiceKeepMusic(bool on);
    void setCleanvoiceRemoveLongSilences(bool on);
    void setCleanvoiceRemoveStutters(bool on);
    void setCleanvoiceRemoveFillerSounds(bool on);
    void persistPreferencesIfNeeded();
    void loadPersistedPreferences();
    void synchronizeCaptionGenerationPreferencesAcrossDomains();
    std::optional<QString> legacySettingsString(const QString& key) const;
    std::optional<qint64> persistedInteger(const QString& key) const;
    std::optional<bool> persistedBool(const QString& key) const;
    bool isRestoringPreferences() const;
    QString resolvedCaptionGenerationInstructions() const;
    std::optional<QString> resolvedGeminiAPIKey() const;
    std::optional<QString> resolvedOpenAIAPIKey() const;
    std::optional<QString> resolvedYouTubeAccessToken() const;
    std::optional<QString> resolvedXAccessToken() const;
    CleanvoiceEditOptions cleanvoiceOptions() const;

    // --- permissions (PermissionsFlow) --------------------------------------------------
    const PermissionSnapshot& permissions() const;
    void setPermissions(const PermissionSnapshot& permissions);
    bool hasRequiredStartupPermissions() const;
    bool permissionRelaunchRecommended() const;
    bool permissionsResetPendingRelaunch() const;
    void resolveStartupPermissionsIfNeeded();
    void requestPermissions();
    void refreshPermissionSnapshotRecoveringKnownGrants();
    void refreshPermissionSnapshot();
    void requestPermission(PermissionSettingsDestination destination);
    void resetPrivacyPermissions();
    void relaunchForPermissions();

    // --- updates (AppUpdates) -------------------------------------------------------------
    const FramboltAppVersion& currentAppVersion() const;
    const std::optional<FramboltAppRelease>& latestPublishedRelease() const;
    void setLatestPublishedRelease(std::optional<FramboltAppRelease> release);
    const std::vector<FramboltAppRelease>& recentAppReleases() const;
    void applyObservedAppReleases(std::vector<FramboltAppRelease> releases);
    const std::optional<QString>& skippedUpdateIdentifier() const;
    // Starts the release observation unless the cloud configuration has a problem.
    void refreshAppUpdateObservation();
    std::optional<FramboltAppRelease> availableUpdateRelease() const;
    std::optional<FramboltAppRelease> visibleOverlayUpdateRelease() const;
    // Skips the offered release and logs "Skipped update banner for v<version> (<build>)".
    void skipVisibleUpdateRelease();
    bool confirmInstallUpdate(const FramboltAppRelease& release);

    // --- account and sign-in gate (AccountGate) ----------------------------------------
    const FramboltAuthStatus& authStatus() const;
    const std::optional<FramboltAuthenticatedUser>& authenticatedUser() const;
    const std::optional<FramboltUserProfile>& userProfile() const;
    bool hasAuthenticatedSession() const;
    bool hasStartedObservingAuthState() const;
    void applyAuthState(const AuthStateUpdate& update);
    void applyAuthenticatedResult(const FramboltAuthenticatedUser& user,
                                  const std::optional<FramboltUserProfile>& profile);
    void applySignOut();
    void waitForInitialAuthStateResolution(std::function<void()> continuation);
    void resolveInitialAuthStateIfNeeded();
    bool hasResolvedInitialAuthState() const;
    const std::optional<FramboltAIUsageSummary>& aiUsageSummary() const;
    void setAIUsageSummary(std::optional<FramboltAIUsageSummary> summary);
    void refreshAIUsageObservation();
    bool isAITokenLimitReached() const;
    bool hasAdminAccess() const;
    std::optional<QUrl> resolvedFirebaseFunctionsBaseURL() const;
    bool canUseFramboltAIBackend() const;
    bool isGoogleSignInAvailable() const;
    bool isAuthenticationGatePresented() const;
    const std::optional<QString>& authenticationGateMessage() const;
    void clearAuthenticationGateMessage();
    void setAuthenticationGatePresented(bool presented);
    bool isLogsWindowPresented() const;
    void setLogsWindowPresented(bool presented);
    bool requestUsageAccess(const std::optional<PendingUsageIntent>& intent);
    const std::optional<PendingUsageIntent>& pendingUsageIntent() const;
    void showPermissionSetupGuide();
    void presentAuthenticationGate(const std::optional<PendingUsageIntent>& intent);
    void dismissAuthenticationGate();
    void showLogsWindow();
    // The remembered action runs once, or the overlay shows the recording bar.
    void handleSuccessfulAuthentication(CaptureOverlayPanelManager& overlay);
    void showManageUsersWindow(const std::function<void()>& openWindow);

    // --- account texts (account_texts.h) --------------------------------------------------
    QString accountEmailDisplay() const;
    QString accountPlanDisplay() const;
    QString accountAIUsageDisplay() const;
    QString accountAIResetPlanDisplay() const;
    QString accountAINextResetDisplay() const;
    QString accountAITokenResetDescription() const;
    // The medium date form ("Dec 14, 2026" in English) shared by the account texts.
    static QString aiResetDateText(const QDateTime& date);

    // --- capture flow (CaptureFlow) -------------------------------------------------------
    const RecordingState& recordingState() const;
    void setRecordingFlag(bool RecordingState::*flag, bool value);
    void setLatestCaptureURL(std::optional<QUrl> url);
    bool hasActiveEscapeCancellationAction() const;
    bool shouldCancelPendingCapturePreparation() const;
    quint64 pendingPreflightCancellationGeneration() const;
    void switchCaptureOutputDuringActiveFlow(CaptureOutputKind kind,
                                             std::function<void()> finished = {});
    void handleExternalScreenRecordingStopInitiated();
    void handleExternalScreenRecordingStop();
    void handleEscapeKeyPress();
    void installEscapeKeyMonitor();
    void updateEscapeCancellationHandling();
    std::optional<MediaSourceOption>
    presentSourcePicker(const QString& title, const QString& message,
                        const std::vector<MediaSourceOption>& options,
                        const std::optional<QString>& selectedID);
    void selectCameraSource(const std::optional<MediaSourceOption>& option);
    void selectMicrophoneSource(const std::optional<MediaSourceOption>& option);
    void selectSystemAudioSource(const std::optional<MediaSourceOption>& option);
    void toggleCameraSource();
    void toggleMicrophoneSource();
    void toggleSystemAudioSource();
    void chooseRecordingCursorCustomImage();
    OpenPanelRequest recordingCursorCustomImagePanelRequest() const;
    void applyChosenRecordingCursorCustomImage(const QUrl& url);
    void clearRecordingCursorCustomImage();
    std::expected<QUrl, CustomCursorAssetImportError>
    importCursorAssetIntoSharedLibrary(const QUrl& url) const;
    std::optional<std::int64_t> cursorAssetFileSizeInBytes(const QUrl& url) const;
    std::optional<QMimeType> cursorAssetContentType(const QUrl& url) const;
    DesktopCapturePersistenceResult persistCaptureArtifactsToDesktop(
        const QUrl& primaryURL, const std::vector<QUrl>& auxiliaryArtifactURLs,
        const std::optional<QUrl>& mouseTraceSidecarURL,
        const std::vector<RecordingOptimizationTarget>& optimizationTargets);
    void scheduleBackgroundRecordingOptimizations(
        const std::vector<RecordingOptimizationTarget>& targets);
    std::function<void()>
    saveCaptureToDesktopAction(QUrl primaryURL, std::vector<QUrl> auxiliaryArtifactURLs,
                               std::optional<QUrl> mouseTraceSidecarURL,
                               std::vector<RecordingOptimizationTarget> optimizationTargets);
    void importMouseTraceSidecar(const QUrl& sidecar, const QUrl& video,
                                 bool removeOriginalAfterImport);
    void openCapturesFolder();

    // --- recording orchestration (RecordingOrchestrator) --------------------------------
    // Each `done` runs once the step has ended (also when it returned at once).
    void setCapturePresentation(std::shared_ptr<CapturePresentation> presentation);
    void startCaptureSelectionFlow(CaptureMode mode, std::function<void()> done = {});
    void startRecording(std::optional<std::uint32_t> selectedDisplayID,
                        std::optional<std::uint32_t> preselectedWindowID,
                        std::optional<QRectF> selectedRegionOnScreen,
                        std::function<void()> done = {});
    void stopRecording(std::function<void()> done = {});
    void pauseRecording(std::function<void()> done = {});
    void resumeRecording(std::function<void()> done = {});
    void captureScreenshot(std::optional<std::uint32_t> selectedDisplayID,
                           std::optional<std::uint32_t> preselectedWindowID,
                           std::optional<QRectF> selectedRegionOnScreen,
                           std::function<void()> done = {});

signals:
    void permissionsChanged();
    void authStateChanged();
    void gateChanged();
    void alertChanged();
    void capturePreferencesChanged();
    void aiPreferencesChanged();
    void recordingStateChanged();
    void logsChanged();
    void timelineChanged();
    void activeEditorSessionChanged();
    void usageChanged();
    void updatesChanged();
    // The main window should come forward (sign-in gate, logs, guide).
    void mainWindowRequested();
    // The floating recording bar should hide.
    void recordingBarHideRequested();
    // The application should quit (a relaunch for permissions follows when requested).
    void quitRequested();
    // Actions resumed after a sign-in that the application carries out.
    void openExternalRequested(const QList<QUrl>& urls);
    void openProjectPanelRequested();
    void openLastProjectRequested();

private:
    void createParts(const AppModelOptions& options);
    void forwardPartSignals();
    void initializeNormalMode();

    bool m_previewMode = false;
    std::shared_ptr<AppModelDialogs> m_dialogs;
    std::shared_ptr<SettingsStore> m_settings;
    std::shared_ptr<SettingsStore> m_legacySettings;
    std::shared_ptr<SecretStore> m_secrets;
    AppServices m_services;

    // The parts, in the order they are made; each later one may use the earlier ones.
    std::unique_ptr<AppLog> m_log;
    std::unique_ptr<AppPreferences> m_preferences;
    std::unique_ptr<PermissionsFlow> m_permissions;
    std::unique_ptr<AppUpdates> m_updates;
    std::unique_ptr<AccountGate> m_account;
    std::unique_ptr<CaptureFlow> m_capture;
    std::unique_ptr<RecordingOrchestrator> m_recording;

    std::optional<FramboltAlert> m_activeAlert;
    FramboltSettingsTab m_settingsSelectedTab = FramboltSettingsTab::general;
    TimelineProject m_timeline = TimelineProject::empty(QStringLiteral("Frambolt Session"));
    std::optional<EditorSession> m_activeEditorSession;
};

} // namespace frambolt
