/*
 * Builds the tray menu from a MenuState and a set of MenuCommands, then checks titles, enabled
 * states and shortcuts by position. The tests change settings, recording flags or the account
 * first and call buildTrayMenu afterwards, so a change shows up through a rebuild. The last test
 * goes further: it starts a separate tray program, docks a real icon in it, opens the menu with a
 * submenu and saves a picture. That one needs an X display and the trayer program.
 */
#include "app/windows/menus/tray_menu.h"

#include "app/model/app_model.h"
#include "app/model/account/account_texts.h"
#include "app/support/app_model_test_support.h"
#include "app/support/window_flow_doubles.h"
#include "app/support/menu_test_support.h"

#include "support/event_loop_waits.h"
#include "support/temp_home.h"

#include "project/file_system.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

class TrayMenuTest : public test::TempHomeTest {
protected:
    // Members are destroyed in reverse order, so the model and the recording flags outlive the
    // menu built from them.
    AppModel model{test::modelOptions(std::make_shared<MemorySecretStore>())};
    test::RecordingFlags capture;
    // What the shell's menu shows, with the recording flags of `capture`.
    MenuState menuState() const
    {
        // Put together anew for each build, so flags have to be set on capture before this is
        // called.
        return {model.settingsStore(), capture.recordingState(), model.accountSession(),
                model.appUpdates()};
    }
    QMenu menu;
    // Just two commands are filled in. The rest stay empty, which lets the first test tell enabled
    // items from disabled ones.
    MenuCommands commands = [] {
        MenuCommands c;
        c.showLogs = [] {};
        c.quit = [] {};
        return c;
    }();
};

TEST_F(TrayMenuTest, SignedOutMenuListsItsItemsInOrder)
{
    buildTrayMenu(menu, menuState(), commands);
    // Separators appear as "---" and count as positions, which matters for the indexes used below.
    // The version line comes from the same function the application offers, so a new version
    // number does not break the list.
    EXPECT_EQ(test::menuTitles(menu), (QStringList{"New recording...",
                                                   "Show Recording Bar",
                                                   "---",
                                                   "Select display",
                                                   "Select window",
                                                   "Select area",
                                                   "---",
                                                   "Show Code",
                                                   "Show Logs",
                                                   "Open Font Licenses",
                                                   "Check for updates...",
                                                   "Show settings",
                                                   "Show Permissions Setup",
                                                   "---",
                                                   "Show previous projects",
                                                   "---",
                                                   "Open project...",
                                                   "---",
                                                   "Open last project",
                                                   "Recent Projects",
                                                   "Recent Video Captures",
                                                   "Recent Image Captures",
                                                   "---",
                                                   appVersionMenuTitle(model.appUpdates()),
                                                   "---",
                                                   "Quit app"}));
    // Commands the shell did not provide are shown disabled.
    EXPECT_FALSE(menu.actions().at(0)->isEnabled());
    // Position 8 is "Show Logs", whose command the fixture provides; position 0, "New
    // recording...", has none.
    EXPECT_TRUE(menu.actions().at(8)->isEnabled());
    // The selection items show the global shortcuts (Command is Ctrl on this desktop).
    EXPECT_EQ(menu.actions().at(3)->shortcut(), QKeySequence("Ctrl+Shift+`"));
    EXPECT_EQ(menu.actions().at(4)->shortcut(), QKeySequence("Ctrl+Shift+1"));
    EXPECT_EQ(menu.actions().at(5)->shortcut(), QKeySequence("Ctrl+Shift+2"));
}

TEST_F(TrayMenuTest, SelectionShortcutsFollowTheStoredSettingsAndRebuildsLeaveNoSubmenus)
{
    // The stored key is cleaned before use: the leading space goes and Q remains. The modifier
    // value 8 | 4 turns into Meta and Alt.
    model.settingsStore().setValue("frambolt.shortcut.capture.key", " Q");
    model.settingsStore().setValue("frambolt.shortcut.capture.modifiers", 8 | 4);
    // This key is not accepted, so the default key 2 is used instead, while the stored modifier
    // value 0 still counts. The result is a bare "2", not the default Ctrl+Shift+2.
    model.settingsStore().setValue("frambolt.shortcut.recording.key", "é");
    model.settingsStore().setValue("frambolt.shortcut.recording.modifiers", 0);
    buildTrayMenu(menu, menuState(), commands);
    EXPECT_EQ(menu.actions().at(4)->shortcut(), QKeySequence("Meta+Alt+Q"));
    EXPECT_EQ(menu.actions().at(5)->shortcut(), QKeySequence("2"));

    // Fills the same menu a second time. No event loop runs here, so objects waiting for deferred
    // deletion go away only when those events are sent by hand. After that just the three
    // recent-files submenus of the latest build may remain, not six.
    buildTrayMenu(menu, menuState(), commands);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(menu.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly).size(), 3);
}

