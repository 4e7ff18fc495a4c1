// Recordings from the floating bar on a Wayland desktop, end to end: the in-process application
// with its real screen recorder, pickers, HUD and preview card, recording through the portal of
// the tests' headless desktop (its chooser, Screenshot portal and PipeWire stream real, from the
// tests' own backend: see tests/capture/wayland/wayland_recording_test.cpp), xdotool input and
// the real ffmpeg. The windows are on the test's Xvfb, standing in for the desktop's XWayland
// (Frambolt's windows are X11 windows there too; the test desktop runs no XWayland), whose
// 1920x1080 screen shows the desktop's 1280x720 monitor stretched.
#include "app/windows/capture/capture_preview_card.h"
#include "app/windows/capture/capture_preview_panel.h"
#include "app/windows/capture/desktop_wait_window.h"
#include "app/windows/capture/display_selection_view.h"
#include "app/windows/capture/recording_bar_panel.h"
#include "app/windows/capture/recording_bar_widget.h"
#include "app/windows/capture/recording_hud_controls.h"
#include "app/windows/capture/region_selection_view.h"
#include "app/windows/capture/selection_action_button.h"
#include "app/windows/capture/window_selection_view.h"
#include "app/windows/editor/editor_window.h"
#include "app/windows/shell/application_shell.h"
#include "app/windows/shell/live_capture_services.h"
#include "app/support/wayland_application_options.h"
#include "app/support/editor_opening_test_support.h"
#include "app/support/app_model_test_support.h"
#include "app/support/capture_ui_test_support.h"
#include "app/support/recording_test_support.h"
#include "capture/wayland/wayland_desktop_screen.h"
#include "editor/model/screen/screen_cursor_rules.h"
#include "editor/shell/frambolt_editor_view.h"
#include "platform/settings_store.h"
#include "project/mouse_trace_zoom_service.h"

#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/private_sound_server.h"
#include "support/private_wayland_desktop.h"
#include "support/temp_home.h"

#include <QColor>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <chrono>

namespace frambolt {
namespace {

using test::centreOf;
using test::visibleTopLevel;

class WaylandRecordingBarJourney : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        FRAMBOLT_REQUIRE_WAYLAND_DESKTOP(desktop);
        if (!sound.isRunning())
            GTEST_SKIP() << "pulseaudio could not be started";
        // The session the application sees; the desktop's bus is handed in below.
        previousSession = qgetenv("XDG_SESSION_TYPE");
        qputenv("XDG_SESSION_TYPE", "wayland");
        // The desktop's compositor, for what the application starts there (wl-copy).
        previousDisplay = qgetenv("WAYLAND_DISPLAY");
        qputenv("WAYLAND_DISPLAY", desktop.waylandSocket().toLocal8Bit());
        screen = std::make_shared<WaylandDesktopScreen>([this] { return desktop.bus(); });
        AppModelOptions options = test::waylandApplicationOptions(screen);
        shell = std::make_unique<ApplicationShell>(std::move(options));
        test::signInForShortRecordings(shell->model());
        panel = dynamic_cast<RecordingBarPanel*>(&shell->recordingBar());
        ASSERT_NE(panel, nullptr);
        beforeTheBarShows();
        shell->start();
        ASSERT_TRUE(test::waitFor([&] { return panel->isVisible() && panel->bar()->isVisible(); }))
            << logText();
    }
    void TearDown() override
    {
        shell.reset();
        if (screen)
            screen->close();
        if (previousSession.isNull())
            qunsetenv("XDG_SESSION_TYPE");
        else
            qputenv("XDG_SESSION_TYPE", previousSession);
        if (previousDisplay.isNull())
            qunsetenv("WAYLAND_DISPLAY");
        else
            qputenv("WAYLAND_DISPLAY", previousDisplay);
    }

