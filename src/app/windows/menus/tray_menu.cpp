#include "app/windows/menus/tray_menu.h"

#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "app/model/account_texts.h"
#include "app/services/global_hot_key_registration.h"
#include "app/windows/menus/recent_files_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace frambolt {

namespace {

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

QAction* text(QMenu& menu, const QString& title)
{
    QAction* item = menu.addAction(title);
    item->setEnabled(false);
    return item;
}

} // namespace

QString appVersionMenuTitle(const AppModel& model)
{
    const FramboltAppVersion& version = model.appUpdates().currentAppVersion();
    return QStringLiteral("Version %1 (%2)").arg(version.shortVersion).arg(version.buildNumber);
}

void buildTrayMenu(QMenu& menu, const AppFlows& flows, const MenuCommands& c)
{
    const AppModel& model = flows.model();
    // Submenus of the previous build belong to the menu, which clear() does not delete.
    for (QMenu* submenu : menu.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        menu.removeAction(submenu->menuAction());
        submenu->deleteLater();
    }
    menu.clear();
    const ShortcutSettings shortcuts = ShortcutSettings::load(model.settingsStore());
    const RecordingState& recording = flows.captureFlow().recordingState();
    command(menu, QStringLiteral("New recording..."), c.showRecordingBar,
            QKeySequence(Qt::CTRL | Qt::META | Qt::Key_Return));
    command(menu, QStringLiteral("Show Recording Bar"), c.showRecordingBar);
    menu.addSeparator();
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
    if (recording.isRecording) {
        QAction* pause = command(menu,
                                 recording.isRecordingPaused ? QStringLiteral("Resume recording")
                                                             : QStringLiteral("Pause recording"),
                                 c.pauseOrResumeRecording);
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
    if (model.accountSession().hasAuthenticatedSession()) {
        menu.addSeparator();
        text(menu, QStringLiteral("Email: ") +
                       accountEmailDisplay(model.accountSession().authenticatedUser()));
        text(menu,
             QStringLiteral("Plan: ") + accountPlanDisplay(model.accountSession().userProfile()));
        command(menu,
                QStringLiteral("AI: ") +
                    accountAIUsageDisplay(model.accountSession().effectiveUsageSummary()),
                c.showAIUsage);
        text(menu, QStringLiteral("Reset: ") +
                       accountAIResetPlanDisplay(model.accountSession().userProfile()));
        text(menu, QStringLiteral("Next reset: ") +
                       accountAINextResetDisplay(model.accountSession().userProfile()));
        if (model.accountSession().hasAdminAccess())
            command(menu, QStringLiteral("Manage Users"), c.manageUsers);
        command(menu, QStringLiteral("Log out"), c.logOut);
    }
    menu.addSeparator();
    text(menu, appVersionMenuTitle(model));
    menu.addSeparator();
    command(menu, QStringLiteral("Quit app"), c.quit);
}

} // namespace frambolt
