#include "app/windows/shell/application_shell.h"
#include "app/model/services/auth_state_source.h"
#include "app/model/services/capture_feedback.h"
#include "app/model/services/release_observation.h"

#include "app/model/app_model.h"
#include "app/model/ai_access_port.h"
#include "app/model/log/app_log_category.h"
#include "app/windows/shell/application_quit.h"
#include "app/model/updates/build_version.h"
#include "app/windows/shell/capture_hot_keys.h"
#include "app/windows/shell/capture_settings_commands.h"
#include "app/services/cloud_ai_usage_observation.h"
#include "app/services/cloud_auth_state_source.h"
#include "app/services/font_catalog.h"
#include "app/windows/editor/editor_window.h"
#include "app/windows/editor/editor_window_placement.h"
#include "app/windows/google_sign_in/window_google_sign_in_presenter.h"
#include "app/services/global_hot_key_registration.h"
#include "app/windows/alerts/file_manager_feedback.h"
#include "app/windows/alerts/toast_service.h"
#include "app/windows/shell/live_capture_services.h"
#include "app/windows/shell/interrupted_exports.h"
#include "app/flows/recording/recording_orchestrator.h"
#include "app/flows/recording/interrupted_recordings.h"
#include "app/flows/projects/stranded_projects_return.h"
#include "app/windows/shell/shell_capture_presentation.h"
#include "app/windows/shell/process_memory.h"
#include "app/windows/shell/project_asset_opener.h"
#include "app/windows/capture/recording_bar_panel.h"
#include "app/windows/capture/recording_bar_rules.h"
#include "app/windows/capture/recording_bar_widget.h"
#include "app/windows/main_window/sign_in_widget.h"
#include "app/windows/settings/general_settings_effects.h"
#include "app/flows/updates/feed_release_service.h"
#include "app/windows/updates/publishing/release_publishing_host.h"
#include "app/windows/updates/updates_window.h"
#include "cloud/release/release_assets.h"
#include "cloud/updates/release_signature.h"
#include "cloud/updates/update_installation.h"
#include "capture/camera/camera_source.h"
#include "cloud/firebase_configuration.h"
#include "core/main_thread_check.h"
#include "project/file_system.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>
#include <utility>

namespace frambolt {

namespace {

const QString kRelaunchRequestedKey = QStringLiteral("frambolt.permissions.relaunchRequested");
// Long enough to read how the hidden bar comes back.
constexpr double kHiddenBarToastSeconds = 6;

QIcon trayIcon()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x4b, 0x6b, 0xfb));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(4, 4, 56, 56), 14, 14);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(32, 32), 11, 11);
    return QIcon(pixmap);
}

CloudEnvironment cloudEnvironment(const QProcessEnvironment& environment)
{
    CloudEnvironment map;
    for (const QString& name : environment.keys())
        map[name] = environment.value(name);
    return map;
}

// Without an account service of the caller's, the model gets the cloud one: the shipped
// configuration file under the process environment, the session in the secret store.
void useCloudAccountsUnlessGiven(AppModelOptions& options)
{
    if (options.services.has<AuthStateSource>())
        return;
    if (!options.storage.secrets)
        options.storage.secrets = std::make_shared<SessionSecretStore>();
    const QString shipped = CloudAuthStateSource::shippedConfigurationPath();
    const CloudInfoDictionary info =
        shipped.isEmpty() ? CloudInfoDictionary::object() : loadCloudInfoDictionary(shipped);
    for (const auto& [key, value] : info.items()) {
        const QString name = QString::fromStdString(key);
        if (value.is_string() && !options.infoDictionary.contains(name))
            options.infoDictionary.insert(name, QString::fromStdString(value.get<std::string>()));
    }
    // The usage service reaches the document database through the account service's client,
    // which signs its requests as the signed-in user. The model creates the account service
    // first and destroys it last, so the usage service never outlives the client.
    auto account = std::make_shared<CloudAuthStateSource*>(nullptr);
    options.services.give<AuthStateSource>([info,
                                            environment = cloudEnvironment(options.environment),
                                            secrets = options.storage.secrets, account] {
        auto source = std::make_unique<CloudAuthStateSource>(info, environment, secrets);
        *account = source.get();
        return std::unique_ptr<AuthStateSource>(std::move(source));
    });
    options.services.giveUnlessGiven<ReleaseObservation>(
        [url = releaseManifestURL(info, cloudEnvironment(options.environment))] {
            return std::make_unique<FeedReleaseService>(url);
        });
    options.services.giveUnlessGiven<AIUsageObservation>([account] {
        return std::make_unique<CloudAIUsageObservation>([account]() -> DocumentClient* {
            return *account ? (*account)->authService().documentClient() : nullptr;
        });
    });
}

