/*
 * Builds the tray menu from an AppModel through buildTrayMenu and compares the resulting titles,
 * enabled states and shortcuts with what the model's state calls for. A test first brings the
 * shared model into a state (stored shortcut settings, recording flags, an auth state), then
 * builds into the shared menu, and builds again after a further change before it reads the menu
 * anew. The last test fills the project and capture folders with files and saves a picture of the
 * opened submenu; it is skipped unless a folder is named and the platform is xcb.
 */
#include "app/tray_menu.h"

#include "app/app_model.h"
#include "app_model_test_support.h"
#include "menu_test_support.h"

#include "support/temp_home.h"

#include "project/file_system.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

class TrayMenuTest : public test::TempHomeTest {
protected:
    // Declared before the menu, so the menu and whatever its actions hold are destroyed before the
    // model.
    AppModel model{test::modelOptions(std::make_shared<MemorySecretStore>())};
    QMenu menu;
    // Just these two commands are filled. The first test depends on it: it expects "New
    // recording..." disabled and "Show Logs" enabled.
    MenuCommands commands = [] {
        MenuCommands c;
        c.showLogs = [] {};
        c.quit = [] {};
        return c;
    }();
};

TEST_F(TrayMenuTest, SignedOutMenuListsItsItemsInOrder)
{
    buildTrayMenu(menu, model, commands);
    EXPECT_EQ(test::menuTitles(menu),
              (QStringList{"New recording...", "Show Recording Bar", "---", "Select display",
                           "Select window", "Select area", "---", "Show Code", "Show Logs",
                           "Open Font Licenses", "Check for updates...", "Show settings",
                           "Show Permissions Setup", "---", "Show previous projects", "---",
                           "Open project...", "---", "Open last project", "Recent Projects",
                           "Recent Video Captures", "Recent Image Captures", "---",
                           appVersionMenuTitle(model), "---", "Quit app"}));
    // Commands the shell did not provide are shown disabled.
    EXPECT_FALSE(menu.actions().at(0)->isEnabled());
    // Positions count the separators too: 0 to 2 are two items and a separator, so "Select
    // display" is 3 and "Show Logs" is 8. An item inserted above shifts these indexes.
    EXPECT_TRUE(menu.actions().at(8)->isEnabled());
    // The selection items show the global shortcuts (Command is Ctrl on this desktop).
    EXPECT_EQ(menu.actions().at(3)->shortcut(), QKeySequence("Ctrl+Shift+`"));
    EXPECT_EQ(menu.actions().at(4)->shortcut(), QKeySequence("Ctrl+Shift+1"));
    EXPECT_EQ(menu.actions().at(5)->shortcut(), QKeySequence("Ctrl+Shift+2"));
}

TEST_F(TrayMenuTest, SelectionShortcutsFollowTheStoredSettingsAndRebuildsLeaveNoSubmenus)
{
    // The key is stored with a leading space and must still come out as a bare Q.
    model.settingsStore().setValue("frambolt.shortcut.capture.key", " Q");
    // The modifiers are a bit mask: 8 | 4 is 12, expected below as Meta+Alt.
    model.settingsStore().setValue("frambolt.shortcut.capture.modifiers", 8 | 4);
    // "é" is not accepted as a key, so the key falls back to 2, while the stored modifiers 0 still
    // count as "none". The result is a plain 2, not Ctrl+Shift+2.
    model.settingsStore().setValue("frambolt.shortcut.recording.key", "é");
    model.settingsStore().setValue("frambolt.shortcut.recording.modifiers", 0);
    buildTrayMenu(menu, model, commands);
    EXPECT_EQ(menu.actions().at(4)->shortcut(), QKeySequence("Meta+Alt+Q"));
    EXPECT_EQ(menu.actions().at(5)->shortcut(), QKeySequence("2"));

    buildTrayMenu(menu, model, commands);
    // Objects released with deleteLater stay children until this event is delivered, and no event
    // loop runs here to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The three are the recent projects, video and image submenus. A rebuild that kept the old
    // ones would give 6.
    EXPECT_EQ(menu.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly).size(), 3);
}

