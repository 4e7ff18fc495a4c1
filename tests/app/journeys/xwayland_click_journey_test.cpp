// Clicks through the compositor on Frambolt's floating windows, where a Wayland desktop's user
// clicks them: the test's headless sway with its own XWayland, the application's windows on
// that XWayland, an X11 application (ffplay) and a Wayland one (foot) beneath them, and every
// click from the compositor's virtual pointer (support/virtual_pointer.h), which sway routes
// to the surface it draws under the pointer and XWayland then to the X window that X's
// stacking puts there. A raised X11 window lies above the application's in that stacking
// unless they restack themselves above it.
//
// The journey runs in a process of its own on the desktop's XWayland (app/support/
// xwayland_journey.h). The portal backend is the tests' (helpers/test_screen_cast_portal.cpp),
// then the desktop's own.
#include "app/support/editor_opening_test_support.h"
#include "app/support/xwayland_journey.h"
#include "app/windows/capture/capture_preview_card.h"
#include "app/windows/capture/capture_preview_panel.h"
#include "app/windows/capture/display_selection_view.h"
#include "app/windows/capture/recording_bar_widget.h"
#include "app/windows/capture/recording_hud_controls.h"
#include "app/windows/capture/region_selection_view.h"
#include "app/windows/capture/selection_action_button.h"
#include "app/windows/editor/editor_window.h"
#include "editor/shell/frambolt_editor_view.h"

#include "support/ffprobe_json.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace frambolt {
namespace {

using test::visibleTopLevel;

// The journey on the desktop with that portal backend, where the applications it starts beneath
// Frambolt's windows are installed.
void runTheJourney(test::PrivateWaylandDesktop::Backend backend, const QString& backendProgram)
{
    for (const QString& program : {QStringLiteral("ffplay"), QStringLiteral("foot")})
        if (QProcess::execute(QStringLiteral("sh"),
                              {QStringLiteral("-c"), QStringLiteral("command -v ") + program}) != 0)
            GTEST_SKIP() << program.toStdString() << " is not installed";
    test::runOnTheDesktopsXWayland(backend, backendProgram,
                                   QStringLiteral("XWaylandClickJourney.DISABLED_*"));
}

TEST(XWaylandClicks, TheStopStripAndTheBarTakeClicksOverARaisedX11Window)
{
    runTheJourney(test::PrivateWaylandDesktop::Backend::testService, {});
}

// The same through the desktop's own backend: the build of xdg-desktop-portal-wlr that
// scripts/setup makes, which streams on the headless compositor's renderer (the installed one
// does not; see scripts/setup).
TEST(XWaylandClicks, TheSameThroughTheDesktopsOwnPortalBackend)
{
    const QString program = test::builtDesktopPortalBackend();
    if (program.isEmpty())
        GTEST_SKIP() << "scripts/setup did not build xdg-desktop-portal-wlr here (it says why)";
    runTheJourney(test::PrivateWaylandDesktop::Backend::desktop, program);
}

// The journey, in the process started on the desktop's XWayland.
class XWaylandClickJourney : public test::XWaylandJourneyTest {
protected:
    void TearDown() override
    {
        XWaylandJourneyTest::TearDown();
        for (QProcess* application : {&x11App, &waylandApp}) {
            application->kill();
            application->waitForFinished(5000);
        }
    }

    // Both applications tiled side by side, each the size of half the screen.
    void startApplications() override
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& line : desktopEnvironment())
            environment.insert(line.section('=', 0, 0), line.section('=', 1));
        for (QProcess* application : {&x11App, &waylandApp})
            application->setProcessEnvironment(environment);
        x11App.start(QStringLiteral("ffplay"),
                     {QStringLiteral("-loglevel"), QStringLiteral("error"),
                      QStringLiteral("-window_title"), QStringLiteral("frambolt-x11-app"),
                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc=size=640x480:rate=10")});
        waylandApp.start(QStringLiteral("foot"),
                         {QStringLiteral("--title=frambolt-wayland-app"), QStringLiteral("sh"),
                          QStringLiteral("-c"), QStringLiteral("sleep 600")});
        ASSERT_TRUE(test::waitFor(
            [&] {
                return swaymsg(QStringLiteral("[title=\"frambolt-x11-app\"] focus")) &&
                       swaymsg(QStringLiteral("[title=\"frambolt-wayland-app\"] focus"));
            },
            20000));
    }
    // Raises and focuses the X11 application, as a click on it or the keyboard would, and
    // waits until the X server has it focused (the compositor raises it with the same batch).
    void raiseTheX11Application()
    {
        // From the Wayland one: the compositor raises an X11 window when it activates it.
        ASSERT_TRUE(swaymsg(QStringLiteral("[title=\"frambolt-wayland-app\"] focus")));
        ASSERT_TRUE(swaymsg(QStringLiteral("[title=\"frambolt-x11-app\"] focus")));
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        ASSERT_TRUE(x11 && x11->connection());
        xcb_connection_t* connection = x11->connection();
        const QSet<xcb_window_t> ours = [] {
            QSet<xcb_window_t> windows;
            for (QWindow* own : QGuiApplication::allWindows())
                if (own->handle())
                    windows.insert(xcb_window_t(own->winId()));
            return windows;
        }();
        EXPECT_TRUE(test::waitFor([&] {
            std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
                xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr),
                &std::free);
            return focus && focus->focus > XCB_INPUT_FOCUS_POINTER_ROOT &&
                   !ours.contains(focus->focus);
        })) << "the X11 application was not focused";
    }
    void grim(const QString& name) { saveScreenshot(name); }

    QProcess x11App;
    QProcess waylandApp;
};