// The running version is this build's unless the caller names one.
void useBuildVersionUnlessGiven(AppModelOptions& options)
{
    const FramboltAppVersion version = buildAppVersion();
    if (!options.infoDictionary.contains(QStringLiteral("CFBundleShortVersionString")))
        options.infoDictionary.insert(QStringLiteral("CFBundleShortVersionString"),
                                      version.shortVersion);
    if (!options.infoDictionary.contains(QStringLiteral("CFBundleVersion")))
        options.infoDictionary.insert(QStringLiteral("CFBundleVersion"),
                                      QString::number(version.buildNumber));
}

// The services and the settings store the application runs with, unless the caller (a test)
// hands in its own.
void useStandardServicesUnlessGiven(AppModelOptions& options, std::shared_ptr<CameraSource> camera,
                                    ToastService& toasts)
{
    useCloudAccountsUnlessGiven(options);
    useBuildVersionUnlessGiven(options);
    // The pickers and the model share one settings store.
    if (!options.storage.settings)
        options.storage.settings = SettingsStore::openStandard();
    useLiveCaptureServicesUnlessGiven(
        options.services, LiveServiceParts{options.storage.settings, std::move(camera), toasts});
}

} // namespace

MenuState menuState(const AppModel& model, const AppFlows& flows)
{
    return {model.settingsStore(), flows.captureFlow().recordingState(), model.accountSession(),
            model.appUpdates()};
}

RecordingBarParts recordingBarParts(AppModel& model, AppFlows& flows)
{
    return {model.preferences(),
            model.captureSources(),
            model.settingsStore(),
            model.appUpdates(),
            model.appLog(),
            flows.accountGate(),
            flows.captureFlow(),
            flows.recordingOrchestrator(),
            flows.recordingCursorImage(),
            model.accountSession()};
}

StartupParts startupParts(AppModel& model, AppFlows& flows)
{
    return {flows.accountGate(), flows.permissionsFlow(), model.accountSession(),
            model.settingsStore()};
}

MainWindowParts mainWindowParts(AppModel& model, AppFlows& flows)
{
    return {.startup = startupParts(model, flows),
            .log = model.appLog(),
            .project = model.activeProject(),
            .preferences = model.preferences(),
            .capture = flows.captureFlow(),
            .alert = model.appAlert()};
}

EditorWindowParts editorWindowParts(AppModel& model, AppFlows& flows,
                                    std::shared_ptr<CameraSource> camera, ToastService* toasts)
{
    return {{model.accountSession(), model.aiUsageRecording(), model.preferences(), model.appLog()},
            makeAIAccess(model),
            model.settingsStore(),
            flows.captureFlow(),
            flows.accountGate(),
            std::move(camera),
            toasts};
}

ApplicationShell::ApplicationShell(AppModelOptions options, QObject* parent)
    : QObject(parent), m_camera(makeSystemCameraSource()), m_menu(std::make_unique<QMenu>())
{
    useStandardServicesUnlessGiven(options, m_camera, m_toasts);
    m_model = std::make_unique<AppModel>(std::move(options));
    m_flows = std::make_unique<AppFlows>(m_model->parts());
    // The same figure as the menu's version item.
    m_model->appLog().appendLog(QStringLiteral("Frambolt ") +
                                appVersionMenuTitle(m_model->appUpdates()));
    createAccounts();
    createUpdates();
    m_trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    createRecordingBar();
    // A relaunch request belongs to the copy that made it.
    m_model->settingsStore().setValue(kRelaunchRequestedKey, false);
    createWindowNavigator();
    // The bar keeps its place while hidden during a capture, so the card avoids it either way.
    m_navigator->capturePreviewPanel().setKeepClearOf(
        [bar = dynamic_cast<RecordingBarPanel*>(m_overlay.get())] {
            const QWidget* window = bar ? bar->bar() : nullptr;
            return window ? window->frameGeometry() : QRect();
        });
    createMainWindow();
    createTrayOrWatchWindows();
    followMenuSources();
    connect(&m_flows->permissionsFlow(), &PermissionsFlow::quitRequested, qApp,
            &QCoreApplication::quit);
    // The end of a capture runs the menu's "Show Recording Bar".
    connect(&m_flows->recordingOrchestrator(), &RecordingOrchestrator::showRecordingBarRequested,
            this, [this] {
                if (const auto show = menuCommands().showRecordingBar)
                    show();
            });
    attachSettingsAndUpdatesWindows();
    attachCaptureSettingsPopover();
    rebuildMenu();
}