TEST_F(TrayMenuTest, RecordingAndAccountBlocksFollowTheModel)
{
    // With both flags set the recording counts as paused, so the menu offers to resume rather than
    // pause. The two items take positions 6 and 7, where the idle menu has a separator and "Show
    // Code".
    capture.setRecordingFlag(&RecordingState::isRecording, true);
    capture.setRecordingFlag(&RecordingState::isRecordingPaused, true);
    FramboltUserProfile profile;
    model.accountSession().applyAuthState(
        {FramboltAuthStatus::signedIn(),
         FramboltAuthenticatedUser{"u1", QStringLiteral("me@example.org"), {}}, profile});
    buildTrayMenu(menu, menuState(), commands);
    QStringList list = test::menuTitles(menu);
    EXPECT_EQ(list.mid(6, 2), (QStringList{"Resume recording", "Stop recording"}));
    const auto account = list.indexOf("Email: me@example.org");
    // indexOf gives -1 when the line is missing, and the slice below starts one entry earlier to
    // include the separator, so the index has to be above zero.
    ASSERT_GT(account, 0);
    // An untouched profile reads as the free plan with nothing used. The next reset depends on the
    // current date, so the expected text is computed with the helper instead of being written out.
    EXPECT_EQ(list.mid(account - 1, 7),
              (QStringList{"---", "Email: me@example.org", "Plan: Free", "AI: 0 / 50k",
                           "Reset: Monthly on the first day of the month",
                           "Next reset: " +
                               accountAINextResetDisplay(model.accountSession().userProfile()),
                           "Log out"}));

    // The same user is applied again with only this flag changed, so the extra item above "Log
    // out" can come from nothing else.
    profile.isAdminFlag = true;
    model.accountSession().applyAuthState(
        {FramboltAuthStatus::signedIn(),
         FramboltAuthenticatedUser{"u1", QStringLiteral("me@example.org"), {}}, profile});
    buildTrayMenu(menu, menuState(), commands);
    list = test::menuTitles(menu);
    EXPECT_EQ(list.at(list.indexOf("Log out") - 1), "Manage Users");
}

// A standalone system tray (trayer) on the test's own display for the life of the object,
// so QSystemTrayIcon has a host to dock in.
class SystemTrayHost {
public:
    // The screenshot test computes the area where the icon must dock from these two values, so the
    // tray and the expectation change together.
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 32;