TEST_F(XWaylandClickJourney, DISABLED_InnerStopOverARaisedAppThenTheBarWithTheCardUp)
{
    RecordingBarWidget& bar = *panel->bar();
    grim(QStringLiteral("xwayland-1-bar-over-two-apps"));

    // A display recording of a planned length, stopped from its strip after the X11
    // application was raised and focused.
    raiseTheX11Application();
    click(bar.modeButton(CaptureMode::display));
    DisplaySelectionView* display = openedPicker<DisplaySelectionView>();
    ASSERT_NE(display, nullptr) << logText();
    test::spinEventLoop(150); // first paint
    click(display->recordButton());
    ASSERT_TRUE(test::waitFor([&] { return isRecording(); }, 20000)) << logText();
    const QDateTime started = QDateTime::currentDateTimeUtc();
    RecordingHUDControls* strip = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (strip = visibleTopLevel<RecordingHUDControls>()); }));
    constexpr int plannedMs = 4000;
    ASSERT_TRUE(test::waitFor(
        [&] { return started.msecsTo(QDateTime::currentDateTimeUtc()) >= plannedMs - 1500; },
        plannedMs));
    raiseTheX11Application();
    ASSERT_TRUE(test::waitFor(
        [&] { return started.msecsTo(QDateTime::currentDateTimeUtc()) >= plannedMs; }, plannedMs));
    grim(QStringLiteral("xwayland-2-stop-strip-over-the-raised-app"));
    click(strip->stopButton());
    ASSERT_TRUE(test::waitFor([&] { return !isRecording(); }, 3000))
        << "STOP did not stop the recording";

    // The card and the bar: each of the bar's buttons opens its own picker.
    CapturePreviewPanel& card = shell->navigator().capturePreviewPanel();
    ASSERT_TRUE(test::waitFor([&] { return card.card() && card.panel()->isVisible(); }, 30000))
        << logText();
    ASSERT_TRUE(test::waitFor([&] { return panel->isVisible(); }, 30000)) << logText();
    test::spinEventLoop(300);
    grim(QStringLiteral("xwayland-3-card-and-bar"));
    click(bar.modeButton(CaptureMode::region));
    RegionSelectionView* area = openedPicker<RegionSelectionView>();
    EXPECT_NE(area, nullptr) << "the bar's Area opened no area picker";
    EXPECT_TRUE(shell->navigator().editorWindows().empty()) << "Area opened the editor";
    if (area) {
        grim(QStringLiteral("xwayland-4-area-picker"));
        test::pressKeys(QStringLiteral("Escape"));
        ASSERT_TRUE(test::waitFor([&] { return !visibleTopLevel<RegionSelectionView>(); }));
    }
    ASSERT_TRUE(test::waitFor([&] { return panel->isVisible(); }, 30000)) << logText();
    click(bar.modeButton(CaptureMode::display));
    display = openedPicker<DisplaySelectionView>();
    EXPECT_NE(display, nullptr) << "the bar's Display opened no display picker";
    EXPECT_TRUE(shell->navigator().editorWindows().empty()) << "Display opened the editor";
    if (display) {
        test::pressKeys(QStringLiteral("Escape"));
        ASSERT_TRUE(test::waitFor([&] { return !visibleTopLevel<DisplaySelectionView>(); }));
    }

    // The card's own button opens the take: as long as it was planned.
    ASSERT_TRUE(test::waitFor([&] { return card.card() && card.panel()->isVisible(); }, 30000))
        << "the card went with the pickers";
    grim(QStringLiteral("xwayland-5-card-after-the-pickers"));
    EditorWindow* editor =
        test::openTheCardsTakeInTheEditor(*shell, [this](const QWidget& widget) { click(widget); });
    ASSERT_NE(editor, nullptr) << logText();
    const QString take = test::screenTakeOf(*editor);
    ASSERT_TRUE(QFileInfo::exists(take)) << take.toStdString();
    const QJsonObject format = test::probeWithFfprobe(take).value("format").toObject();
    EXPECT_NEAR(format.value("duration").toString().toDouble(), plannedMs / 1000.0, 1.0);
    editor->close();
}

} // namespace
} // namespace frambolt
