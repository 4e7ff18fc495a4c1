#pragma once

#include "app/app_model_dialogs.h"
#include "app/app_model_state.h"
#include "app/app_services.h"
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
#include <QProcessEnvironment>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

namespace frambolt {

class CaptureOverlayPanelManager;

// The options handed to the audio clean-up client.
struct CleanvoiceEditOptions {
    bool normalizeAudioLevels = true;
    bool applyStudioSound = true;
    bool removeBackgroundNoise = true;
    bool keepMusic = false;
    bool removeLongSilences = false;
    bool removeStutters = false;
    bool removeFillerSounds = false;
    bool operator==(const CleanvoiceEditOptions&) const = default;
};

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


// The one central model of the application: services, capture and AI preferences, account
// and usage facts, permissions, recording flags, alerts and the in-memory log. Every window
// observes it through its change signals.
//
// Thread contract: main thread only. Service callbacks re-enter the main thread and hold
// the model through a QPointer.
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
    static const QStringList& secretKeyNames();

    // --- state -------------------------------------------------------------------------
    const PermissionSnapshot& permissions() const { return m_permissions; }
    void setPermissions(const PermissionSnapshot& permissions);

    const FramboltAuthStatus& authStatus() const { return m_authStatus; }
    const std::optional<FramboltAuthenticatedUser>& authenticatedUser() const { return m_user; }
    const std::optional<FramboltUserProfile>& userProfile() const { return m_profile; }
    // The authentication service's handler: publishes one reported state (status, user and
    // profile together), then logs, releases the start-up waiters on the first settled state
    // (signed out, configuration error, signed in with a profile) and starts or stops the
    // usage and release observations as the state asks.
    void applyAuthState(const AuthStateUpdate& update);
    // A sign-in's user and profile, published as signed in. Neither closes the gate nor logs:
    // the sign-in operation logs and the service's own report follows.
    void applyAuthenticatedResult(const FramboltAuthenticatedUser& user,
                                  const std::optional<FramboltUserProfile>& profile);
    // After the service signed the user out: stops both observations, forgets the user,
    // profile and usage, publishes signed out and logs "Signed out of Frambolt".
    void applySignOut();
    void clearAuthenticationGateMessage();
    // Only the gate's flag; the remembered action and the message stay.
    void setAuthenticationGatePresented(bool presented);
    // The sign-in window reported success: without a session the gate shows again (keeping
    // the remembered action); otherwise the gate closes and the remembered action runs once,
    // or the recording bar shows when there was none.
    void handleSuccessfulAuthentication(CaptureOverlayPanelManager& overlay);
    // Starts (signed in with a user) or stops the live AI usage counter.
    void refreshAIUsageObservation();
    // Starts the release observation unless the cloud configuration has a problem.
    void refreshAppUpdateObservation();
    const std::vector<FramboltAppRelease>& recentAppReleases() const { return m_recentAppReleases; }
    // A delivered release list, newest first.
    void applyObservedAppReleases(std::vector<FramboltAppRelease> releases);

    bool isAuthenticationGatePresented() const { return m_isAuthenticationGatePresented; }
    const std::optional<QString>& authenticationGateMessage() const { return m_gateMessage; }
    bool isLogsWindowPresented() const { return m_isLogsWindowPresented; }
    void setLogsWindowPresented(bool presented);
    bool permissionRelaunchRecommended() const { return m_permissionRelaunchRecommended; }
    bool permissionsResetPendingRelaunch() const { return m_permissionsResetPendingRelaunch; }

    const std::optional<FramboltAIUsageSummary>& aiUsageSummary() const { return m_aiUsageSummary; }
    void setAIUsageSummary(std::optional<FramboltAIUsageSummary> summary);

    const std::optional<FramboltAlert>& activeAlert() const { return m_activeAlert; }
    void setActiveAlert(std::optional<FramboltAlert> alert);

    FramboltSettingsTab settingsSelectedTab() const { return m_settingsSelectedTab; }

    const FramboltAppVersion& currentAppVersion() const { return m_currentAppVersion; }
    const std::optional<FramboltAppRelease>& latestPublishedRelease() const { return m_latestRelease; }
    void setLatestPublishedRelease(std::optional<FramboltAppRelease> release);
    const std::optional<QString>& skippedUpdateIdentifier() const { return m_skippedUpdateIdentifier; }

    const CapturePreferences& capturePreferences() const { return m_capture; }
    const AIPreferences& aiPreferences() const { return m_ai; }
    const RecordingState& recordingState() const { return m_recording; }
    const QStringList& logs() const { return m_logs; }
    const TimelineProject& timeline() const { return m_timeline; }
    void setTimeline(TimelineProject timeline);
    // The session of the editor opened last; it stays until another one opens.
    const std::optional<EditorSession>& activeEditorSession() const
    {
        return m_activeEditorSession;
    }
    void setActiveEditorSession(EditorSession session);