    virtual void beforeTheBarShows() {}
    AppFlows& flows() { return shell->flows(); }
    bool isRecording() { return flows().captureFlow().recordingState().isRecording; }
    std::string logText() const { return shell->model().appLog().logs().join('\n').toStdString(); }
    void recordFor(double seconds)
    {
        const QDateTime from = QDateTime::currentDateTimeUtc();
        ASSERT_TRUE(test::waitFor(
            [&] { return from.msecsTo(QDateTime::currentDateTimeUtc()) >= seconds * 1000; },
            int(seconds * 1000) + 5000));
    }
    template <typename Picker>
    Picker* openedPicker()
    {
        Picker* picker = nullptr;
        EXPECT_TRUE(test::waitFor(
            [&] {
                picker = visibleTopLevel<Picker>();
                return picker && picker->holdsKeyboard();
            },
            30000))
            << logText();
        return picker;
    }
    // Stops the recording from the HUD's strip and waits for the preview card.
    CapturePreviewCardView* stopFromTheStrip(RecordingHUDControls& strip)
    {
        test::clickAt(centreOf(strip.stopButton()));
        EXPECT_TRUE(test::waitFor([&] { return !isRecording(); }, 15000)) << logText();
        CapturePreviewPanel& card = shell->navigator().capturePreviewPanel();
        EXPECT_TRUE(test::waitFor([&] { return card.card() && card.panel()->isVisible(); }, 30000))
            << logText();
        return card.card();
    }

    test::PrivateWaylandDesktop desktop{test::PrivateWaylandDesktop::Backend::testService};
    test::PrivateSoundServer sound{test::PrivateSoundServer::nullSinkOnly()};
    QByteArray previousSession;
    QByteArray previousDisplay;
    std::shared_ptr<WaylandDesktopScreen> screen;
    std::unique_ptr<ApplicationShell> shell;
    RecordingBarPanel* panel = nullptr;
};

