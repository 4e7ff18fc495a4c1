#pragma once

#include "app/flows/account/account_controller.h"
#include "app/flows/app_flows.h"
#include "app/model/app_model_options.h"
#include "app/windows/shell/application_startup.h"
#include "app/windows/main_window/main_window.h"
#include "app/model/updates/update_check.h"
#include "app/services/system_sleep_monitor.h"
#include "app/flows/updates/update_install_flow.h"
#include "cloud/http_client.h"
#include "app/windows/capture/recording_bar_panel.h"
#include "app/windows/alerts/toast_service.h"
#include "app/windows/menus/tray_menu.h"
#include "app/windows/shell/window_navigator.h"

#include <QObject>
#include <QStringList>

#include <memory>

class QMenu;
class QWidget;
class QSettings;
class QSystemTrayIcon;
class QTemporaryDir;

namespace frambolt {

class ApplicationQuit;
class CaptureOverlayPanelManager;
class CaptureHotKeys;
class CameraSource;
struct EditorWindowParts;
class GeneralSettingsEffects;
class ProjectAssetOpener;
class ReleasePublishingHost;

// What the application menu shows of `model` and the flows over it.
MenuState menuState(const AppModel& model, const AppFlows& flows);
// The parts of `model` and the flows over it the recording bar shows and drives.
RecordingBarParts recordingBarParts(AppModel& model, AppFlows& flows);
// The parts of `model` and the flows over it that decide what the user sees first.
StartupParts startupParts(AppModel& model, AppFlows& flows);
// The parts of `model` and the flows over it the main window shows and drives.
MainWindowParts mainWindowParts(AppModel& model, AppFlows& flows);
// The parts of `model` and the flows over it an editor window shows and reaches.
EditorWindowParts editorWindowParts(AppModel& model, AppFlows& flows,
                                    std::shared_ptr<CameraSource> camera = nullptr,
                                    ToastService* toasts = nullptr);

// The running application: the one app model, the main window, the tray menu (or the main
// window's menu button where the desktop has no tray), the editor windows and the
// relaunch after a permission change.
//
// Thread contract: main thread only.
class ApplicationShell : public QObject {
    Q_OBJECT
public:
    explicit ApplicationShell(AppModelOptions options = {}, QObject* parent = nullptr);
    ~ApplicationShell() override;

    AppModel& model() { return *m_model; }
    AppFlows& flows() { return *m_flows; }
    MainWindow& mainWindow() { return *m_mainWindow; }
    WindowNavigator& navigator() { return *m_navigator; }
    QMenu& menu() { return *m_menu; }
    ToastService& toasts() { return m_toasts; }
    bool hasTray() const { return m_tray != nullptr; }
    // The global capture shortcuts; registered by start().
    CaptureHotKeys* hotKeys() { return m_hotKeys.get(); }

    // Account actions; absent when the model's account service is not the cloud one.
    AccountController* accounts() { return m_accounts.get(); }
    CaptureOverlayPanelManager& recordingBar() { return *m_overlay; }
    ApplicationStartup& startup() { return *m_startup; }
    // The autostart entry and the taskbar entry of the general settings.
    GeneralSettingsEffects& generalSettingsEffects() { return *m_generalEffects; }
    // Opens projects, captures and media files in editor windows.
    ProjectAssetOpener& opener() { return *m_opener; }
    // The update check of the menus and the updates window.
    UpdateCheck& updateCheck() { return *m_updateCheck; }
    // The menu's "Quit app", which asks first while an export runs.
    ApplicationQuit& applicationQuit() { return *m_quit; }
    // Installing the offered update (the banner's "Update", the updates window's button).
    UpdateInstallFlow& updateInstallFlow() { return *m_installFlow; }