    // Sets one stored capture preference and rewrites the stored preferences.
    template <typename T> void setCapturePreference(T CapturePreferences::*field, T value)
    {
        m_capture.*field = std::move(value);
        emit capturePreferencesChanged();
        persistPreferencesIfNeeded();
    }
    // Sets one recording flag; the Escape handling follows the flags.
    void setRecordingFlag(bool RecordingState::*flag, bool value);

    void setOpenAIAPIKey(const QString& key);
    void setCaptionDictionary(const QString& dictionary);
    void setCaptionGenerationModel(CaptionGenerationModel model);
    // Clamped to 1…20 before it is stored.
    void setCaptionWordsPerSegment(int words);
    void setCleanvoiceNormalizeAudioLevels(bool on);
    void setCleanvoiceApplyStudioSound(bool on);
    // Switching it off also switches keeping music off.
    void setCleanvoiceRemoveBackgroundNoise(bool on);
    // Switching it on also switches background-noise removal on.
    void setCleanvoiceKeepMusic(bool on);
    void setCleanvoiceRemoveLongSilences(bool on);
    void setCleanvoiceRemoveStutters(bool on);
    void setCleanvoiceRemoveFillerSounds(bool on);

    // --- derived session checks -----------------------------------------------------------
    // Screen recording and accessibility are both authorized.
    bool hasRequiredStartupPermissions() const;
    // Signed in with a user present.
    bool hasAuthenticatedSession() const;

    // --- log --------------------------------------------------------------------------------
    // Inserts "[HH:mm:ss] message" (local time) at the front of the log.
    void appendLog(const QString& message);

    // --- preferences --------------------------------------------------------------------
    void persistPreferencesIfNeeded();
    void loadPersistedPreferences();
    void synchronizeCaptionGenerationPreferencesAcrossDomains();
    std::optional<QString> legacySettingsString(const QString& key) const;
    std::optional<qint64> persistedInteger(const QString& key) const;
    std::optional<bool> persistedBool(const QString& key) const;
    bool isRestoringPreferences() const { return m_isRestoringPreferences; }

    // --- account, AI backend and configuration getters ------------------------------------
    QString accountEmailDisplay() const;
    QString accountPlanDisplay() const;
    QString accountAIUsageDisplay() const;
    QString accountAIResetPlanDisplay() const;
    // The next reset date of the current usage cycle, medium date style, local time.
    QString accountAINextResetDisplay() const;
    QString accountAITokenResetDescription() const;
    // The medium date form ("Dec 14, 2026" in English) shared by the account texts.
    static QString aiResetDateText(const QDateTime& date);
    bool hasAdminAccess() const;
    std::optional<FramboltAppRelease> availableUpdateRelease() const;
    std::optional<FramboltAppRelease> visibleOverlayUpdateRelease() const;
    std::optional<QUrl> resolvedFirebaseFunctionsBaseURL() const;
    bool canUseFramboltAIBackend() const;
    bool isAITokenLimitReached() const;
    QString resolvedCaptionGenerationInstructions() const;
    bool isGoogleSignInAvailable() const;
    std::optional<QString> resolvedGeminiAPIKey() const;
    std::optional<QString> resolvedOpenAIAPIKey() const;
    std::optional<QString> resolvedYouTubeAccessToken() const;
    std::optional<QString> resolvedXAccessToken() const;
    CleanvoiceEditOptions cleanvoiceOptions() const;

    // --- usage access gate ----------------------------------------------------------------
    // True when the caller may go ahead; false after showing the permission guide or the
    // sign-in gate (which remembers the intent).
    bool requestUsageAccess(const std::optional<PendingUsageIntent>& intent);
    const std::optional<PendingUsageIntent>& pendingUsageIntent() const { return m_pendingIntent; }
    // Shows the permission guide in the main window and forgets any remembered intent.
    void showPermissionSetupGuide();
    // Shows the sign-in gate; a given intent replaces the remembered one.
    void presentAuthenticationGate(const std::optional<PendingUsageIntent>& intent);
    // Closes the gate and drops the remembered action.
    void dismissAuthenticationGate();

