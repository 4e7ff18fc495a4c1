#include "app/windows/main_window/main_window.h"

#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "app/windows/shell/application_shell.h"
#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"
#include "app/support/permission_shorthands.h"

#include "support/event_loop_waits.h"
#include "support/temp_home.h"
#include "support/window_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

#include <gtest/gtest.h>

#include <optional>

namespace frambolt {
namespace {

using Page = MainWindowController::Page;
using test::authorized;
using test::denied;

class MainWindowTest : public test::TempHomeTest {
protected:
    std::unique_ptr<test::ModelAndFlows> app;
    AppModel* model = nullptr;
    std::unique_ptr<MainWindow> window;

    void open(PermissionSnapshot permissions = PermissionSnapshot::allAuthorized())
    {
        app = std::make_unique<test::ModelAndFlows>(
            test::modelOptions(std::make_shared<MemorySecretStore>(), permissions));
        model = &app->model();
        window =
            std::make_unique<MainWindow>(mainWindowParts(app->model(), *app), nullptr, nullptr);
    }
    void signIn()
    {
        model->accountSession().applyAuthState(
            {FramboltAuthStatus::signedIn(),
             FramboltAuthenticatedUser{"u1", QStringLiteral("a@b.c"), {}}, FramboltUserProfile{}});
    }
    // Saves a picture of the window when FRAMBOLT_SCREENSHOT_DIR names a folder.
    void screenshot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        window->show();
        QCoreApplication::processEvents();
        window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
};

TEST_F(MainWindowTest, MissingPermissionShowsTheGuideAndClearsTheGate)
{
    open({authorized, denied, authorized, authorized});
    app->accountGate().presentAuthenticationGate(std::nullopt);
    window->contentAppeared();
    EXPECT_EQ(window->page(), Page::welcome);
    EXPECT_FALSE(app->accountGate().isAuthenticationGatePresented());
    screenshot("main-window-welcome");
}

// Under a window manager, which places the small window in the middle of the screen, a large
// page (the guide, the sign-in form) keeps the window there, whether it comes as the window
// first shows (the start of the application) or later (the guide opened from the menu), and
// does not grow the window from its top left corner towards the screen's edge.
TEST_F(MainWindowTest, ALargePageKeepsTheWindowInTheMiddleOfTheScreen)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the X11 platform";
    test::WindowManager manager;
    ASSERT_TRUE(manager.manages());
    for (const bool atShow : {true, false}) {
        SCOPED_TRACE(atShow ? "large page as the window shows" : "large page later");
        if (atShow)
            open({authorized, denied, authorized, authorized});
        else
            open();
        window->show();
        ASSERT_TRUE(test::waitFor([&] {
            return window->testAttribute(Qt::WA_Mapped) &&
                   window->frameGeometry() != window->geometry();
        }));
        if (!atShow) {
            test::spinEventLoop(200);
            ASSERT_NE(window->page(), Page::welcome);
            app->accountGate().showPermissionSetupGuide();
        }
        ASSERT_TRUE(test::waitFor([&] { return window->page() == Page::welcome; }));
        const QRect screenArea = window->screen()->availableGeometry();
        const auto where = [&] {
            const QRect frame = window->frameGeometry();
            return QStringLiteral("%1,%2 %3x%4 on %5x%6")
                .arg(frame.x())
                .arg(frame.y())
                .arg(frame.width())
                .arg(frame.height())
                .arg(screenArea.width())
                .arg(screenArea.height())
                .toStdString();
        };
        EXPECT_TRUE(test::waitFor([&] {
            const QRect frame = window->frameGeometry();
            // Within a title bar: a window not placed yet is centred before it has a frame.
            return frame.width() > 700 &&
                   (frame.center() - screenArea.center()).manhattanLength() <= 20;
        })) << where();
        EXPECT_TRUE(screenArea.contains(window->frameGeometry())) << where();
        window.reset();
        app.reset();
    }
}

// The size hints another X client (a window manager) reads: a tiling one floats a window whose
// minimum and maximum sizes are the same, at that size. The guide and the sign-in form have a
// fixed size, and so has the window while it shows one, whether the page comes as the window
// first shows or into the small window already shown (shown again then, as such a manager
// decides as a window maps); leaving the page gives the small window's hints back.
TEST_F(MainWindowTest, ALargePageFixesTheWindowsSizeHintsToThePage)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the X11 platform";
    test::WindowManager manager;
    ASSERT_TRUE(manager.manages());
    const auto hinted = [&](const char* which) -> std::optional<QSize> {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), QString::number(window->winId()),
                     QStringLiteral("WM_NORMAL_HINTS")});
        if (!xprop.waitForFinished(10000))
            return std::nullopt;
        const QRegularExpression line(
            QStringLiteral("program specified %1 size: (\\d+) by (\\d+)").arg(which));
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(xprop.readAll()));
        if (!match.hasMatch())
            return std::nullopt;
        return QSize(match.captured(1).toInt(), match.captured(2).toInt());
    };
    for (const bool atShow : {true, false}) {
        SCOPED_TRACE(atShow ? "large page as the window shows" : "large page later");
        if (atShow)
            open({authorized, denied, authorized, authorized});
        else
            open();
        window->show();
        ASSERT_TRUE(test::waitFor([&] { return window->testAttribute(Qt::WA_Mapped); }));
        if (!atShow) {
            test::spinEventLoop(200);
            ASSERT_NE(window->page(), Page::welcome);
            EXPECT_EQ(hinted("minimum"), QSize(360, 320));
            app->accountGate().showPermissionSetupGuide();
        }
        ASSERT_TRUE(test::waitFor([&] { return window->page() == Page::welcome; }));
        const QSize page = window->welcomePage()->size();
        std::optional<QSize> minimum;
        EXPECT_TRUE(test::waitFor([&] {
            minimum = hinted("minimum");
            return minimum && minimum->width() >= page.width() &&
                   minimum->height() >= page.height() && hinted("maximum") == minimum;
        })) << (minimum ? minimum->width() : -1)
            << "x" << (minimum ? minimum->height() : -1);
        // Shown whole, and still shown after it was mapped again.
        EXPECT_TRUE(test::waitFor([&] {
            return window->isVisible() && window->testAttribute(Qt::WA_Mapped) &&
                   window->size() == minimum;
        }));
        window->controller()->welcomeClosed(false);
        ASSERT_NE(window->page(), Page::welcome);
        ASSERT_NE(window->page(), Page::signIn);
        EXPECT_TRUE(test::waitFor(
            [&] { return hinted("minimum") == QSize(360, 320) && !hinted("maximum"); }));
        window.reset();
        app.reset();
    }
}

