// Clicks through the compositor on Frambolt's floating windows, where a Wayland desktop's user
// clicks them: the test's headless sway with its own XWayland, the application's windows on
// that XWayland, an X11 application (ffplay) and a Wayland one (foot) beneath them, and every
// click from the compositor's virtual pointer (support/virtual_pointer.h), which sway routes
// to the surface it draws under the pointer and XWayland then to the X window that X's
// stacking puts there. A raised X11 window lies above the application's in that stacking
// unless they restack themselves above it.
//
// The application connects to its X server once, at its start, so the journey runs in a
// process of its own started on the desktop's XWayland (the case run by the suite starts the
// desktop and that process; the case it runs is disabled otherwise). The portal backend is
// the tests' (helpers/test_screen_cast_portal.cpp), then the desktop's own.
#include "app/windows/capture/capture_preview_card.h"
#include "app/windows/capture/capture_preview_panel.h"
#include "app/windows/capture/display_selection_view.h"
#include "app/windows/capture/recording_bar_panel.h"
#include "app/windows/capture/recording_bar_widget.h"
#include "app/windows/capture/recording_hud_controls.h"
#include "app/windows/capture/region_selection_view.h"
#include "app/windows/capture/selection_action_button.h"
#include "app/windows/editor/editor_window.h"
#include "app/windows/shell/application_shell.h"
#include "app/windows/shell/live_capture_services.h"
#include "app/support/app_model_test_support.h"
#include "app/support/capture_ui_test_support.h"
#include "app/support/recording_test_support.h"
#include "capture/wayland/wayland_desktop_screen.h"
#include "editor/shell/frambolt_editor_view.h"
#include "platform/settings_store.h"

#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/fixtures.h"
#include "support/private_sound_server.h"
#include "support/private_wayland_desktop.h"
#include "support/temp_home.h"
#include "support/virtual_pointer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QFileInfo>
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

using test::centreOf;
using test::visibleTopLevel;

// The desktop's variables, one `NAME=VALUE` a line, handed to the journey's process.
constexpr char kDesktopVariable[] = "FRAMBOLT_TEST_XWAYLAND_DESKTOP";
const QSize kLayout(1280, 720);

// Starts the desktop with that portal backend and the journey's process on its XWayland.
void runTheJourney(test::PrivateWaylandDesktop::Backend backend, const QString& backendProgram)
{
    test::PrivateWaylandDesktop desktop(backend, {}, backendProgram, true);
    FRAMBOLT_REQUIRE_WAYLAND_DESKTOP(desktop);
    for (const QString& program : {QStringLiteral("ffplay"), QStringLiteral("foot")})
        if (QProcess::execute(QStringLiteral("sh"),
                              {QStringLiteral("-c"), QStringLiteral("command -v ") + program}) != 0)
            GTEST_SKIP() << program.toStdString() << " is not installed";
    QProcess journey;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), desktop.value(QStringLiteral("DISPLAY")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QString::fromLatin1(kDesktopVariable), desktop.environment().join('\n'));
    journey.setProcessEnvironment(environment);
    journey.setProcessChannelMode(QProcess::MergedChannels);
    journey.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_also_run_disabled_tests"),
                   QStringLiteral("--gtest_filter=XWaylandClickJourney.DISABLED_*")});
    ASSERT_TRUE(journey.waitForFinished(240000)) << "the journey did not end";
    const QString output = QString::fromUtf8(journey.readAll());
    EXPECT_EQ(journey.exitCode(), 0) << output.toStdString() << desktop.logTails().toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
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
    const QString program =
        test::sourceTreePath(QStringLiteral(".cache/xdg-desktop-portal-wlr/source/build/"
                                            "xdg-desktop-portal-wlr"));
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "scripts/setup did not build xdg-desktop-portal-wlr here (it says why)";
    runTheJourney(test::PrivateWaylandDesktop::Backend::desktop, program);
}