void ApplicationShell::createRecordingBar()
{
    RecordingBarCommands barCommands;
    barCommands.installUpdate = [this] { m_installFlow->installAvailableUpdateRelease(); };
    barCommands.openFile = [this](const QUrl& url) {
        m_opener->openProjectAssetsFromExternal({url});
    };
    barCommands.openFullSettings = [this] {
        m_navigator->openSettingsWindow(FramboltSettingsTab::general);
    };
    // Without a tray the application menu is offered from the bar as well (the same menu).
    if (!m_trayAvailable)
        barCommands.appMenu = m_menu.get();
    barCommands.hiddenByUser = [this] { barHiddenByUser(); };
    m_overlay = std::make_unique<RecordingBarPanel>(recordingBarParts(*m_model, *m_flows),
                                                    barCommands, m_camera);
    m_startup = std::make_unique<ApplicationStartup>(startupParts(*m_model, *m_flows), *m_overlay);
}

void ApplicationShell::createMainWindow()
{
    std::function<QWidget*(QWidget*)> signInPage;
    if (m_accounts) {
        signInPage = [this](QWidget* parent) -> QWidget* {
            return new SignInDialog(
                m_model->accountSession(), m_flows->accountGate(), *m_accounts,
                [this] { m_mainWindow->controller()->signInSucceeded(); }, parent);
        };
    }
    m_mainWindow = std::make_unique<MainWindow>(mainWindowParts(*m_model, *m_flows), signInPage,
                                                m_trayAvailable ? nullptr : m_menu.get());
    m_mainWindow->controller()->setOverlayManager(m_overlay.get());
    connect(&m_flows->accountGate(), &AccountGate::recordingBarHideRequested, this,
            [this] { m_overlay->hide(); });
    connect(&m_model->accountSession(), &AccountSession::recordingBarHideRequested, this,
            [this] { m_overlay->hide(); });
    connect(&m_flows->accountGate(), &AccountGate::openExternalRequested, this,
            [this](const QList<QUrl>& urls) {
                m_opener->openProjectAssetsFromExternal({urls.begin(), urls.end()});
            });
    connect(&m_flows->accountGate(), &AccountGate::openProjectPanelRequested, this,
            [this] { m_opener->openProjectFromPanel(); });
    connect(&m_flows->accountGate(), &AccountGate::openLastProjectRequested, this,
            [this] { m_opener->openLastProject(); });
    connect(m_mainWindow.get(), &MainWindow::closedByUser, this,
            &ApplicationShell::mainWindowClosed);
    connect(m_mainWindow.get(), &MainWindow::fileDropped, this,
            [this](const QUrl& url) { openFiles({url.toLocalFile()}); });
}

void ApplicationShell::createTrayOrWatchWindows()
{
    if (m_trayAvailable) {
        m_tray = new QSystemTrayIcon(trayIcon(), this);
        m_tray->setToolTip(QStringLiteral("Frambolt"));
        m_tray->setContextMenu(m_menu.get());
        m_tray->show();
    } else {
        qApp->installEventFilter(this);
    }
}

