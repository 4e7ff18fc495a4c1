/*
 * Builds the application's parts over one set of services and stores, then hands them out through
 * accessors that check for the main thread. Construction runs in a fixed order: dialogs, services,
 * stores, parts, and then either the signed-out preview state or the normal start-up. The parts
 * are given references to the services, the stores and one another, so none may be used after the
 * model is gone. The short forms forward to the alert, settings tab and project parts, which emit
 * their own signals.
 */
#include "app/model/app_model.h"

#include "core/main_thread_check.h"

#include <QStandardPaths>

namespace frambolt {

namespace {

// Takes the first source that is set: a ready object, then the services' factory, then the
// unanswered fallback. The ready object is moved out, so options.dialogs must not be read
// afterwards. Runs in the constructor's initialiser list, before the services are created.
std::shared_ptr<AppModelDialogs> modelDialogs(AppModelOptions& options)
{
    if (options.dialogs)
        return std::move(options.dialogs);
    if (options.services.dialogs)
        return options.services.dialogs();
    return std::make_shared<UnansweredAppModelDialogs>();
}

} // namespace

AppModel::AppModel(QObject* parent) : AppModel(Options{}, parent) {}

AppModel::AppModel(Options options, QObject* parent)
    : QObject(parent), m_previewMode(options.previewMode), m_dialogs(modelDialogs(options))
{
    // 1. The services, in their order.
    m_services = options.services.create();

    // 2. Stores. A preview instance never touches the user's settings or secrets.
    Storage& storage = options.storage;
    // A store passed in through the options wins in both modes; the mode only decides which
    // fallback is opened. Giving just the settings store, for example, still leaves the legacy and
    // secret stores to their fallbacks.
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

    // 4. Preview mode stops here.
    if (m_previewMode) {
        m_session->presentPreviewSignedOutState();
        m_updates->loadSkippedUpdateIdentifier();
        m_log->appendLog(QStringLiteral("Frambolt preview initialized"));
        // Returning here skips the persisted preferences, the caption synchronisation and the
        // authentication observer. The skipped update identifier is loaded in both modes.
        return;
    }
    initializeNormalMode();
}

// Members are destroyed in reverse order of declaration, so the parts go before the services and
// stores they refer to, and the alert part goes last of the parts.
AppModel::~AppModel() = default;

// The order of creation matters, because each constructor call dereferences what was made before
// it. AccountSession needs the log and the updates, and AIUsageRecording needs the session; moving
// one above its collaborators would dereference a null pointer.
void AppModel::createParts(const AppModelOptions& options)
{
    m_alert = std::make_unique<AppAlert>();
    m_settingsTab = std::make_unique<SettingsTabSelection>();
    m_project = std::make_unique<ActiveProject>();
    // Captures the alert part itself, not the model. The alert part is declared before the parts
    // that receive this function, so it outlives them.
    const auto presentAlert = [alert = m_alert.get()](FramboltAlert published) {
        alert->set(std::move(published));
    };
    m_log = std::make_unique<AppLog>();
    // A settings file that could not be read or cannot be written is told at once.
    m_settingsNotices = std::make_unique<SettingsFileNotices>(*m_log, presentAlert);
    // Both stores are watched before any part that is given them is constructed.
    m_settingsNotices->watch(*m_settings);
    m_settingsNotices->watch(*m_legacySettings);
    m_preferences = std::make_unique<AppPreferences>(*m_settings, *m_legacySettings, *m_secrets,
                                                     options.environment);
    // Made before the session, which takes it as a collaborator. Only whether a preview
    // configuration issue exists is passed on, not the issue itself.
    m_updates =
        std::make_unique<AppUpdates>(AppUpdates::Collaborators{m_services.get<ReleaseObservation>(),
                                                               m_services.get<AuthStateSource>(),
                                                               *m_settings, *m_dialogs, *m_log},
                                     FramboltAppVersion::from(options.infoDictionary),
                                     options.previewAuthConfigurationIssue.has_value());
    m_session = std::make_unique<AccountSession>(
        AccountSession::Collaborators{m_services.get<AIUsageObservation>(),
                                      m_services.get<ReleaseObservation>(),
                                      m_services.get<AuthStateSource>(), *m_log, *m_updates},
        CloudConfigurationSource{options.infoDictionary, options.environment,
                                 options.previewGoogleSignInAvailability});
    // A preview instance keeps unsent usage reports in memory only.
    m_usageRecording = std::make_unique<AIUsageRecording>(
        AIUsageRecording::Collaborators{m_services.get<AIUsageObservation>(), *m_session, *m_log},
        options.previewMode ? QString()
                            : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                  QStringLiteral("/ai-usage-pending.json"));
    m_sources = std::make_unique<CaptureSources>(CaptureSources::Collaborators{
        m_services.get<MediaDeviceCatalog>(), *m_preferences, *m_log, *m_dialogs, presentAlert});
    m_editorWindowNotices = std::make_unique<EditorWindowNotices>();
}

void AppModel::initializeNormalMode()
{
    m_updates->loadSkippedUpdateIdentifier();
    m_preferences->loadPersistedPreferences();
    // Follows the load, so it starts from the persisted preferences rather than the initial ones.
    m_preferences->synchronizeCaptionGenerationPreferencesAcrossDomains();
    // Comes after the loads, so the skipped update identifier and the preferences are in place
    // before authentication reports are asked for.
    m_session->startObservingAuthState();
    m_log->appendLog(QStringLiteral("Frambolt initialized"));
}

void AppModel::setSettingsSelectedTab(FramboltSettingsTab tab)
{
    // Goes through the accessor rather than the member, so the main-thread check applies here as
    // well; the other short forms do the same.
    settingsTab().select(tab);
}

void AppModel::setActiveAlert(std::optional<FramboltAlert> alert)
{
    appAlert().set(std::move(alert));
}

void AppModel::setTimeline(TimelineProject timeline)
{
    activeProject().setTimeline(std::move(timeline));
}

void AppModel::setActiveEditorSession(EditorSession session)
{
    activeProject().setEditorSession(std::move(session));
}

void AppModel::showCodeWindow(const std::function<bool()>& showCodeForPreferredEditor)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // An empty function counts as no open editor, so the alert is published both when none was
    // given and when it answers false.
    if (showCodeForPreferredEditor && showCodeForPreferredEditor())
        return;
    setActiveAlert(FramboltAlert::make(
        QStringLiteral("No Project Open"),
        QStringLiteral("Open a Frambolt project before showing its source code.")));
}