    // --- permission flow ----------------------------------------------------------------
    // The first permission resolution of the process; later calls do nothing.
    void resolveStartupPermissionsIfNeeded();
    // Runs `continuation` once the first settled authentication state has been applied (at
    // once when it already was); waiters run in arrival order. No time limit.
    void waitForInitialAuthStateResolution(std::function<void()> continuation);
    void resolveInitialAuthStateIfNeeded();
    bool hasResolvedInitialAuthState() const { return m_hasResolvedInitialAuthState; }
    // Full refreshes: the guide's refresh command, the guide appearing, the application
    // becoming active while the guide shows.
    void requestPermissions();
    void refreshPermissionSnapshotRecoveringKnownGrants();
    void refreshPermissionSnapshot();
    // A permission card's grant command: probes again and, when still missing, shows what to
    // do on this desktop.
    void requestPermission(PermissionSettingsDestination destination);
    // The guide's reset command. This desktop keeps no per-application grants to reset, so it
    // answers with an info alert.
    void resetPrivacyPermissions();
    // Marks the relaunch and asks the application to quit.
    void relaunchForPermissions();
    void showLogsWindow();
    // Shows the code of the most relevant open editor through `showCodeForPreferredEditor`,
    // which answers false when no editor is open; then the alert "No Project Open".
    void showCodeWindow(const std::function<bool()>& showCodeForPreferredEditor);
    // Opens the user administration through `openWindow` for an administrator; anyone else
    // gets the alert "Admin Access Required".
    void showManageUsersWindow(const std::function<void()>& openWindow);

    // --- capture control --------------------------------------------------------------
    bool hasActiveEscapeCancellationAction() const;
    bool shouldCancelPendingCapturePreparation() const;
    quint64 pendingPreflightCancellationGeneration() const { return m_pendingPreflightCancellationGeneration; }
    // Switches screenshot/video during a selection and restarts the flow once the old one
    // ends (polling every 20 ms, at most 50 times). `finished` runs when the switch is done.
    void switchCaptureOutputDuringActiveFlow(CaptureOutputKind kind,
                                             std::function<void()> finished = {});
    void handleExternalScreenRecordingStopInitiated();
    void handleExternalScreenRecordingStop();
    void handleEscapeKeyPress();
    void installEscapeKeyMonitor();
    void updateEscapeCancellationHandling();

    // --- custom recording cursor image -----------------------------------------------------
    // Asks for an image in a modal open panel and, when one is chosen, imports it into the
    // media library and makes it the recording cursor. Failures show an alert and are logged;
    // the previous image and style remain. Cancelling changes nothing.
    void chooseRecordingCursorCustomImage();
    // What the open panel of chooseRecordingCursorCustomImage asks, from the current state.
    OpenPanelRequest recordingCursorCustomImagePanelRequest() const;
    // The chosen file's import and its application to the preferences (the panel's answer).
    void applyChosenRecordingCursorCustomImage(const QUrl& url);
    // Forgets the image; a custom cursor style falls back to the default. The copied file
    // stays in the media library.
    void clearRecordingCursorCustomImage();
    std::expected<QUrl, CustomCursorAssetImportError>
    importCursorAssetIntoSharedLibrary(const QUrl& url) const;
    std::optional<std::int64_t> cursorAssetFileSizeInBytes(const QUrl& url) const;
    std::optional<QMimeType> cursorAssetContentType(const QUrl& url) const;

    // --- capture sources (camera, microphone, system audio) ------------------------------
    // With a device: remembers it, switches the input on and logs "... enabled: <name>".
    // Without: switches the input off, forgets the device and logs "... disabled". Every
    // change is stored at once. Nothing is started or stopped here.
    void selectCameraSource(const std::optional<MediaSourceOption>& option);
    void selectMicrophoneSource(const std::optional<MediaSourceOption>& option);
    void selectSystemAudioSource(const std::optional<MediaSourceOption>& option);
    // An input that is on is switched off without asking. One that is off offers its devices
    // in the source picker and is switched on with the chosen one; cancelling changes
    // nothing. Without a camera or microphone an info alert says so; without an audio output
    // the picker offers "Default System Output".
    void toggleCameraSource();
    void toggleMicrophoneSource();
    void toggleSystemAudioSource();

    // --- small dialogs ------------------------------------------------------------------
    // A modal device picker; none without options or when cancelled. The row of `selectedID`
    // starts selected (row 0 when it matches nothing).
    std::optional<MediaSourceOption> presentSourcePicker(const QString& title,
                                                         const QString& message,
                                                         const std::vector<MediaSourceOption>& options,
                                                         const std::optional<QString>& selectedID);
    // Asks before an update replaces the application; true only for "Install Update".
    bool confirmInstallUpdate(const FramboltAppRelease& release);
    // Shows the media library's folder, else the captures folder, else nothing.
    void openCapturesFolder();