TEST_F(WaylandRecordingBarJourney, AnAreaOverTheStillThenADisplayStoppedFromItsStrip)
{
    test::saveScreenshot(QStringLiteral("wayland-journey-1-bar"));
    RecordingBarWidget& bar = *panel->bar();

    // The area: the desktop's chooser (the tests' backend picks its monitor), then the picker
    // over that monitor's still.
    test::clickAt(centreOf(bar.modeButton(CaptureMode::region)));
    RegionSelectionView* area = openedPicker<RegionSelectionView>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(desktop.chooserShown(), 1);
    test::saveScreenshot(QStringLiteral("wayland-journey-2-area-picker-over-still"));
    test::xdotool({"mousemove", "300", "240", "mousedown", "1"});
    ASSERT_TRUE(test::waitFor([] { return QGuiApplication::mouseButtons() == Qt::LeftButton; }));
    test::xdotool({"mousemove", "600", "480", "mousemove", "900", "600", "mouseup", "1"});
    ASSERT_TRUE(test::waitFor([] { return QGuiApplication::mouseButtons() == Qt::NoButton; }));
    test::clickAt(centreOf(area->recordButton()));
    ASSERT_TRUE(test::waitFor([&] { return isRecording(); }, 20000)) << logText();
    RecordingHUDControls* strip = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (strip = visibleTopLevel<RecordingHUDControls>()); }));
    // The strip lies below the area, where the picker showed it.
    EXPECT_GT(strip->geometry().top(), 600) << strip->geometry().top();
    EXPECT_LT(strip->geometry().top(), 660) << strip->geometry().top();
    recordFor(2.0);
    test::saveScreenshot(QStringLiteral("wayland-journey-3-area-recording-hud"));
    CapturePreviewCardView* card = stopFromTheStrip(*strip);
    ASSERT_NE(card, nullptr);
    test::saveScreenshot(QStringLiteral("wayland-journey-4-capture-card"));
    EditorWindow* editor = test::openTheCardsTakeInTheEditor(
        *shell, [](const QWidget& widget) { test::clickAt(centreOf(widget)); });
    ASSERT_NE(editor, nullptr) << logText();
    const TimelineTrack* screenTrack = nullptr;
    for (const TimelineTrack& track : editor->session().timeline.tracks)
        if (track.kind == TimelineTrackKind::screen)
            screenTrack = &track;
    ASSERT_NE(screenTrack, nullptr);
    ASSERT_EQ(screenTrack->clips.size(), 1u);
    const QString take = screenTrack->clips[0].sourceURL.toLocalFile();
    ASSERT_TRUE(QFileInfo::exists(take));
    // 480x360 of the 1920x1080 screen (the bar's ratio is 4:3): 320x240 of the 1280x720
    // monitor's stream.
    const QJsonObject video = test::ffprobeStream(test::probeWithFfprobe(take), "video");
    EXPECT_NEAR(video.value("width").toInt(), 320, 2);
    EXPECT_NEAR(video.value("height").toInt(), 240, 2);
    test::spinEventLoop(500);
    test::saveScreenshot(QStringLiteral("wayland-journey-5-editor-with-the-take"));
    editor->close();

    // The display: its picker, then the portal with the kept token, and the strip at the top
    // of the only screen is what stops it.
    ASSERT_TRUE(test::waitFor([&] { return panel->isVisible(); }, 30000)) << logText();
    test::clickAt(centreOf(bar.modeButton(CaptureMode::display)));
    DisplaySelectionView* display = openedPicker<DisplaySelectionView>();
    ASSERT_NE(display, nullptr);
    test::spinEventLoop(150); // first paint
    // Over the desktop's still (its blue, lightly dimmed), not the X server's screen.
    const QColor beneath = display->grab().toImage().pixelColor(8, 8);
    EXPECT_NEAR(beneath.blue(), 0xc0 * 0.76, 8) << beneath.name().toStdString();
    test::saveScreenshot(QStringLiteral("wayland-journey-6-display-picker-over-still"));
    test::clickAt(centreOf(display->recordButton()));
    ASSERT_TRUE(test::waitFor([&] { return isRecording(); }, 20000)) << logText();
    ASSERT_TRUE(test::waitFor([&] { return (strip = visibleTopLevel<RecordingHUDControls>()); }))
        << "no way to stop a display recording on one screen";
    EXPECT_LT(strip->geometry().top(), 60);
    recordFor(1.5);
    test::saveScreenshot(QStringLiteral("wayland-journey-7-display-recording-stop-strip"));
    ASSERT_NE(stopFromTheStrip(*strip), nullptr);
}

// Sharing stopped in the desktop's own controls ends the take, and its card says why.
TEST_F(WaylandRecordingBarJourney, ATakeTheDesktopStoppedSharingSaysSoOnItsCard)
{
    test::clickAt(centreOf(panel->bar()->modeButton(CaptureMode::display)));
    DisplaySelectionView* display = openedPicker<DisplaySelectionView>();
    ASSERT_NE(display, nullptr);
    test::clickAt(centreOf(display->recordButton()));
    ASSERT_TRUE(test::waitFor([&] { return isRecording(); }, 20000)) << logText();
    recordFor(1.0);
    ASSERT_TRUE(desktop.stopSharing());
    ASSERT_TRUE(test::waitFor([&] { return !isRecording(); }, 15000)) << logText();
    CapturePreviewPanel& card = shell->navigator().capturePreviewPanel();
    ASSERT_TRUE(test::waitFor([&] { return card.card() && card.panel()->isVisible(); }, 30000))
        << logText();
    test::spinEventLoop(300);
    test::saveScreenshot(QStringLiteral("wayland-journey-10-card-after-the-desktop-stopped"));
    EXPECT_EQ(card.card()->notice(), QStringLiteral("The desktop stopped sharing the screen."));
}

// A desktop whose portal offers monitors only (xdg-desktop-portal-wlr's source types, 1): the
// bar's Window button says so once the bar shows, and the Select window command says it before
// any picker opens or the desktop is asked for a stream.
class WaylandMonitorsOnlyJourney : public WaylandRecordingBarJourney {
public:
    // Read by the tests' backend as the desktop starts.
    static void SetUpTestSuite() { qputenv("FRAMBOLT_TEST_SOURCE_TYPES", "1"); }
    static void TearDownTestSuite() { qunsetenv("FRAMBOLT_TEST_SOURCE_TYPES"); }

protected:
    void beforeTheBarShows() override { ASSERT_EQ(screen->availableSourceTypes(), 1u); }
};