void ApplicationShell::followMenuSources()
{
    // The menu is built again whenever it opens and whenever what it shows changes.
    connect(m_menu.get(), &QMenu::aboutToShow, this, &ApplicationShell::rebuildMenu);
    connect(&m_model->accountSession(), &AccountSession::authStateChanged, this,
            &ApplicationShell::rebuildMenu);
    connect(&m_flows->captureFlow(), &CaptureFlow::recordingStateChanged, this,
            &ApplicationShell::rebuildMenu);
    connect(&m_model->accountSession(), &AccountSession::usageChanged, this,
            &ApplicationShell::rebuildMenu);
}

void ApplicationShell::attachCaptureSettingsPopover()
{
    CaptureSettingsPopover* popover = m_mainWindow->captureSettingsPopover();
    if (!popover)
        return;
    CaptureSettingsCommands commands = captureSettingsCommands(*m_model, *m_flows, menuCommands());
    commands.isOverlayVisible = [this] { return m_overlay->isVisible(); };
    commands.toggleOverlay = [this] {
        if (m_overlay->isVisible())
            m_overlay->hide();
        else
            m_overlay->show();
    };
    popover->setCommands(std::move(commands));
}

void ApplicationShell::createWindowNavigator()
{
    m_navigator = std::make_unique<WindowNavigator>([this](const EditorSession& session) {
        const EditorWindowParts parts = editorWindowParts(*m_model, *m_flows, m_camera, &m_toasts);
        auto* window = new EditorWindow(session, &parts, m_model->editorWindowNotices(),
                                        menuCommands(), editorSettings(), m_sleepMonitor);
        placeEditorWindow(*window);
        // What the editor's frames and decoders held goes back to the system once it closed.
        releaseFreedMemoryAfterClosing(*window);
        // A new project gets its file on the first save; the window is found by it from then.
        connect(window, &EditorWindow::projectFileURLChanged, m_navigator.get(),
                [this, window](const QUrl& url) { m_navigator->setProjectURL(window, url); });
        connect(window, &EditorWindow::openEditorWindowRequested, m_navigator.get(),
                [this](const EditorSession& copy) {
                    m_model->setActiveEditorSession(copy);
                    m_navigator->openEditorWindow(copy);
                });
        return window;
    });
    m_opener = std::make_unique<ProjectAssetOpener>(
        ProjectAssetOpenerParts{m_model->appLog(), m_model->dialogs(), m_model->appAlert(),
                                m_model->activeProject(), m_flows->accountGate(),
                                m_flows->captureFlow()},
        *m_navigator);
    m_quit = std::make_unique<ApplicationQuit>(*m_navigator, m_model->appLog());
    m_flows->recordingOrchestrator().setPresentation(std::make_shared<ShellCapturePresentation>(
        *m_navigator, *m_opener, m_model->editorWindowNotices()));
    connect(&m_flows->captureFlow(), &CaptureFlow::recordingStateChanged, m_navigator.get(),
            [this] {
                const RecordingState& state = m_flows->captureFlow().recordingState();
                m_navigator->setCaptureRunning(state.isRecording || state.isCapturing ||
                                               state.isPreparingRecordingStart);
                // A capture that has ended may leave nothing of the application on screen.
                const bool underWay = state.isRecording || state.isCapturing ||
                                      state.isPreparingRecordingStart || state.isStoppingRecording;
                if (m_captureWasUnderWay && !underWay)
                    bringBarBackWhenAloneSoon();
                m_captureWasUnderWay = underWay;
            });
}

