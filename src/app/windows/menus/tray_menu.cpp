/*
 * Fills the tray menu from the current application state. Each build first empties the menu, then
 * adds the capture, recording, tool, project, recent-work, account and version entries in a fixed
 * order. Titles and enabled flags are a snapshot: nothing here follows later changes, so the menu
 * has to be built again to show a new recording or account state. A command whose callback is
 * empty still appears, but disabled. The callbacks are copied into the items, so the MenuCommands
 * object need not outlive the build.
 */
#include "app/windows/menus/tray_menu.h"

#include "app/model/account/account_session.h"
#include "app/model/state/app_model_state.h"
#include "app/model/updates/app_updates.h"
#include "app/model/account/account_texts.h"
#include "app/services/global_hot_key_registration.h"
#include "app/windows/menus/recent_files_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace frambolt {

namespace {

// The enabled flag comes from whether `action` holds a function. Nothing is connected for an empty
// one, as invoking it would throw. The default shortcut is an empty key sequence, which means
// none.
QAction* command(QMenu& menu, const QString& title, const std::function<void()>& action,
                 const QKeySequence& shortcut = {})
{
    QAction* item = menu.addAction(title);
    item->setShortcut(shortcut);
    item->setEnabled(static_cast<bool>(action));
    if (action)
        QObject::connect(item, &QAction::triggered, &menu, [action] { action(); });
    return item;
}

// A disabled item serves as a plain line of information: it shows its title but cannot be
// triggered.
QAction* text(QMenu& menu, const QString& title)
{
    QAction* item = menu.addAction(title);
    item->setEnabled(false);
    return item;
}

} // namespace

// A short version of 1.4 with build number 87 reads "Version 1.4 (87)".
QString appVersionMenuTitle(const AppUpdates& updates)
{
    const FramboltAppVersion& version = updates.currentAppVersion();
    return QStringLiteral("Version %1 (%2)").arg(version.shortVersion).arg(version.buildNumber);
}

void buildTrayMenu(QMenu& menu, const MenuState& state, const MenuCommands& c)
{
    const AccountSession& account = state.account;
    // Submenus of the previous build belong to the menu, which clear() does not delete.
    for (QMenu* submenu : menu.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The submenu's own action is taken out at once, while deletion waits for the event loop,
        // so a submenu still in use further up the call stack survives until control returns
        // there. The search covers direct children only: a nested "More" menu is deleted along
        // with its parent.
        menu.removeAction(submenu->menuAction());
        submenu->deleteLater();
    }
    menu.clear();
    // Loaded at each build, so changed selection shortcuts show up the next time the menu is
    // filled.
    const ShortcutSettings shortcuts = ShortcutSettings::load(state.settings);
    const RecordingState& recording = state.recording;
    command(menu, QStringLiteral("New recording..."), c.showRecordingBar,
            QKeySequence(Qt::CTRL | Qt::META | Qt::Key_Return));
    command(menu, QStringLiteral("Show Recording Bar"), c.showRecordingBar);
    menu.addSeparator();
    // Binds a capture mode to the shared callback. An empty callback must be passed on as an empty
    // function: a lambda wrapped around it would count as set, and the item would be enabled and
    // throw when clicked.
    const auto selection = [&](CaptureMode mode) -> std::function<void()> {
        if (!c.startSelection)
            return {};
        return [start = c.startSelection, mode] { start(mode); };
    };
    command(menu, QStringLiteral("Select display"), selection(CaptureMode::display),
            selectionKeySequence(shortcuts, CaptureMode::display));
    command(menu, QStringLiteral("Select window"), selection(CaptureMode::window),
            selectionKeySequence(shortcuts, CaptureMode::window));
    command(menu, QStringLiteral("Select area"), selection(CaptureMode::region),
            selectionKeySequence(shortcuts, CaptureMode::region));
    // The pause and stop entries exist only during a recording; otherwise the section ends after
    // the three selection commands.
    if (recording.isRecording) {
        QAction* pause = command(menu,
                                 recording.isRecordingPaused ? QStringLiteral("Resume recording")
                                                             : QStringLiteral("Pause recording"),
                                 c.pauseOrResumeRecording);
        // Keeps the disabled state that command() gives when there is no callback, and also blocks
        // the item while a stop or a pause change is under way, so a second request cannot be sent
        // from here in the meantime.
        pause->setEnabled(pause->isEnabled() && !recording.isStoppingRecording &&
                          !recording.isChangingRecordingPauseState);
        command(menu, QStringLiteral("Stop recording"), c.stopRecording);
    }
    menu.addSeparator();
    command(menu, QStringLiteral("Show Code"), c.showCode);
    command(menu, QStringLiteral("Show Logs"), c.showLogs);
    command(menu, QStringLiteral("Open Font Licenses"), c.openFontLicenses);
    command(menu, QStringLiteral("Check for updates..."), c.checkForUpdates);
    command(menu, QStringLiteral("Show settings"), c.showSettings,
            QKeySequence(Qt::CTRL | Qt::Key_Comma));
    command(menu, QStringLiteral("Show Permissions Setup"), c.showPermissionsSetup);
    menu.addSeparator();
    command(menu, QStringLiteral("Show previous projects"), c.showPreviousProjects);
    menu.addSeparator();
    command(menu, QStringLiteral("Open project..."), c.openProject,
            QKeySequence(Qt::CTRL | Qt::Key_O));
    menu.addSeparator();
    command(menu, QStringLiteral("Open last project"), c.openLastProject,
            QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
    // Recent work (what a dock menu offers on other desktops), read from disk at each build.
    appendRecentFilesMenus(menu, c.openRecentFile);
    // Signed out, the whole block is left out, including its separator. Its texts come from the
    // session as it stands now.
    if (account.hasAuthenticatedSession()) {
        menu.addSeparator();
        text(menu, QStringLiteral("Email: ") + accountEmailDisplay(account.authenticatedUser()));
        text(menu, QStringLiteral("Plan: ") + accountPlanDisplay(account.userProfile()));
        // Unlike the lines around it, the usage line is a command, because clicking it runs
        // showAIUsage; with no such callback it looks like plain text.
        command(menu,
                QStringLiteral("AI: ") + accountAIUsageDisplay(account.effectiveUsageSummary()),
                c.showAIUsage);
        text(menu, QStringLiteral("Reset: ") + accountAIResetPlanDisplay(account.userProfile()));
        text(menu,
             QStringLiteral("Next reset: ") + accountAINextResetDisplay(account.userProfile()));
        // Without admin access the entry is missing altogether rather than disabled.
        if (account.hasAdminAccess())
            command(menu, QStringLiteral("Manage Users"), c.manageUsers);
        command(menu, QStringLiteral("Log out"), c.logOut);
    }
    menu.addSeparator();
    text(menu, appVersionMenuTitle(state.updates));
    menu.addSeparator();
    command(menu, QStringLiteral("Quit app"), c.quit);
}

} // namespace frambolt
