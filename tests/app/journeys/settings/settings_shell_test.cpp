// The settings window in the running shell: reachable from the menu and the recording bar,
// the autostart entry in line with the stored setting from the start, and the taskbar entry
// of the main and settings windows as another X client (xprop) sees it.
#include "app/windows/shell/application_shell.h"

#include "app/windows/capture/capture_options_panel.h"
#include "app/windows/capture/recording_bar_panel.h"
#include "app/windows/settings/frambolt_settings_view.h"
#include "app/windows/settings/settings_tabs.h"
#include "app/support/app_model_test_support.h"
#include "app/support/recording_test_support.h"

#include "support/event_loop_waits.h"
#include "support/temp_home.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

namespace frambolt {
namespace {

// Fixture whose tests build the shell themselves through makeShell(), so a test can first write
// settings into the temporary home and can start the shell a second time on the same files.
class SettingsShellTest : public test::TempHomeTest {
protected:
    // The assignment constructs the new shell before it drops the old one. A test that restarts
    // the shell therefore calls shell.reset() first, or two shells would run on one home for a
    // moment.
    void makeShell()
    {
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        options.services.give<AuthStateSource>(
            [] { return std::make_unique<SilentAuthStateSource>(); });
        shell = std::make_unique<ApplicationShell>(std::move(options));
    }
    void TearDown() override { shell.reset(); }

    QAction* menuItem(const QString& title)
    {
        // No menu pops up here, so the signal is sent by hand to let the menu bring its items up
        // to date. The text must match exactly, and nullptr means that no item has it.
        emit shell->menu().aboutToShow();
        for (QAction* action : shell->menu().actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }
    // The window's _NET_WM_STATE as xprop prints it.
    static QString netWmState(QWidget& window)
    {
        // A separate process asks the X server, so the answer is what other clients see and not
        // what Qt remembers. winId() creates the native window if there is none yet. The call
        // blocks for up to ten seconds, and a timeout is recorded as a failure without ending the
        // test.
        QProcess xprop;
        xprop.start("xprop", {"-id", QString::number(window.winId()), "_NET_WM_STATE"});
        EXPECT_TRUE(xprop.waitForFinished(10000));
        return QString::fromUtf8(xprop.readAllStandardOutput());
    }
    // Log lines carry a time stamp: "[HH:mm:ss] <line>".
    int logCount(const QString& line) const
    {
        // The "] " in front ties the match to the whole line: "[10:15:00] Taskbar entry hidden"
        // counts, an entry with other words between the stamp and that text does not.
        const QStringList logs = shell->model().appLog().logs();
        return static_cast<int>(std::count_if(logs.begin(), logs.end(), [&](const QString& entry) {
            return entry.endsWith(QStringLiteral("] ") + line);
        }));
    }

    std::unique_ptr<ApplicationShell> shell;
};

TEST_F(SettingsShellTest, MenuAndRecordingBarOpenTheOneSettingsWindow)
{
    makeShell();
    QAction* show = menuItem("Show settings");
    ASSERT_NE(show, nullptr);
    ASSERT_TRUE(show->isEnabled());
    // Another tab is selected first, so finding General afterwards shows that the menu chose it.
    shell->model().setSettingsSelectedTab(FramboltSettingsTab::sound);
    show->trigger();
    // The pointer is kept across close() and compared at the end, so the test relies on the window
    // being hidden, not deleted, when it closes.
    QWidget* window = shell->navigator().settingsWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return window->isVisible(); }));
    // The menu opens it on the General tab.
    EXPECT_EQ(shell->model().settingsSelectedTab(), FramboltSettingsTab::general);
    window->close();