void ApplicationShell::attachSettingsAndUpdatesWindows()
{
    // The general settings' effects follow the stored values from now on; the main window and
    // the settings window leave the taskbar when its entry is hidden, editor windows never.
    m_generalEffects = std::make_unique<GeneralSettingsEffects>(
        m_model->settingsStore(), m_model->appLog(), QCoreApplication::applicationFilePath());
    m_generalEffects->addTaskbarWindow(m_mainWindow.get());
    connect(m_navigator.get(), &WindowNavigator::settingsWindowCreated, this,
            [this](QWidget* window) { m_generalEffects->addTaskbarWindow(window); });
    SettingsWindowServices settingsServices;
    settingsServices.generalEffects = m_generalEffects.get();
    settingsServices.listWindows =
        captureSettingsCommands(*m_model, *m_flows, menuCommands()).refreshWindows;
    settingsServices.pickWindowOnScreen = [flows = QPointer<AppFlows>(m_flows.get())] {
        if (flows)
            flows->recordingOrchestrator().pickWindowOnScreen();
    };
    settingsServices.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    settingsServices.suspendHotKeys = [this](bool suspended) {
        if (m_hotKeys)
            m_hotKeys->setSuspended(suspended);
    };
    settingsServices.desktopBindsShortcuts = [this] {
        return m_hotKeys && m_hotKeys->desktopBindsShortcuts();
    };
    m_navigator->attachSettingsWindow(*m_model, *m_flows, std::move(settingsServices));
    m_navigator->attachUpdatesWindow([this]() -> QWidget* {
        UpdatesWindowCommands commands;
        commands.checkForUpdates = [this] {
            m_updateCheck->checkForUpdates(true, m_model->accountSession().authStatus());
        };
        commands.installAvailableUpdate = [this] {
            m_installFlow->installAvailableUpdateRelease();
        };
        commands.isInstallingUpdate = [this] { return m_installFlow->isInstallingUpdate(); };
        commands.hasAdminAccess = [this] { return m_model->accountSession().hasAdminAccess(); };
        const QString installation =
            QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
        commands.installedVersion = [installation] { return installedTreeVersion(installation); };
        commands.isPackageManaged = [installation] {
            return isPackageManagedInstallation(installation);
        };
        auto* window =
            new UpdatesWindow(m_model->appUpdates(), *m_updateCheck, std::move(commands));
        if (!m_releasePublishing)
            m_releasePublishing = std::make_unique<ReleasePublishingHost>(
                ReleasePublishingParts{m_model->appUpdates(), m_model->accountSession(),
                                       m_model->appLog(), m_model->secretStore(),
                                       m_model->services().get<AuthStateSource>(),
                                       m_model->services().get<ReleaseObservation>(),
                                       m_model->services().get<ToastPresenter>()},
                [this] { return m_installFlow->isInstallingUpdate(); });
        window->setPublishingSection(m_releasePublishing->makeSection());
        connect(m_installFlow.get(), &UpdateInstallFlow::installingChanged, window,
                &UpdatesWindow::refresh);
        return window;
    });
}

ApplicationShell::~ApplicationShell()
{
    qApp->removeEventFilter(this);
    // Editor windows use the model's settings and the navigator; they go first.
    for (QWidget* window : m_navigator->editorWindows())
        delete window;
}

void ApplicationShell::start()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_startup->performStartupIfNeeded();
    // Once the normal start is reached: recordings a kill or a crash interrupted are finished.
    recoverInterruptedRecordingsInBackground(
        m_model->appLog(),
        [model = m_model.get()](FramboltAlert alert) { model->setActiveAlert(std::move(alert)); },
        this);
    // Exports such a cut-off left unfinished are named.
    reportInterruptedExportsInBackground(*m_model, this);
    // Projects that earlier builds edited as copies in the media library go back to Projects.
    returnStrandedLibraryProjectsInBackground(
        m_model->appLog(),
        [model = m_model.get()](FramboltAlert alert) { model->setActiveAlert(std::move(alert)); },
        this);
    // Optimisations a quit stopped, or such a cut-off ended early, begin again.
    m_flows->captureFlow().resumeUnfinishedOptimizations();
    // The three capture shortcuts run the menu's selection commands from any application.
    if (!m_hotKeys)
        m_hotKeys = std::make_unique<CaptureHotKeys>(
            m_model->settingsStore(), m_flows->captureFlow(), menuCommands().startSelection);
    if (!m_tray)
        m_mainWindow->show();
}

void ApplicationShell::handleLaunchRequest(const QStringList& files)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!files.isEmpty()) {
        openFiles(files);
        return;
    }
    // A launch without files asks for the recording bar; the bar asks the usage gate, which
    // brings up the sign-in or permission window when the bar may not show yet.
    m_model->accountSession().waitForInitialAuthStateResolution(
        [self = QPointer<ApplicationShell>(this)] {
            if (self)
                self->m_overlay->show();
        });
}