    // --- saving a capture ---------------------------------------------------------------
    // Moves the capture and its companion files to the Desktop (see DesktopCapturePersistence-
    // Result); without a Desktop folder everything stays where it was recorded.
    DesktopCapturePersistenceResult
    persistCaptureArtifactsToDesktop(const QUrl& primaryURL, const std::vector<QUrl>& auxiliaryArtifactURLs,
                                     const std::optional<QUrl>& mouseTraceSidecarURL,
                                     const std::vector<RecordingOptimizationTarget>& optimizationTargets);
    // Hands each distinct recorded file to the video optimiser when the preference is on.
    void scheduleBackgroundRecordingOptimizations(
        const std::vector<RecordingOptimizationTarget>& targets);
    // The capture preview card's save-to-Desktop action. It holds the model weakly and does
    // nothing once the model is gone; otherwise it saves the capture, points latestCaptureURL
    // at the saved file and schedules the optimisation targets of the result.
    std::function<void()>
    saveCaptureToDesktopAction(QUrl primaryURL, std::vector<QUrl> auxiliaryArtifactURLs,
                               std::optional<QUrl> mouseTraceSidecarURL,
                               std::vector<RecordingOptimizationTarget> optimizationTargets);
    void setLatestCaptureURL(std::optional<QUrl> url);
    // Brings a mouse-trace sidecar into the media library's JSON folder under the name of
    // `video`'s sidecar; with `removeOriginalAfterImport` the sidecar outside the library is
    // removed once its copy exists. Failures are logged; nothing is thrown or shown.
    void importMouseTraceSidecar(const QUrl& sidecar, const QUrl& video,
                                 bool removeOriginalAfterImport);

    // --- services and stores ------------------------------------------------------------
    const AppServices& services() const { return m_services; }
    SettingsStore& settingsStore() const { return *m_settings; }
    std::shared_ptr<SettingsStore> sharedSettingsStore() const { return m_settings; }
    SettingsStore& legacySettingsStore() const { return *m_legacySettings; }
    SecretStore& secretStore() const { return *m_secrets; }
    AppModelDialogs& dialogs() const { return *m_dialogs; }
    bool isPreview() const { return m_previewMode; }
    bool hasStartedObservingAuthState() const { return m_hasStartedObservingAuthState; }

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
    void initializeNormalMode();
    void readPermissionSnapshot();
    void installScreenCaptureCallbacks();
    void startObservingAuthState();
    void aiPreferenceChanged();
    void writeSecretIfChanged(const QString& name, const QString& value);
    std::optional<QString> migrateClearSecret(const QString& name);
    std::optional<QString> resolvedCredential(const QString& preference, const char* variable) const;
    FramboltAIUsageSummary effectiveUsageSummary() const;
    void fullPermissionRefresh(const QString& deferral, const QString& prefix,
                               const QString& context, bool rememberGrant);
    void applyPendingPermissionResetUIState();
    void clearPublishedUsage();
    void stopReleaseObservation();

    bool m_previewMode = false;
    std::optional<QString> m_previewAuthConfigurationIssueOverride;
    std::optional<bool> m_previewGoogleSignInAvailabilityOverride;
    QVariantMap m_infoDictionary;
    QProcessEnvironment m_environment;
    std::shared_ptr<AppModelDialogs> m_dialogs;

    std::shared_ptr<SettingsStore> m_settings;
    std::shared_ptr<SettingsStore> m_legacySettings;
    std::shared_ptr<SecretStore> m_secrets;
    // What the secret store holds for each key, so unchanged secrets are not rewritten.
    std::map<QString, QString> m_storedSecrets;
    AppServices m_services;

    PermissionSnapshot m_permissions;
    FramboltAuthStatus m_authStatus = FramboltAuthStatus::loading();
    std::optional<FramboltAuthenticatedUser> m_user;
    std::optional<FramboltUserProfile> m_profile;
    bool m_isAuthenticationGatePresented = false;
    std::optional<QString> m_gateMessage;
    bool m_permissionRelaunchRecommended = false;
    bool m_permissionsResetPendingRelaunch = false;
    std::optional<FramboltAIUsageSummary> m_aiUsageSummary;
    bool m_isLogsWindowPresented = false;
    FramboltSettingsTab m_settingsSelectedTab = FramboltSettingsTab::general;
    std::optional<FramboltAlert> m_activeAlert;
    FramboltAppVersion m_currentAppVersion;
    std::optional<FramboltAppRelease> m_latestRelease;
    std::vector<FramboltAppRelease> m_recentAppReleases;
    std::optional<QString> m_skippedUpdateIdentifier;
    CapturePreferences m_capture;
    AIPreferences m_ai;
    RecordingState m_recording;
    QStringList m_logs;
    TimelineProject m_timeline = TimelineProject::empty(QStringLiteral("Frambolt Session"));
    std::optional<EditorSession> m_activeEditorSession;

    bool m_isRestoringPreferences = false;
    bool m_hasStartedObservingAuthState = false;
    bool m_hasResolvedStartupPermissions = false;
    bool m_hasResolvedInitialAuthState = false;
    std::vector<std::function<void()>> m_authResolutionContinuations;
    quint64 m_pendingPreflightCancellationGeneration = 0;
    QObject* m_escapeKeyMonitor = nullptr;
    std::optional<PendingUsageIntent> m_pendingIntent;
};

} // namespace frambolt