    test::signInForShortRecordings(shell->model());
    auto* panel = dynamic_cast<RecordingBarPanel*>(&shell->recordingBar());
    ASSERT_NE(panel, nullptr);
    panel->show();
    // The options panel need not exist right after show(), and the next step dereferences it.
    ASSERT_TRUE(test::waitFor([&] { return panel->options() != nullptr; }));
    panel->options()->openFullSettingsButton().click();
    ASSERT_TRUE(test::waitFor([&] { return window->isVisible(); }));
    EXPECT_EQ(shell->navigator().settingsWindow(), window);
}

TEST_F(SettingsShellTest, AutostartEntryFollowsTheSettingFromTheStart)
{
    const QString entry = home.filePath(".config/autostart/frambolt.desktop");
    {
        // The store is synced and closed in its own block, so the value is in the file before the
        // shell reads it.
        const auto store = SettingsStore::openStandard();
        store->setValue("frambolt.launchAtLogin", true);
        store->sync();
    }
    makeShell();
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The newline in front pins the match to the start of a line, which keeps out a key such as
    // TryExec. The one behind it rules out arguments after the path.
    EXPECT_TRUE(QString::fromUtf8(file.readAll())
                    .contains("\nExec=" + QCoreApplication::applicationFilePath() + "\n"));
    file.close();
    shell->model().settingsStore().setValue("frambolt.launchAtLogin", false);
    // There is no wait here: the entry has to be gone by the time setValue() returns.
    EXPECT_FALSE(QFile::exists(entry));

    // An entry left behind while the setting is off goes at the next start.
    ASSERT_TRUE(QDir().mkpath(home.filePath(".config/autostart")));
    // The temporary QFile creates an empty file and closes it at the end of the statement. Its
    // content plays no part, only its presence.
    ASSERT_TRUE(QFile(entry).open(QIODevice::WriteOnly));
    shell.reset();
    makeShell();
    EXPECT_FALSE(QFile::exists(entry));
}

TEST_F(SettingsShellTest, HiddenTaskbarEntryMarksTheMainAndSettingsWindows)
{
    if (QStandardPaths::findExecutable("xprop").isEmpty())
        GTEST_SKIP() << "needs xprop";
    makeShell();
    QWidget& main = shell->mainWindow();
    main.show();
    ASSERT_TRUE(test::waitFor([&] { return main.windowHandle()->isExposed(); }));
    EXPECT_FALSE(netWmState(main).contains("_NET_WM_STATE_SKIP_TASKBAR"));

    // The count is taken just before the change, so lines logged during the start do not matter
    // and one change must add exactly one line.
    const int hiddenBefore = logCount("Taskbar entry hidden");
    // The stored key has the opposite sense of the switch: false hides the entry.
    shell->model().settingsStore().setValue("frambolt.showInDock", false);
    EXPECT_EQ(logCount("Taskbar entry hidden"), hiddenBefore + 1);
    EXPECT_TRUE(netWmState(main).contains("_NET_WM_STATE_SKIP_TASKBAR"));

    // The settings window opens without a taskbar entry as well, and keeps it after a reopen.
    shell->navigator().openSettingsWindow(FramboltSettingsTab::general);
    QWidget* settings = shell->navigator().settingsWindow();
    ASSERT_TRUE(test::waitFor([&] { return settings->windowHandle()->isExposed(); }));
    EXPECT_TRUE(netWmState(*settings).contains("_NET_WM_STATE_SKIP_TASKBAR"));
    // A window manager may drop _NET_WM_STATE when a window is withdrawn, so the state has to be
    // applied again on the next show.
    settings->hide();
    shell->navigator().openSettingsWindow(std::nullopt);
    ASSERT_TRUE(test::waitFor([&] { return settings->windowHandle()->isExposed(); }));
    EXPECT_TRUE(netWmState(*settings).contains("_NET_WM_STATE_SKIP_TASKBAR"));

    shell->model().settingsStore().setValue("frambolt.showInDock", true);
    EXPECT_FALSE(netWmState(main).contains("_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_FALSE(netWmState(*settings).contains("_NET_WM_STATE_SKIP_TASKBAR"));
}

} // namespace
} // namespace frambolt