bool ApplicationShell::selectionRunning() const
{
    if (auto* panel = dynamic_cast<RecordingBarPanel*>(m_overlay.get());
        panel && panel->isSelectionRunning())
        return true;
    // A selection started from a menu or a resumed sign-in gate runs without the bar.
    return m_flows->recordingOrchestrator().isSelectionRunning();
}

void ApplicationShell::mainWindowClosed()
{
    // With no editor open and nothing being recorded, the bar is what remains of the
    // application; it comes back only where it may show without asking for anything.
    const RecordingState& recording = m_flows->captureFlow().recordingState();
    if (!m_navigator->editorWindows().empty() || m_overlay->isVisible() || recording.isRecording ||
        recording.isCapturing || recording.isPreparingRecordingStart || selectionRunning())
        return;
    if (m_model->accountSession().hasAuthenticatedSession())
        m_overlay->show();
}

bool ApplicationShell::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        const auto* widget = static_cast<QWidget*>(watched);
        const Qt::WindowType type = widget->windowType();
        if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog))
            bringBarBackWhenAloneSoon();
    }
    return QObject::eventFilter(watched, event);
}

bool ApplicationShell::anotherWindowShows()
{
    // Tool windows (the bar, its bubble, the capture card, the HUD), popups and tips do not
    // count; a picker does, as a selection is then under way.
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && (type == Qt::Window || type == Qt::Dialog))
            return true;
    }
    return false;
}

void ApplicationShell::bringBarBackWhenAloneSoon()
{
    if (m_trayAvailable || m_barCheckPending)
        return;
    m_barCheckPending = true;
    QTimer::singleShot(0, this, [this] {
        m_barCheckPending = false;
        bringBarBackWhenAlone();
    });
}

void ApplicationShell::bringBarBackWhenAlone()
{
    if (m_trayAvailable || m_overlay->isVisible() || m_quit->isQuitting())
        return;
    const RecordingState& recording = m_flows->captureFlow().recordingState();
    if (recording.isRecording || recording.isCapturing || recording.isPreparingRecordingStart ||
        recording.isStoppingRecording)
        return;
    if (selectionRunning())
        return;
    // A sign-in that resumes what the user asked for shows that instead.
    if (m_flows->accountGate().pendingUsageIntent() ||
        m_flows->accountGate().isAuthenticationGatePresented())
        return;
    // Signed out, showing the bar would bring up the sign-in gate instead.
    if (!m_model->accountSession().hasAuthenticatedSession() || anotherWindowShows())
        return;
    m_overlay->show();
}

void ApplicationShell::barHiddenByUser()
{
    if (m_trayAvailable || anotherWindowShows())
        return;
    const QString shortcut = recording_bar::shortcutTitle(
        ShortcutSettings::load(m_model->settingsStore()), CaptureMode::display);
    const QString message =
        QStringLiteral("Bar hidden: %1 or starting Frambolt again brings it back").arg(shortcut);
    m_model->appLog().appendLog(message);
    m_model->services().get<ToastPresenter>().show(message, kHiddenBarToastSeconds);
}