    // A strip of kWidth by kHeight at the top right of the screen.
    SystemTrayHost()
    {
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        // start() returns before the program is known to run; a missing program shows up when
        // started() is called.
        m_process.start(QStringLiteral("trayer"),
                        {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                         QString::number(kWidth), "--height", QString::number(kHeight),
                         "--SetDockType", "false", "--SetPartialStrut", "false"});
    }
    ~SystemTrayHost()
    {
        // Asks the program to end and gives it up to five seconds. If it is still running then,
        // the QProcess destructor kills it.
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    // False when the program could not be launched or did not start within ten seconds.
    bool started() { return m_process.waitForStarted(10'000); }

private:
    QProcess m_process;
};

// The menu docked in a real tray, with its recent projects open: a picture for
// FRAMBOLT_SCREENSHOT_DIR (a temporary folder when unset) that shows the menu.
TEST_F(TrayMenuTest, ScreenshotWithRecentFiles)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "the tray needs the test's X display";
    SystemTrayHost host;
    ASSERT_TRUE(host.started()) << "trayer could not be started (scripts/setup installs it)";
    // A running process is not yet a usable tray: it first has to register with the display, so
    // this is waited for separately.
    ASSERT_TRUE(test::waitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 20'000));

    const QString projects = FileSystem::framboltProjectsDirectory()->toLocalFile();
    const QString captures = FileSystem::framboltOutputDirectory()->toLocalFile();
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    // Nothing is written, so there is no buffered data whose later flush could move the time. The
    // ASSERT leaves just this lambda when it fails, and it compiles because the lambda returns
    // void.
    const auto touch = [&](const QString& folder, const QString& name, int minutes) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setFileTime(base.addSecs(minutes * 60), QFileDevice::FileModificationTime);
    };
    // Eight projects, with number 8 the newest, are enough to show five entries and a "More" item
    // in the picture.
    for (int i = 0; i < 8; ++i)
        touch(projects, QStringLiteral("Product demo %1.zel").arg(i + 1), i);
    touch(captures, "recording-2026-12-14 09.12.mp4", 1);
    touch(captures, "screenshot-2026-12-14 09.15.png", 2);

    // Set before the build, so that the recent-file items have a command to call.
    commands.openRecentFile = [](const QUrl&) {};
    buildTrayMenu(menu, menuState(), commands);
    QPixmap iconPixmap(32, 32);
    iconPixmap.fill(Qt::red);
    // A tray icon needs an image to be shown, and a plain coloured square will do. The icon does
    // not own its context menu; the menu belongs to the fixture and outlives this local object.
    QSystemTrayIcon icon{QIcon(iconPixmap)};
    icon.setContextMenu(&menu);
    icon.show();
    // The icon docks in the tray's strip at the screen's top right.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // QRect::right() is the last column inside the rectangle, not the one after it. On a screen
    // 1920 wide it is 1919, so the strip starts at 1719 and needs 201 columns to reach the edge,
    // one more than the tray itself.
    const QRect trayStrip(screen.right() - SystemTrayHost::kWidth, 0, SystemTrayHost::kWidth + 1,
                          SystemTrayHost::kHeight);
    // contains() is false for a null rectangle, so the wait goes on while the icon has no place
    // yet.
    ASSERT_TRUE(test::waitFor([&] { return trayStrip.contains(icon.geometry()); }, 20'000))
        << "the icon never docked in the tray";

    // Where the tray opens the context menu: below the icon.
    menu.popup(icon.geometry().bottomLeft());
    // popup() returns at once, unlike exec(), so the menu may not be on screen yet.
    ASSERT_TRUE(test::waitFor([&] { return menu.isVisible(); }));
    QAction* recent = nullptr;
    for (QAction* action : menu.actions())
        if (action->text() == "Recent Projects")
            recent = action;
    ASSERT_TRUE(recent && recent->menu());
    // No mouse moves here, so the test highlights the parent item and opens its submenu itself.
    // The item's rectangle is relative to the menu and has to be mapped to screen coordinates.
    menu.setActiveAction(recent);
    recent->menu()->popup(menu.mapToGlobal(menu.actionGeometry(recent).topRight()));
    ASSERT_TRUE(test::waitFor([&] { return recent->menu()->isVisible(); }));
    // Lets pending paint events run, so the menus have their content before the picture is taken.
    QCoreApplication::processEvents();

    // Covers both menus plus ten pixels on each side. The margin also puts the picture's corner
    // outside the menus, which the colour check below uses as its background sample.
    const QRect area =
        menu.geometry().united(recent->menu()->geometry()).adjusted(-10, -10, 10, 10);
    // Window 0 means the whole screen, so both popups, which are separate windows, end up in one
    // picture.
    const QImage picture = QGuiApplication::primaryScreen()
                               ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                               .toImage();
    ASSERT_FALSE(picture.isNull());
    // The menus were drawn: the picture is not one flat colour.
    const QRgb corner = picture.pixel(0, 0);
    // Looks at every fourth pixel in both directions and stops at the first one that differs from
    // the corner.
    bool drawn = false;
    for (int y = 0; y < picture.height() && !drawn; y += 4)
        for (int x = 0; x < picture.width() && !drawn; x += 4)
            drawn = picture.pixel(x, y) != corner;
    EXPECT_TRUE(drawn);

    // The folder is deleted with this object, so without the environment variable the picture does
    // not outlast the test.
    QTemporaryDir scratch;
    const QString dir = qEnvironmentVariableIsSet("FRAMBOLT_SCREENSHOT_DIR")
                            ? qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR")
                            : scratch.path();
    EXPECT_TRUE(picture.save(QDir(dir).filePath("tray-menu-recent-projects.png")));
    // The submenu is closed before its parent, and both before the icon and then the tray are
    // destroyed at the end of the scope.
    recent->menu()->hide();
    menu.hide();
}

} // namespace
} // namespace frambolt