// This and the accessors below are const yet return parts that can be changed, because the model's
// constness covers its pointers and not the objects behind them. makeAIAccess relies on this to
// reach the usage recording through a const model.
AppLog& AppModel::appLog() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return *m_log;
}

AppPreferences& AppModel::preferences() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return *m_preferences;
}

AppUpdates& AppModel::appUpdates() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return *m_updates;
}

AccountSession& AppModel::accountSession() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return *m_session;
}

AIUsageRecording& AppModel::aiUsageRecording() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return *m_usageRecording;
}

CaptureSources& AppModel::captureSources() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return *m_sources;
}

EditorWindowNotices& AppModel::editorWindowNotices() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return *m_editorWindowNotices;
}

AppAlert& AppModel::appAlert() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return *m_alert;
}

SettingsTabSelection& AppModel::settingsTab() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return *m_settingsTab;
}

ActiveProject& AppModel::activeProject() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return *m_project;
}

// The reference is to the part's own optional, so a later setActiveAlert changes what it shows;
// copy the value to keep it.
const std::optional<FramboltAlert>& AppModel::activeAlert() const
{
    return appAlert().current();
}

FramboltSettingsTab AppModel::settingsSelectedTab() const
{
    return settingsTab().selected();
}

const TimelineProject& AppModel::timeline() const
{
    return activeProject().timeline();
}

const AppServices& AppModel::services() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_services;
}

SettingsStore& AppModel::settingsStore() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return *m_settings;
}

// Shares ownership, so the holder can keep the store alive beyond the model; settingsStore() gives
// a plain reference without that hold.
std::shared_ptr<SettingsStore> AppModel::sharedSettingsStore() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_settings;
}

SettingsStore& AppModel::legacySettingsStore() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return *m_legacySettings;
}

SecretStore& AppModel::secretStore() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return *m_secrets;
}

AppModelDialogs& AppModel::dialogs() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return *m_dialogs;
}

bool AppModel::isPreview() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_previewMode;
}

AppParts AppModel::parts() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Filled by position, so the order here must match AppParts. The updates, usage recording,
    // capture sources, legacy settings and secrets are not handed over.
    return AppParts{services(),       settingsStore(), dialogs(),  appLog(),   preferences(),
                    accountSession(), activeProject(), appAlert(), isPreview()};
}

// Empty until the first session is set. The setter takes a plain session and not an optional, so
// it cannot be cleared again, only replaced.
const std::optional<EditorSession>& AppModel::activeEditorSession() const
{
    return activeProject().editorSession();
}

} // namespace frambolt