void ApplicationShell::placeEditorWindow(QWidget& window) const
{
    std::optional<QRect> bar;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (auto* panel = dynamic_cast<RecordingBarPanel*>(m_overlay.get());
        panel && panel->isVisible() && panel->bar()) {
        bar = panel->bar()->frameGeometry();
        if (QScreen* barScreen = QGuiApplication::screenAt(bar->center()))
            screen = barScreen;
    }
    // The last editor opened before this one, still on screen: the new one cascades from it.
    QWidget* previous = nullptr;
    for (QWidget* editor : m_navigator->editorWindows())
        if (editor != &window && editor->isVisible() && !editor->isMinimized())
            previous = editor;
    if (previous)
        screen = previous->screen();
    if (!screen)
        return;
    // The frame is not known before the window shows: an editor on screen has the same frame,
    // else room for a usual title bar and border.
    QMargins frame(2, 32, 2, 2);
    if (previous) {
        const QRect outer = previous->frameGeometry();
        const QRect inner = previous->geometry();
        if (outer != inner)
            frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                             outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    const QRect available = screen->availableGeometry();
    QRect placed =
        editorWindowPlacement(window.size(), window.minimumSize(), available, bar, frame);
    if (previous)
        placed = cascadedEditorPlacement(placed, previous->frameGeometry(), frame, available, bar);
    window.setGeometry(placed);
}

void ApplicationShell::showMainWindow()
{
    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

MenuCommands ApplicationShell::menuCommands()
{
    AppModel* model = m_model.get();
    AppFlows* flows = m_flows.get();
    MenuCommands c;
    // The bar asks the usage gate itself.
    c.showRecordingBar = [this] { m_overlay->show(); };
    c.startSelection = [this, flows](CaptureMode mode) {
        // Refused behind the sign-in gate, the request runs again after a sign-in. Built in
        // place: gcc 12 with the address sanitizer takes a moved intent's other alternatives for
        // uninitialised.
        if (!flows->accountGate().requestUsageAccess(std::optional<PendingUsageIntent>(
                std::in_place, PendingUsageIntent::SelectCaptureMode{mode})))
            return;
        // The bar steps aside while the picker runs, as for its own mode buttons.
        QPointer<AppFlows> guarded(flows);
        // Where there is no tray, a selection that ends with nothing else on screen brings the
        // bar back (it is how the hidden bar is found again).
        QPointer<ApplicationShell> self(this);
        m_overlay->performHidingOverlayForSelection([guarded, mode,
                                                     self](std::function<void()> done) {
            auto ended = [self, done = std::move(done)] {
                done();
                if (self)
                    self->bringBarBackWhenAloneSoon();
            };
            if (guarded)
                guarded->recordingOrchestrator().startCaptureSelectionFlow(mode, std::move(ended));
            else
                ended();
        });
    };
    c.stopRecording = [flows] { flows->recordingOrchestrator().stopRecording(); };
    c.pauseOrResumeRecording = [flows] {
        if (flows->captureFlow().recordingState().isRecordingPaused)
            flows->recordingOrchestrator().resumeRecording();
        else
            flows->recordingOrchestrator().pauseRecording();
    };
    c.showCode = [this, model] {
        model->showCodeWindow([this, model] {
            return m_navigator->showCodeWindowForPreferredEditor(model->editorWindowNotices());
        });
    };
    c.showLogs = [flows] { flows->accountGate().showLogsWindow(); };
    // Offered while the notices file is there to open.
    if (FramboltFontCatalog::bundledFontNoticesURL())
        c.openFontLicenses = [] { FramboltFontCatalog::openBundledFontNotices(); };
    c.showSettings = [this] { m_navigator->openSettingsWindow(FramboltSettingsTab::general); };
    c.showAIUsage = [this, model] { m_navigator->openAIUsageLogWindow(*model); };
    c.manageUsers = [this, model, flows] {
        flows->accountGate().showManageUsersWindow(
            [this, model] { m_navigator->openManageUsersWindow(*model); });
    };
    c.showPermissionsSetup = [flows] { flows->accountGate().showPermissionSetupGuide(); };
    // The folder of the project documents, made when missing.
    // The media library's root, where the captures and their projects' media are kept.
    c.showPreviousProjects = [flows] { flows->captureFlow().openCapturesFolder(); };
    c.openProject = [this] { m_opener->openProjectFromPanel(); };
    c.openLastProject = [this] { m_opener->openLastProject(); };
    if (m_accounts)
        c.logOut = [this] { m_accounts->logOutFromMenuBar(); };
    c.openRecentFile = [this](const QUrl& url) { openFiles({url.toLocalFile()}); };
    c.checkForUpdates = [this] { checkForUpdatesFromMenu(); };
    c.quit = [this] { m_quit->requestQuit(); };
    return c;
}

void ApplicationShell::createAccounts()
{
    if (AuthService* auth = m_model->services().get<AuthStateSource>().cloudAuthService())
        m_accounts = std::make_unique<AccountController>(
            AccountController::Collaborators{m_model->accountSession(), m_model->appLog(),
                                             m_flows->accountGate(), *auth,
                                             [model = m_model.get()](FramboltAlert alert) {
                                                 model->setActiveAlert(std::move(alert));
                                             }},
            activeWindowGoogleSignInPresenter);
}

void ApplicationShell::createUpdates()
{
    m_updateCheck = std::make_unique<UpdateCheck>(
        UpdateCheck::Collaborators{
            m_model->appUpdates(), m_model->services().get<ReleaseObservation>(),
            m_model->services().get<AuthStateSource>(), m_model->appLog(),
            [model = QPointer<AppModel>(m_model.get())](const QString& text) {
                if (model)
                    model->services().get<ToastPresenter>().show(text, 1.6);
            }},
        false);
    m_updateInstaller = std::make_unique<UpdateInstaller>(
        m_updateHttp, shippedReleasePublicKeys(CloudAuthStateSource::shippedConfigurationPath()));
    UpdateInstallFlow::Collaborators collaborators{
        m_model->appUpdates(), *m_updateCheck,
        [this](const FramboltAppRelease& release, const QString& target,
               std::function<void(UpdateInstaller::StageResult)> done) {
            return m_updateInstaller->stage(release, target, std::move(done));
        },
        [](const QString& program, const QStringList& arguments) {
            return QProcess::startDetached(program, arguments);
        },
        [] { QCoreApplication::quit(); }};
    UpdateInstallFlow::Paths paths{
        QCoreApplication::applicationDirPath(), QDir::homePath(),
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
            .filePath(QStringLiteral("update-failure-record"))};
    m_installFlow = std::make_unique<UpdateInstallFlow>(collaborators, paths);
    connect(m_installFlow.get(), &UpdateInstallFlow::installingChanged, this, [this] {
        if (auto* panel = dynamic_cast<RecordingBarPanel*>(m_overlay.get()); panel && panel->bar())
            panel->bar()->banner().setInstalling(m_installFlow->isInstallingUpdate());
    });
    // A rolled-back install of the last run is told once, at this start.
    if (const std::optional<QString> failed = m_installFlow->takeFailedInstallMessage()) {
        m_updateCheck->setStatus(*failed, true);
        m_model->appLog().appendLog(*failed);
        QTimer::singleShot(0, this, [this, message = *failed] {
            m_model->services().get<ToastPresenter>().show(message, 4);
        });
    }
}

void ApplicationShell::checkForUpdatesFromMenu()
{
    m_navigator->openUpdatesWindow();
    m_updateCheck->checkForUpdates(true, m_model->accountSession().authStatus());
}

void ApplicationShell::rebuildMenu()
{
    buildTrayMenu(*m_menu, menuState(*m_model, *m_flows), menuCommands());
}

QSettings& ApplicationShell::editorSettings()
{
    if (QSettings* settings = m_model->settingsStore().backingSettings())
        return *settings;
    if (!m_privateEditorSettings) {
        m_privateEditorSettingsFolder = std::make_unique<QTemporaryDir>(
            QDir::tempPath() + QStringLiteral("/frambolt-editor-settings-XXXXXX"));
        m_privateEditorSettings = std::make_unique<QSettings>(
            m_privateEditorSettingsFolder->filePath(QStringLiteral("editor.ini")),
            QSettings::IniFormat);
    }
    return *m_privateEditorSettings;
}

void ApplicationShell::openFiles(const QStringList& paths)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (paths.isEmpty())
        return;
    std::vector<QUrl> urls;
    for (const QString& path : paths)
        urls.push_back(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    // Files handed over at launch arrive before the account session is known; asking for
    // usage access then would show a signed-in user the sign-in gate.
    QPointer<ApplicationShell> self(this);
    m_model->accountSession().waitForInitialAuthStateResolution([self, urls] {
        if (self)
            self->m_opener->openProjectAssetsFromExternal(urls);
    });
}

void ApplicationShell::aboutToQuit(const std::function<void()>& releaseInstanceLock)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    SettingsStore& settings = m_model->settingsStore();
    if (!settings_reading::boolReading(settings.value(kRelaunchRequestedKey)))
        return;
    settings.setValue(kRelaunchRequestedKey, false);
    settings.sync();
    // The new copy must find no running copy to hand its start to.
    if (releaseInstanceLock)
        releaseInstanceLock();
    const QString program = QCoreApplication::applicationFilePath();
    if (!QProcess::startDetached(program, {}))
        qCWarning(lcApp, "Frambolt: failed to relaunch after permissions update at %s",
                  qPrintable(program));
}

} // namespace frambolt
