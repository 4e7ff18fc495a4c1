#pragma once

#include "app/model/app_model_options.h"
#include "app/model/state/app_model_state.h"
#include "app/model/app_parts.h"
#include "app/model/app_services.h"
#include "app/model/account/account_session.h"
#include "app/model/active_project.h"
#include "app/model/account/ai_usage_recording.h"
#include "app/model/app_alert.h"
#include "app/model/log/app_log.h"
#include "app/model/state/app_preferences.h"
#include "app/model/updates/app_updates.h"
#include "app/model/capture/capture_sources.h"
#include "app/model/editor_window_notices.h"
#include "app/model/settings_file_notices.h"
#include "app/model/settings_tab_selection.h"
#include "platform/settings_store.h"
#include "capture/recording/recording_artifacts.h"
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

// The one central model of the application. It owns one part per concern, each in its own
// files under app/model/ and owning its state, its commands and its change signals:
//   AppLog                the in-memory log
//   AppPreferences        capture and AI preferences and their storage
//   AppUpdates            the running version and the releases on offer
//   AccountSession        the account, its AI usage and the cloud configuration
//   AIUsageRecording      the AI usage summary on request and the recording of AI tokens
//   CaptureSources        the camera, microphone and system-audio inputs
//   EditorWindowNotices   what the application asks of its open editor windows
//   AppAlert              the alert the user is asked to see
//   SettingsTabSelection  the settings window's tab
//   ActiveProject         the timeline and the session of the editor opened last
// Callers take the part they need (`model.preferences().capturePreferences()`) and connect
// to that part's signals. The model itself keeps only the services and the stores. The
// flows that drive these parts (permissions, the account gate, capture, recording) live above
// it, in AppFlows (app/flows/app_flows.h).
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

    // --- the parts ------------------------------------------------------------------------
    AppLog& appLog() const;
    AppPreferences& preferences() const;
    AppUpdates& appUpdates() const;
    AccountSession& accountSession() const;
    AIUsageRecording& aiUsageRecording() const;
    CaptureSources& captureSources() const;
    EditorWindowNotices& editorWindowNotices() const;
    AppAlert& appAlert() const;
    SettingsTabSelection& settingsTab() const;
    ActiveProject& activeProject() const;

    // --- short forms of the last three parts' state --------------------------------------
    const std::optional<FramboltAlert>& activeAlert() const;
    void setActiveAlert(std::optional<FramboltAlert> alert);
    FramboltSettingsTab settingsSelectedTab() const;
    void setSettingsSelectedTab(FramboltSettingsTab tab);
    const TimelineProject& timeline() const;
    void setTimeline(TimelineProject timeline);
    const std::optional<EditorSession>& activeEditorSession() const;
    void setActiveEditorSession(EditorSession session);
    // Shows the code of the most relevant open editor through `showCodeForPreferredEditor`,
    // which answers false when no editor is open; then the alert "No Project Open".
    void showCodeWindow(const std::function<bool()>& showCodeForPreferredEditor);

    // --- services and stores ------------------------------------------------------------
    const AppServices& services() const;
    SettingsStore& settingsStore() const;
    std::shared_ptr<SettingsStore> sharedSettingsStore() const;
    SettingsStore& legacySettingsStore() const;
    SecretStore& secretStore() const;
    AppModelDialogs& dialogs() const;
    bool isPreview() const;
    // The parts, services and stores the flows are made from.
    AppParts parts() const;

private:
    void createParts(const AppModelOptions& options);
    void initializeNormalMode();

    bool m_previewMode = false;
    std::shared_ptr<AppModelDialogs> m_dialogs;
    std::shared_ptr<SettingsStore> m_settings;
    std::shared_ptr<SettingsStore> m_legacySettings;
    std::shared_ptr<SecretStore> m_secrets;
    AppServices m_services;

    // The parts, in the order they are made; each later one may use the earlier ones.
    std::unique_ptr<AppAlert> m_alert;
    std::unique_ptr<SettingsTabSelection> m_settingsTab;
    std::unique_ptr<ActiveProject> m_project;
    std::unique_ptr<AppLog> m_log;
    std::unique_ptr<SettingsFileNotices> m_settingsNotices;
    std::unique_ptr<AppPreferences> m_preferences;
    std::unique_ptr<AppUpdates> m_updates;
    std::unique_ptr<AccountSession> m_session;
    std::unique_ptr<AIUsageRecording> m_usageRecording;
    std::unique_ptr<CaptureSources> m_sources;
    std::unique_ptr<EditorWindowNotices> m_editorWindowNotices;
};

} // namespace frambolt