TEST_F(WaylandMonitorsOnlyJourney, WindowModeSaysTheDesktopRecordsDisplaysOnlyBeforeAnyPicker)
{
    const QString refusal = QStringLiteral("This desktop's screen-cast portal cannot record a "
                                           "single window. Record the display, or an area of "
                                           "it, instead.");
    BarControl& window = panel->bar()->modeButton(CaptureMode::window);
    ASSERT_TRUE(test::waitFor([&] { return !window.isEnabled(); })) << logText();
    EXPECT_EQ(window.toolTip(), refusal);
    test::saveScreenshot(QStringLiteral("wayland-journey-11-bar-without-window-mode"));

    for (const bool targetOnly : {false, true}) {
        SCOPED_TRACE(targetOnly ? "the window target" : "the window's capture action");
        shell->model().setActiveAlert(std::nullopt);
        bool ended = false;
        if (targetOnly)
            flows().recordingOrchestrator().pickWindowOnScreen([&] { ended = true; });
        else
            flows().recordingOrchestrator().startCaptureSelectionFlow(CaptureMode::window,
                                                                      [&] { ended = true; });
        ASSERT_TRUE(test::waitFor([&] { return ended; }, 15000)) << logText();
        EXPECT_EQ(visibleTopLevel<WindowSelectionView>(), nullptr);
        const auto& alert = shell->model().activeAlert();
        ASSERT_TRUE(alert) << logText();
        EXPECT_EQ(alert->message, refusal);
    }
    EXPECT_EQ(desktop.chooserShown(), 0);
}

// A desktop whose portal offers window sources (GNOME's): the bar's Window goes to the
// desktop's own chooser, the one pick, and Frambolt's window picker (which lists X11 windows
// only) never shows.
TEST_F(WaylandRecordingBarJourney, WindowModeLeavesThePickToTheDesktopsChooser)
{
    bool pickerShown = false;
    const auto recordingWithoutPicker = [&] {
        pickerShown = pickerShown || visibleTopLevel<WindowSelectionView>() != nullptr;
        return isRecording();
    };
    test::clickAt(centreOf(panel->bar()->modeButton(CaptureMode::window)));
    ASSERT_TRUE(test::waitFor(recordingWithoutPicker, 20000)) << logText();
    EXPECT_FALSE(pickerShown);
    EXPECT_EQ(desktop.chooserShown(), 1);
    recordFor(1.0);
    bool stopped = false;
    flows().recordingOrchestrator().stopRecording([&] { stopped = true; });
    ASSERT_TRUE(test::waitFor([&] { return stopped && !isRecording(); }, 15000)) << logText();
    // 640x400: the window's part of the desktop's monitor-sized window stream.
    const QString said = QStringLiteral("Stopped screen recording: ");
    const QStringList lines = shell->model().appLog().logs().filter(said);
    ASSERT_FALSE(lines.isEmpty()) << logText();
    const QString take = lines.front().mid(lines.front().indexOf(said) + said.size());
    const QJsonObject video = test::ffprobeStream(test::probeWithFfprobe(take), "video");
    EXPECT_NEAR(video.value("width").toInt(), 640, 2);
    EXPECT_NEAR(video.value("height").toInt(), 400, 2);
}

