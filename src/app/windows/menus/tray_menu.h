#pragma once

#include "capture/capture_options.h"

#include <QString>
#include <QUrl>

#include <functional>

class QMenu;

namespace frambolt {

class AccountSession;
class AppUpdates;
class SettingsStore;
struct RecordingState;

// What the application menu shows beyond its commands; the parts outlive a build of the menu.
struct MenuState {
    // The global capture shortcuts beside the selection items.
    const SettingsStore& settings;
    const RecordingState& recording;
    const AccountSession& account;
    // The running version.
    const AppUpdates& updates;
};

// What the application's menu commands do; the shell fills them. A missing command leaves
// its item disabled.
struct MenuCommands {
    std::function<void()> showRecordingBar;
    std::function<void(CaptureMode)> startSelection;
    std::function<void()> pauseOrResumeRecording;
    std::function<void()> stopRecording;
    std::function<void()> showCode;
    std::function<void()> showLogs;
    std::function<void()> openFontLicenses;
    std::function<void()> checkForUpdates;
    std::function<void()> showSettings;
    std::function<void()> showPermissionsSetup;
    std::function<void()> showPreviousProjects;
    std::function<void()> openProject;
    std::function<void()> openLastProject;
    // A file chosen from a recent-files submenu.
    std::function<void(const QUrl&)> openRecentFile;
    std::function<void()> showAIUsage;
    std::function<void()> manageUsers;
    std::function<void()> logOut;
    std::function<void()> quit;
};

// Fills `menu` (cleared first) with the application menu for the current state:
// recording commands (the selection items show the stored global shortcuts), tools, projects
// with the recent-files submenus, the account block while signed in ("Manage Users"
// only for administrators), the version and "Quit app". The tray shows it; where there is no
// tray the main window's menu button does. Call again whenever the state changes.
void buildTrayMenu(QMenu& menu, const MenuState& state, const MenuCommands& commands);

// "Version <short> (<build>)" of the running application.
QString appVersionMenuTitle(const AppUpdates& updates);

} // namespace frambolt