    // Runs the start-up task (permission guide, recording bar or sign-in gate once the first
    // account state has settled). Where the desktop has no tray, the main window shows at
    // once as well, since its menu button is then the only way to the menu.
    void start();
    // Opens files handed to the application (command line, a second launch, a drop) after
    // the usage gate allows it; refused files open after a later sign-in.
    void openFiles(const QStringList& paths);
    // Another launch of the application handed its start to this copy: its files open as
    // `openFiles` does; without files the recording bar shows (or the gate that must come
    // first), so a second launch never leaves the user with nothing on screen.
    void handleLaunchRequest(const QStringList& files);
    // Called when the application is about to quit: starts a new copy when a relaunch was
    // requested (the executable itself, with an argument list, no shell).
    void aboutToQuit(const std::function<void()>& releaseInstanceLock);

protected:
    // Where the desktop has no tray: notices Frambolt's windows going away.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MenuCommands menuCommands();
    // The menus' "Check for updates": opens the updates window and starts a user check.
    void checkForUpdatesFromMenu();
    // The account actions, over the cloud's authentication service where there is one; a
    // Google sign-in shows over the active window.
    void createAccounts();
    // The update check and installation, built right after the model.
    void createUpdates();
    // The constructor's parts, in the order it runs them.
    void createRecordingBar();
    // The window navigator with its editor windows, the asset opener, the quit flow and the
    // recording flow's view of the windows.
    void createWindowNavigator();
    // The main window with its sign-in page, and what the account gate asks of the windows.
    void createMainWindow();
    // The tray icon where the desktop has one; else the watch on the application's windows.
    void createTrayOrWatchWindows();
    // The menu is rebuilt when it opens and when the account or the recording changes.
    void followMenuSources();
    // The main window's capture settings get the menu's commands and the bar's toggle.
    void attachCaptureSettingsPopover();
    // The settings and updates windows the navigator opens, and the general settings' effects.
    void attachSettingsAndUpdatesWindows();
    // The main window was closed: with no editor open and no capture under way, the
    // recording bar comes back for a signed-in user.
    void mainWindowClosed();
    // A source selection is under way (from the bar, a menu or a resumed sign-in gate).
    bool selectionRunning() const;
    // Where the desktop has no tray the bar is the application's only way back in: whenever
    // no other window of it shows (and no capture is being selected or made), the bar comes
    // back for a signed-in user. Checked on the next turn of the event loop.
    void bringBarBackWhenAloneSoon();
    void bringBarBackWhenAlone();
    // The user put the bar away: where it was the last thing on screen, a toast says how to
    // bring it back.
    void barHiddenByUser();
    // A window of the application's own (not a tool window, popup or tip) is on screen.
    static bool anotherWindowShows();
    // Places a new editor window inside its screen's available area, clear of the bar.
    void placeEditorWindow(QWidget& window) const;
    void showMainWindow();
    void rebuildMenu();
    // The editors' stored settings: the model's settings file, or a private file for a model
    // whose settings live in memory only.
    QSettings& editorSettings();

    // The toasts' bubble, handed to the model's toast service, the editor windows and the file
    // manager commands; it outlives them all.
    ToastService m_toasts;
    // The one reader of the system's cameras: the bar's preview, the recorder and the editors'
    // lane recordings share it.
    std::shared_ptr<CameraSource> m_camera;
    // The model, then the flows made from its parts; they go in reverse.
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<AppFlows> m_flows;
    // Made once for the process's windows; outlives the editor windows that follow it.
    SystemSleepMonitor m_sleepMonitor;
    std::unique_ptr<AccountController> m_accounts;
    // The updates outlive the windows and the bar that show them.
    HttpClient m_updateHttp; // the update downloads; outlives the installer
    std::unique_ptr<UpdateCheck> m_updateCheck;
    std::unique_ptr<UpdateInstaller> m_updateInstaller;
    std::unique_ptr<UpdateInstallFlow> m_installFlow;
    std::unique_ptr<ReleasePublishingHost> m_releasePublishing;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<CaptureOverlayPanelManager> m_overlay;
    std::unique_ptr<ApplicationStartup> m_startup;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<WindowNavigator> m_navigator;
    std::unique_ptr<ProjectAssetOpener> m_opener;
    std::unique_ptr<QTemporaryDir> m_privateEditorSettingsFolder;
    std::unique_ptr<QSettings> m_privateEditorSettings;
    std::unique_ptr<ApplicationQuit> m_quit;
    QSystemTrayIcon* m_tray = nullptr;
    bool m_trayAvailable = false;
    bool m_barCheckPending = false;
    bool m_captureWasUnderWay = false;
    std::unique_ptr<CaptureHotKeys> m_hotKeys;
    std::unique_ptr<GeneralSettingsEffects> m_generalEffects;
};

} // namespace frambolt