// The journey, in the process started on the desktop's XWayland.
class XWaylandClickJourney : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        const QString lines = qEnvironmentVariable(kDesktopVariable);
        if (lines.isEmpty())
            GTEST_SKIP() << "runs on the desktop that XWaylandClicks starts";
        desktopEnvironment = lines.split('\n');
        ASSERT_TRUE(desktopBus().isConnected());
        if (!sound.isRunning())
            GTEST_SKIP() << "pulseaudio could not be started";
        pointer = std::make_unique<test::VirtualPointer>(desktopEnvironment, kLayout);
        ASSERT_FALSE(pointer->isMissing()) << pointer->error().toStdString();
        ASSERT_TRUE(pointer->isRunning()) << pointer->error().toStdString();
        startApplications();

        previousSession = qgetenv("XDG_SESSION_TYPE");
        qputenv("XDG_SESSION_TYPE", "wayland");
        screen = std::make_shared<WaylandDesktopScreen>([this] { return desktopBus(); });
        AppModelOptions options = test::modelOptions(std::make_shared<MemorySecretStore>());
        options.services.give<AuthStateSource>(
            [] { return std::make_unique<SilentAuthStateSource>(); });
        options.services.give<ScreenCaptureHooks>(
            [this] { return makeLiveScreenCapture(SettingsStore::isolated(), screen); });
        options.services.give<PointerTrace>([this] { return makeLivePointerTrace(screen); });
        options.dialogs = std::make_shared<test::FirstChoiceDialogs>();
        shell = std::make_unique<ApplicationShell>(std::move(options));
        test::signInForShortRecordings(shell->model());
        panel = dynamic_cast<RecordingBarPanel*>(&shell->recordingBar());
        ASSERT_NE(panel, nullptr);
        shell->start();
        ASSERT_TRUE(test::waitFor([&] { return panel->isVisible() && panel->bar()->isVisible(); }))
            << logText();
    }
    void TearDown() override
    {
        shell.reset();
        if (screen)
            screen->close();
        for (QProcess* application : {&x11App, &waylandApp}) {
            application->kill();
            application->waitForFinished(5000);
        }
        if (!previousSession.isNull())
            qputenv("XDG_SESSION_TYPE", previousSession);
    }

    QString desktopValue(const QString& name) const
    {
        for (const QString& line : desktopEnvironment)
            if (line.startsWith(name + QLatin1Char('=')))
                return line.mid(name.size() + 1);
        return {};
    }
    QDBusConnection desktopBus() const
    {
        return QDBusConnection::connectToBus(
            desktopValue(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")),
            QStringLiteral("frambolt-xwayland-desktop"));
    }
    bool swaymsg(const QString& command) const
    {
        return QProcess::execute(
                   QStringLiteral("swaymsg"),
                   {QStringLiteral("-s"), desktopValue(QStringLiteral("SWAYSOCK")), command}) == 0;
    }
    // Both applications tiled side by side, each the size of half the screen.
    void startApplications()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& line : desktopEnvironment)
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
        EXPECT_TRUE(test::waitFor([&] {
            std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
                xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr),
                &std::free);
            return focus && focus->focus > XCB_INPUT_FOCUS_POINTER_ROOT &&
                   !ownWindows().contains(focus->focus);
        })) << "the X11 application was not focused";
    }
    static QSet<xcb_window_t> ownWindows()
    {
        QSet<xcb_window_t> ours;
        for (QWindow* own : QGuiApplication::allWindows())
            if (own->handle())
                ours.insert(xcb_window_t(own->winId()));
        return ours;
    }
    // The X server's top-level windows, front first, as xwininfo lists the root's children.
    static QString xStacking()
    {
        QProcess tree;
        tree.start(QStringLiteral("xwininfo"),
                   {QStringLiteral("-root"), QStringLiteral("-children")});
        tree.waitForFinished(10000);
        return QString::fromUtf8(tree.readAllStandardOutput());
    }
    // Whether `window` is drawn (the toolkit has been told it is exposed, after the compositor
    // mapped its surface) and no other application's window lies above it in the X stacking,
    // where XWayland looks for the window a click goes to.
    static bool isAboveOtherApplications(const QWidget& window)
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return false;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr),
            &std::free);
        if (!tree)
            return false;
        const QSet<xcb_window_t> ours = ownWindows();
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
            if (children[i] == xcb_window_t(window.winId()))
                return window.windowHandle() && window.windowHandle()->isExposed();
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                xcb_get_window_attributes_reply(
                    connection, xcb_get_window_attributes(connection, children[i]), nullptr),
                &std::free);
            if (!ours.contains(children[i]) && attributes &&
                attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                return false;
        }
        return false;
    }
    void grim(const QString& name)
    {
        const QString folder = qEnvironmentVariable("FRAMBOLT_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QProcess shot;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& line : desktopEnvironment)
            environment.insert(line.section('=', 0, 0), line.section('=', 1));
        shot.setProcessEnvironment(environment);
        shot.start(QStringLiteral("grim"), {folder + QLatin1Char('/') + name + ".png"});
        shot.waitForFinished(10000);
    }

    bool isRecording() { return shell->flows().captureFlow().recordingState().isRecording; }
    std::string logText() const { return shell->model().appLog().logs().join('\n').toStdString(); }
    template <typename Picker>
    Picker* openedPicker()
    {
        Picker* picker = nullptr;
        test::waitFor(
            [&] {
                picker = visibleTopLevel<Picker>();
                return picker && picker->holdsKeyboard();
            },
            30000);
        return picker;
    }
    // Clicks at the widget's centre as a hand does: once its window lies above the other
    // applications' (a hand is not faster than the restack), the pointer comes from elsewhere,
    // and the button is pressed once the widget has the pointer over it.
    void click(const QWidget& widget)
    {
        EXPECT_TRUE(test::waitFor([&] { return isAboveOtherApplications(*widget.window()); }, 3000))
            << "a window of another application lies above the one clicked\n"
            << xStacking().toStdString();
        const QPoint at = centreOf(widget);
        ASSERT_TRUE(pointer->move(at + QPoint(at.x() > 40 ? -30 : 30, 0)))
            << pointer->error().toStdString();
        ASSERT_TRUE(pointer->move(at)) << pointer->error().toStdString();
        EXPECT_TRUE(test::waitFor([&] { return widget.underMouse(); }, 3000))
            << "the pointer did not reach the widget";
        ASSERT_TRUE(pointer->click(at)) << pointer->error().toStdString();
    }

    QStringList desktopEnvironment;
    test::PrivateSoundServer sound{test::PrivateSoundServer::nullSinkOnly()};
    std::unique_ptr<test::VirtualPointer> pointer;
    QProcess x11App;
    QProcess waylandApp;
    QByteArray previousSession;
    std::shared_ptr<WaylandDesktopScreen> screen;
    std::unique_ptr<ApplicationShell> shell;
    RecordingBarPanel* panel = nullptr;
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
    QAbstractButton* open = card.card()->button(QStringLiteral("Open in Editor"));
    ASSERT_NE(open, nullptr);
    grim(QStringLiteral("xwayland-5-card-after-the-pickers"));
    click(*open);
    ASSERT_TRUE(
        test::waitFor([&] { return shell->navigator().editorWindows().size() == 1; }, 15000))
        << logText();
    auto* editor = qobject_cast<EditorWindow*>(shell->navigator().editorWindows().back());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return editor->editor().hasStarted(); }, 30000));
    QString take;
    for (const TimelineTrack& track : editor->session().timeline.tracks)
        if (track.kind == TimelineTrackKind::screen && !track.clips.empty())
            take = track.clips[0].sourceURL.toLocalFile();
    ASSERT_TRUE(QFileInfo::exists(take)) << take.toStdString();
    const QJsonObject format = test::probeWithFfprobe(take).value("format").toObject();
    EXPECT_NEAR(format.value("duration").toString().toDouble(), plannedMs / 1000.0, 1.0);
    editor->close();
}

} // namespace
} // namespace frambolt