// A desktop whose stream carries no cursor metadata: the take's trace holds no pointer
// position, which the editor's Cursor and Zoom tabs tell as the desktop sending none.
TEST_F(WaylandRecordingBarJourney, ATakeWithoutCursorMetadataIsOneTheEditorSaysHasNoPointer)
{
    ASSERT_TRUE(desktop.setCursorBlockSide(0));
    test::clickAt(centreOf(panel->bar()->modeButton(CaptureMode::display)));
    DisplaySelectionView* display = openedPicker<DisplaySelectionView>();
    ASSERT_NE(display, nullptr);
    test::clickAt(centreOf(display->recordButton()));
    ASSERT_TRUE(test::waitFor([&] { return isRecording(); }, 20000)) << logText();
    RecordingHUDControls* strip = nullptr;
    ASSERT_TRUE(test::waitFor([&] { return (strip = visibleTopLevel<RecordingHUDControls>()); }));
    recordFor(1.0);
    ASSERT_NE(stopFromTheStrip(*strip), nullptr);
    const QString said = QStringLiteral("Stopped screen recording: ");
    const QStringList stopped = shell->model().appLog().logs().filter(said);
    ASSERT_FALSE(stopped.isEmpty()) << logText();
    const QString take = stopped.front().mid(stopped.front().indexOf(said) + said.size());
    const std::optional<QUrl> sidecar =
        MouseTraceZoomService::sidecarURL(QUrl::fromLocalFile(take));
    ASSERT_TRUE(sidecar) << take.toStdString();
    const auto trace = MouseTraceZoomService::load(*sidecar);
    ASSERT_TRUE(trace) << sidecar->toLocalFile().toStdString();
    EXPECT_TRUE(screen_cursor::desktopSentNoPointer(&*trace));
}

TEST_F(WaylandRecordingBarJourney, AnAreaScreenshotIsThePartOfTheStillItWasChosenOn)
{
    // Drags 480x360 of the screen (the bar's ratio is 4:3) in the open area picker.
    const auto dragTheArea = [] {
        test::xdotool({"mousemove", "300", "240", "mousedown", "1"});
        ASSERT_TRUE(
            test::waitFor([] { return QGuiApplication::mouseButtons() == Qt::LeftButton; }));
        test::xdotool({"mousemove", "600", "480", "mousemove", "900", "600", "mouseup", "1"});
        ASSERT_TRUE(test::waitFor([] { return QGuiApplication::mouseButtons() == Qt::NoButton; }));
    };
    // The `n`th screenshot, on its card: 320x240 of the 1280x720 still, all the desktop's blue.
    // Its file is the log's (the card it replaced keeps the last capture's place).
    const auto expectTheStillsPart = [&](int n, const QString& shotName) {
        const QString said = QStringLiteral("Saved screenshot: ");
        const auto saved = [&] { return shell->model().appLog().logs().filter(said); };
        ASSERT_TRUE(test::waitFor([&] { return saved().size() == n; }, 30000)) << logText();
        CapturePreviewPanel& card = shell->navigator().capturePreviewPanel();
        ASSERT_TRUE(test::waitFor([&] { return card.card() && card.panel()->isVisible(); }, 30000))
            << logText();
        test::spinEventLoop(300);
        test::saveScreenshot(shotName);
        const QString line = saved().front(); // the newest
        const QString path = line.mid(line.indexOf(said) + said.size()).section(" [", 0, 0);
        const QImage shot(path);
        EXPECT_NEAR(shot.width(), 320, 2) << line.toStdString();
        EXPECT_NEAR(shot.height(), 240, 2) << line.toStdString();
        EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() / 2), qRgb(0x20, 0x50, 0xc0));
        // The desktop's own clipboard holds it, for its Wayland applications, and the card says
        // so only then.
        const std::optional<QByteArray> pasted = desktop.pasted(QStringLiteral("image/png"));
        ASSERT_TRUE(pasted) << "the Wayland clipboard offers no picture\n" << logText();
        const QImage onClipboard = QImage::fromData(*pasted, "PNG");
        EXPECT_EQ(onClipboard.size(), shot.size());
        EXPECT_EQ(onClipboard.convertToFormat(QImage::Format_RGB32),
                  shot.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(card.card()->caption(), QStringLiteral("Copied to Clipboard!"));
    };

    // From the screenshot shortcut, no area chosen: the picker over the still, no stream.
    shell->model().preferences().setCapturePreference(&CapturePreferences::captureMode,
                                                      CaptureMode::region);
    flows().recordingOrchestrator().captureScreenshot(); // what the screenshot shortcut runs
    ASSERT_NE(openedPicker<RegionSelectionView>(), nullptr);
    EXPECT_EQ(desktop.chooserShown(), 0) << "a screenshot asked for a screen-cast stream";
    dragTheArea();
    test::pressKeys(QStringLiteral("Return"));
    expectTheStillsPart(1, QStringLiteral("wayland-journey-8-area-screenshot-card"));

    // From the bar's Area and the picker's Capture, on the area it offers again.
    ASSERT_TRUE(test::waitFor([&] { return panel->isVisible(); }, 30000)) << logText();
    test::clickAt(centreOf(panel->bar()->modeButton(CaptureMode::region)));
    RegionSelectionView* area = openedPicker<RegionSelectionView>();
    ASSERT_NE(area, nullptr);
    EXPECT_NEAR(area->selectionRect().width(), 480, 2);
    test::clickAt(centreOf(area->captureButton()));
    expectTheStillsPart(2, QStringLiteral("wayland-journey-9-area-capture-card"));
}