TEST_F(TrayMenuTest, RecordingAndAccountBlocksFollowTheModel)
{
    model.setRecordingFlag(&RecordingState::isRecording, true);
    model.setRecordingFlag(&RecordingState::isRecordingPaused, true);
    FramboltUserProfile profile;
    model.applyAuthState({FramboltAuthStatus::signedIn(),
                          FramboltAuthenticatedUser{"u1", QStringLiteral("me@example.org"), {}}, profile});
    buildTrayMenu(menu, model, commands);
    QStringList list = test::menuTitles(menu);
    EXPECT_EQ(list.mid(6, 2), (QStringList{"Resume recording", "Stop recording"}));
    const auto account = list.indexOf("Email: me@example.org");
    // indexOf gives -1 for a missing row, and the separator before the row is read at account - 1.
    ASSERT_GT(account, 0);
    EXPECT_EQ(list.mid(account - 1, 7),
              (QStringList{"---", "Email: me@example.org", "Plan: Free", "AI: 0 / 50k",
                           "Reset: Monthly on the first day of the month",
                           "Next reset: " + model.accountAINextResetDisplay(), "Log out"}));

    // The flag is the one difference from the first sign-in, so the extra row comes from it.
    profile.isAdminFlag = true;
    model.applyAuthState({FramboltAuthStatus::signedIn(),
                          FramboltAuthenticatedUser{"u1", QStringLiteral("me@example.org"), {}}, profile});
    buildTrayMenu(menu, model, commands);
    list = test::menuTitles(menu);
    EXPECT_EQ(list.at(list.indexOf("Log out") - 1), "Manage Users");
}

// A picture of the menu with its recent projects open, for FRAMBOLT_SCREENSHOT_DIR.
TEST_F(TrayMenuTest, ScreenshotWithRecentFiles)
{
    const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR");
    // The picture is grabbed from the screen, so the menu has to be really shown there.
    if (dir.isEmpty() || QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "pictures only on request, on an X display";
    const QString projects = FileSystem::framboltProjectsDirectory()->toLocalFile();
    const QString captures = FileSystem::framboltOutputDirectory()->toLocalFile();
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    // Gives the files distinct, known times: "Product demo 1" gets the base time, "Product demo 8"
    // seven minutes later.
    const auto touch = [&](const QString& folder, const QString& name, int minutes) {
        QFile file(QDir(folder).filePath(name));
        // A failure here leaves just the lambda, not the test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Qt sets a file time on an open file, so this comes before the file closes at the end of
        // the lambda.
        file.setFileTime(base.addSecs(minutes * 60), QFileDevice::FileModificationTime);
    };
    for (int i = 0; i < 8; ++i)
        touch(projects, QStringLiteral("Product demo %1.zel").arg(i + 1), i);
    touch(captures, "recording-2026-12-14 09.12.mp4", 1);
    touch(captures, "screenshot-2026-12-14 09.15.png", 2);

    commands.openRecentFile = [](const QUrl&) {};
    buildTrayMenu(menu, model, commands);
    menu.popup(QPoint(40, 40));
    QCoreApplication::processEvents();
    QAction* recent = nullptr;
    for (QAction* action : menu.actions())
        if (action->text() == "Recent Projects")
            recent = action;
    ASSERT_TRUE(recent && recent->menu());
    menu.setActiveAction(recent);
    recent->menu()->popup(menu.mapToGlobal(menu.actionGeometry(recent).topRight()));
    // Several turns let both popups appear and paint before the grab.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    const QRect area = menu.geometry().united(recent->menu()->geometry()).adjusted(-10, -10, 10, 10);
    QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(QDir(dir).filePath("tray-menu-recent-projects.png"));
    recent->menu()->hide();
    menu.hide();
}

} // namespace
} // namespace frambolt