TEST_F(MainWindowTest, SignedOutUserMeetsTheSignInGateAfterTheFirstAuthState)
{
    open();
    window->contentAppeared();
    EXPECT_EQ(window->page(), Page::empty); // waiting for the first state
    model->accountSession().applyAuthState(
        {FramboltAuthStatus::signedOut(), std::nullopt, std::nullopt});
    EXPECT_EQ(window->page(), Page::signIn);
    screenshot("main-window-sign-in");
}

TEST_F(MainWindowTest, SignedInUserGetsTheRecordingBarAndTheWindowHides)
{
    open();
    int bars = 0, hides = 0;
    QObject::connect(window->controller(), &MainWindowController::showRecordingBarRequested,
                     [&] { ++bars; });
    QObject::connect(window->controller(), &MainWindowController::hideRequested, [&] { ++hides; });
    signIn();
    window->contentAppeared();
    EXPECT_EQ(window->page(), Page::empty);
    EXPECT_EQ(bars, 1);
    EXPECT_EQ(hides, 1);
}

TEST_F(MainWindowTest, ForcedGuideWinsOverTheLogsPanelAndIsConsumed)
{
    open();
    signIn();
    app->accountGate().showLogsWindow();
    EXPECT_EQ(window->page(), Page::logs);
    model->settingsStore().setValue("frambolt.permissions.setup.dismissed", true);
    app->accountGate().showPermissionSetupGuide();
    EXPECT_EQ(window->page(), Page::welcome);
    EXPECT_FALSE(model->settingsStore().value("frambolt.permissions.setup.forceShow").toBool());
    EXPECT_FALSE(model->settingsStore().value("frambolt.permissions.setup.dismissed").toBool());

    window->controller()->welcomeClosed(false);
    EXPECT_FALSE(model->settingsStore().value("frambolt.permissions.setup.dismissed").toBool());
    EXPECT_EQ(window->page(), Page::empty);
}

TEST_F(MainWindowTest, LogsPageListsLinesNewestFirstWithTheTimelineSummary)
{
    open();
    app->accountGate().showLogsWindow();
    window->contentAppeared();
    EXPECT_EQ(window->page(), Page::logs);
    model->appLog().appendLog("older");
    model->appLog().appendLog("newer");
    TimelineProject timeline = TimelineProject::empty("Session");
    TimelineClip clip;
    clip.name = "Intro";
    clip.duration = 12.46;
    timeline.tracks.front().clips = {clip, clip};
    timeline.tracks.front().clips.back().duration = 3.04;
    model->setTimeline(timeline);

    const QStringList logs = window->visibleLogLines();
    ASSERT_GE(logs.size(), 2);
    EXPECT_TRUE(logs.at(0).endsWith("] newer"));
    EXPECT_TRUE(logs.at(1).endsWith("] older"));
    const QStringList summary = window->visibleTimelineLines();
    EXPECT_EQ(summary.at(0), "Screen: 2 clip(s)");
    EXPECT_EQ(summary.at(1), "Intro    12.5s");
    EXPECT_EQ(summary.at(2), "Intro    3.0s");
    EXPECT_EQ(summary.at(3), "Camera: 0 clip(s)");
    screenshot("main-window-logs");
}

} // namespace
} // namespace frambolt