// A desktop whose chooser never answers (a backend hung after its sound server restarted):
// Frambolt says within a second what it waits for, with a Cancel that ends the wait at once, and
// a Quit in that state ends at once too.
TEST_F(WaylandRecordingBarJourney, ADesktopThatNeverAnswersIsSaidWithACancelAndQuitEndsAtOnce)
{
    using Clock = std::chrono::steady_clock;
    ASSERT_TRUE(desktop.setSilent(QStringLiteral("chooser")));
    const auto recordTheDisplay = [&] {
        const int shownBefore = desktop.chooserShown().value_or(-1);
        test::clickAt(centreOf(panel->bar()->modeButton(CaptureMode::display)));
        DisplaySelectionView* display = openedPicker<DisplaySelectionView>();
        ASSERT_NE(display, nullptr);
        test::clickAt(centreOf(display->recordButton()));
        ASSERT_TRUE(test::waitFor([&] { return desktop.chooserShown() == shownBefore + 1; }, 20000))
            << logText();
    };
    // The window saying what Frambolt waits for, once it shows (none after `withinMs`).
    const auto waitWindow = [](int withinMs) -> DesktopWaitWindow* {
        DesktopWaitWindow* window = nullptr;
        test::waitFor([&] { return (window = visibleTopLevel<DesktopWaitWindow>()); }, withinMs);
        return window;
    };

    recordTheDisplay();
    const int closedBefore = desktop.requestsClosed().value_or(-1);
    DesktopWaitWindow* waiting = waitWindow(1000);
    ASSERT_NE(waiting, nullptr) << "nothing said the desktop was being waited for";
    EXPECT_TRUE(waiting->text().contains(QStringLiteral("Waiting for the desktop")));
    EXPECT_TRUE(waiting->text().contains(QStringLiteral("its chooser")))
        << waiting->text().toStdString();
    test::saveScreenshot(QStringLiteral("wayland-journey-10-waiting-for-the-chooser"));
    test::clickAt(centreOf(waiting->cancelButton()));
    EXPECT_TRUE(test::waitFor([&] { return panel->isVisible() && panel->bar()->isVisible(); }))
        << "the bar did not come back after the cancel\n"
        << logText();
    EXPECT_TRUE(test::waitFor([&] { return desktop.requestsClosed() == closedBefore + 1; }))
        << "the chooser's request was left open at the portal";
    EXPECT_FALSE(isRecording());
    EXPECT_FALSE(waiting->isVisible());

    // Again, and Quit with the chooser up.
    recordTheDisplay();
    ASSERT_NE(waitWindow(1000), nullptr);
    const Clock::time_point quitAt = Clock::now();
    shell.reset();
    EXPECT_LT(Clock::now() - quitAt, std::chrono::seconds(2));
}

} // namespace
} // namespace frambolt
