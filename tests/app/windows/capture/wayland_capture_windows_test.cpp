// The area and display pickers over a still, a screenshot's area cut from the still it was
// picked on, and the stop strip of a display recording on a Wayland desktop.
// The desktop is the tests' headless one with the tests' own portal backend (see
// tests/capture/wayland/wayland_recording_test.cpp for why): its chooser, its Screenshot
// portal and its PipeWire stream are real. The windows are on the test's Xvfb, which stands in
// for the desktop's XWayland (Frambolt's windows are X11 windows there too; the test desktop
// runs no XWayland), so its screen (1920x1080) is not the size of the desktop's monitor
// (1280x720): the still is drawn stretched over it, and a chosen area keeps its share of it.

#include "app/model/services/capture_step.h"
#include "app/windows/capture/capture_screen_space.h"
#include "app/windows/capture/capture_selection_pickers_widget.h"
#include "app/windows/capture/display_selection_service.h"
#include "app/windows/capture/display_selection_view.h"
#include "app/windows/capture/recording_hud_controls.h"
#include "app/windows/capture/recording_selection_hud_service.h"
#include "app/windows/capture/region_selection_service.h"
#include "app/windows/capture/region_selection_view.h"
#include "app/windows/capture/selection_action_button.h"
#include "capture/screen/screen_capture_service.h"
#include "capture/wayland/wayland_area_picker.h"
#include "capture/wayland/wayland_desktop_screen.h"
#include "media/frame_reader.h"
#include "platform/settings_store.h"
#include "app/support/capture_ui_test_support.h"
#include "support/event_loop_waits.h"
#include "support/private_wayland_desktop.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QColor>
#include <QFuture>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace frambolt;
using namespace frambolt::test;

namespace {

using Picking = QFuture<ScreenCaptureResult<WaylandAreaPicker::Picked>>;

// An engine's result as the recording flow is told it.
template <typename T>
CaptureStep<T> asStep(ScreenCaptureResult<T> result)
{
    if (!result)
        return std::unexpected(CaptureStepError::of(result.error()));
    return std::move(*result);
}

struct WaylandScreen {
    std::shared_ptr<WaylandDesktopScreen> desktop;
    std::shared_ptr<WidgetCaptureSelectionPickers> pickers;
    WaylandAreaPicker areas;

    explicit WaylandScreen(const PrivateWaylandDesktop& on)
        : desktop(std::make_shared<WaylandDesktopScreen>([&on] { return on.bus(); })),
          pickers(std::make_shared<WidgetCaptureSelectionPickers>(SettingsStore::isolated())),
          areas(desktop, pickers)
    {
    }
    // From a worker, as the recording flow picks.
    Picking pick()
    {
        return QtConcurrent::run([this] {
            return areas.pick(AspectRatioPreset::free, RegionSelectionPurpose::recording, {});
        });
    }
    RegionSelectionView* openPicker()
    {
        RegionSelectionService& service = pickers->regionSelectionService();
        if (!waitFor([&] { return service.view() && service.view()->holdsKeyboard(); }, 30000))
            return nullptr;
        spinEventLoop(150); // first paint
        return service.view();
    }
};

CaptureStep<WaylandAreaPicker::Picked> outcome(WaylandScreen& screen, Picking& picking)
{
    if (!waitFor([&] { return picking.isFinished(); }, 30000)) {
        // A picker left open would hold the worker, and the test, for ever.
        screen.pickers->finishRegion(PickerError::regionCancelled());
        waitFor([&] { return picking.isFinished(); });
        return std::unexpected(CaptureStepError::failed(QStringLiteral("the pick never ended")));
    }
    return asStep(picking.result());
}

#define START_DESKTOP(desktop)                                                                     \
    PrivateWaylandDesktop desktop(PrivateWaylandDesktop::Backend::testService);                    \
    FRAMBOLT_REQUIRE_WAYLAND_DESKTOP(desktop)

} // namespace

TEST(WaylandAreaPicker, DrawsOverTheMonitorsStillAndRecordsTheCropOfItsStream)
{
    START_DESKTOP(desktop);
    WaylandScreen screen(desktop);
    Picking picking = screen.pick();
    RegionSelectionView* view = screen.openPicker();
    ASSERT_NE(view, nullptr) << "no picker over the still";

    // Beneath it the desktop's still (the test picture's blue), not the X server's own screen,
    // dimmed outside the selection.
    const QColor corner = view->grab().toImage().pixelColor(8, 8);
    EXPECT_NEAR(corner.blue(), 0xc0 * 0.66, 8) << corner.name().toStdString();
    EXPECT_NEAR(corner.red(), 0x20 * 0.66, 8) << corner.name().toStdString();
    saveScreenshot(QStringLiteral("wayland-area-picker-over-still"));

    dragPointer({60, 60}, {660, 420});
    ASSERT_TRUE(waitFor([&] { return std::abs(view->selectionRect().width() - 600) < 3; }))
        << "the drawn area is " << view->selectionRect().width() << " wide";
    saveScreenshot(QStringLiteral("wayland-area-picker-area-drawn"));
    clickAt(centreOf(view->startButton()));
    auto picked = outcome(screen, picking);
    ASSERT_TRUE(picked) << picked.error().description.toStdString();

    // The area's share of the screen is its share of the monitor's stream.
    const QRectF global = capture_screen_space::globalRectFromScreen(picked->region.rect);
    EXPECT_NEAR(global.x(), 60, 2);
    EXPECT_NEAR(global.width(), 600, 2);
    const double scale = 1280.0 / QGuiApplication::primaryScreen()->geometry().width();
    const QRect frame = picked->capture.frame;
    EXPECT_NEAR(frame.x(), global.x() * scale, 1.5);
    EXPECT_NEAR(frame.y(), global.y() * scale, 1.5);
    EXPECT_NEAR(frame.width(), global.width() * scale, 1.5);
    EXPECT_NEAR(frame.height(), global.height() * scale, 1.5);
    EXPECT_EQ(picked->capture.feed->frameSize(), frame.size());
    EXPECT_EQ(screen.desktop->current()->frame, frame) << "the cropped stream is the open one";

    ScreenCaptureService service;
    EXPECT_EQ(picked->capture.monitor, QRect(0, 0, 1280, 720));
    service.useDesktopScreenStream(makePipeWireFrameSource(picked->capture.feed), frame,
                                   picked->capture.monitor);
    const QTemporaryDir folder;
    RecordingOptions options;
    options.mode = CaptureMode::region;
    options.selectedRegionOnScreen = picked->region.rect;
    auto started = service.startRecording(options, folder.path());
    ASSERT_TRUE(started) << started.error().description().toStdString();
    // The pointer trace's area is the area's place on the monitor: screen space counts from the
    // monitor's bottom edge, not the area's.
    EXPECT_EQ(started->captureAreaOnScreen,
              QRectF(frame.x(), 720 - frame.y() - frame.height(), frame.width(), frame.height()));
    ASSERT_TRUE(waitFor([&] {
        const auto stats = service.recordingStats();
        return stats && stats->framesWritten >= 20;
    }));
    const auto stopped = service.stopRecording();
    ASSERT_TRUE(stopped) << stopped.error().description().toStdString();
    screen.desktop->close();
    auto reader = FrameReader::open(*stopped);
    ASSERT_TRUE(reader) << reader.error().message.toStdString();
    EXPECT_NEAR(reader.value()->info().videoSize.width(), frame.width(), 1);
    EXPECT_NEAR(reader.value()->info().videoSize.height(), frame.height(), 1);
}

TEST(WaylandAreaPicker, ACancelIsACancelledStartAndARefusedStillIsSaidWithNothingLeftOpen)
{
    START_DESKTOP(desktop);
    WaylandScreen screen(desktop);

    // Escape in the picker.
    Picking picking = screen.pick();
    ASSERT_NE(screen.openPicker(), nullptr);
    pressKeys(QStringLiteral("Escape"));
    auto cancelled = outcome(screen, picking);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().kind, CaptureStepError::Kind::cancelled);
    EXPECT_EQ(cancelled.error().description, "Region selection cancelled.");
    EXPECT_FALSE(screen.desktop->current()) << "the desktop's session was left open";

    // The desktop takes no still: said in words, and no picker shows.
    ASSERT_TRUE(desktop.setScreenshotAnswer(QStringLiteral("refuse")));
    picking = screen.pick();
    auto refused = outcome(screen, picking);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, CaptureStepError::Kind::failed);
    EXPECT_TRUE(refused.error().description.contains("still of the screen"))
        << refused.error().description.toStdString();
    EXPECT_TRUE(refused.error().description.contains("The desktop did not take the screenshot."));
    EXPECT_FALSE(screen.pickers->regionSelectionService().isOpen());
    EXPECT_FALSE(screen.desktop->current());

    // The desktop's chooser cancelled: a cancelled start before any still.
    ASSERT_TRUE(desktop.setScreenshotAnswer(QStringLiteral("take")));
    ASSERT_TRUE(desktop.setChooserAnswer(QStringLiteral("cancel")));
    picking = screen.pick();
    auto chooserCancelled = outcome(screen, picking);
    ASSERT_FALSE(chooserCancelled);
    EXPECT_EQ(chooserCancelled.error().kind, CaptureStepError::Kind::cancelled);
    EXPECT_FALSE(screen.pickers->regionSelectionService().isOpen());
    EXPECT_FALSE(screen.desktop->current());
}

TEST(WaylandAreaPicker, AScreenshotsAreaIsPickedOverTheStillAndCutFromIt)
{
    START_DESKTOP(desktop);
    WaylandScreen screen(desktop);
    auto picking =
        QtConcurrent::run([&] { return screen.areas.pickOnStill(AspectRatioPreset::free, {}); });
    RegionSelectionView* view = screen.openPicker();
    ASSERT_NE(view, nullptr) << "no picker over the still";
    const QColor corner = view->grab().toImage().pixelColor(8, 8);
    EXPECT_NEAR(corner.blue(), 0xc0 * 0.66, 8) << corner.name().toStdString();
    dragPointer({60, 60}, {360, 300});
    ASSERT_TRUE(waitFor([&] { return std::abs(view->selectionRect().width() - 300) < 3; }));
    pressKeys(QStringLiteral("Return"));
    ASSERT_TRUE(waitFor([&] { return picking.isFinished(); }, 30000));
    const auto picked = asStep(picking.result());
    ASSERT_TRUE(picked) << picked.error().description.toStdString();
    EXPECT_FALSE(screen.desktop->current()) << "a screenshot needs no screen-cast session";

    // The still's own pixels under the area (the still is drawn stretched over the screen),
    // the desktop's blue undimmed, no part of the picker.
    const double scale = 1280.0 / QGuiApplication::primaryScreen()->geometry().width();
    const QImage& picture = picked->picture;
    EXPECT_NEAR(picture.width(), 300 * scale, 1.5);
    EXPECT_NEAR(picture.height(), 240 * scale, 1.5);
    int other = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            other += picture.pixel(x, y) != qRgb(0x20, 0x50, 0xc0);
    EXPECT_EQ(other, 0) << "pixels that are not the still's";

    // Written as a screenshot is, at the still's size.
    ScreenCaptureService service;
    const QTemporaryDir folder;
    CaptureOptions options;
    options.mode = CaptureMode::region;
    options.imageFormat = ImageExportFormat::png;
    options.quality = CaptureQuality::best;
    const auto saved =
        service.saveScreenshot(picture, options, folder.path(), picked->region.ratioPreset);
    ASSERT_TRUE(saved);
    EXPECT_EQ(QImage(saved->path).size(), picture.size());

    // A refused still is said in words, and no picker shows.
    ASSERT_TRUE(desktop.setScreenshotAnswer(QStringLiteral("refuse")));
    const auto refused = asStep(screen.areas.pickOnStill(AspectRatioPreset::free, {}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, CaptureStepError::Kind::failed);
    EXPECT_TRUE(refused.error().description.contains("still of the screen"));
    EXPECT_FALSE(screen.pickers->regionSelectionService().isOpen());
}

TEST(WaylandDisplayPicker, IsDrawnOverTheDesktopsStillAndShowsPlainWhenTheDesktopTakesNone)
{
    START_DESKTOP(desktop);
    // The session the picker's lines are written for.
    struct Session {
        QByteArray before = qgetenv("XDG_SESSION_TYPE");
        Session() { qputenv("XDG_SESSION_TYPE", "wayland"); }
        ~Session() { qputenv("XDG_SESSION_TYPE", before); }
    } session;
    WaylandScreen screen(desktop);
    ScreenCaptureService service(screen.pickers);
    service.useDesktopStills([desktop = screen.desktop]() -> std::expected<QImage, QString> {
        auto still = desktop->still();
        if (!still)
            return std::unexpected(still.error().message);
        return std::move(*still);
    });
    DisplaySelectionService& pickers = screen.pickers->displaySelectionService();
    const auto openPicker = [&]() -> DisplaySelectionView* {
        if (!waitFor([&] { return pickers.view() && pickers.view()->holdsKeyboard(); }, 30000))
            return nullptr;
        spinEventLoop(150); // first paint
        return pickers.view();
    };

    // Beneath it the desktop's still (its blue, lightly dimmed), not the X server's screen.
    auto choosing = QtConcurrent::run([&] { return service.selectDisplayCaptureAction(); });
    DisplaySelectionView* view = openPicker();
    ASSERT_NE(view, nullptr) << "no display picker";
    const QColor corner = view->grab().toImage().pixelColor(8, 8);
    EXPECT_NEAR(corner.blue(), 0xc0 * 0.76, 8) << corner.name().toStdString();
    EXPECT_NEAR(corner.red(), 0x20 * 0.76, 8) << corner.name().toStdString();
    saveScreenshot(QStringLiteral("wayland-display-picker-over-still"));
    pressKeys(QStringLiteral("shift+Return"));
    ASSERT_TRUE(waitFor([&] { return choosing.isFinished(); }, 30000));
    const auto chosen = choosing.result();
    ASSERT_TRUE(chosen) << chosen.error().description().toStdString();
    EXPECT_EQ(chosen->outputKind, CaptureOutputKind::video);

    // A desktop that takes no still leaves the plain picker, and a choice all the same.
    ASSERT_TRUE(desktop.setScreenshotAnswer(QStringLiteral("refuse")));
    choosing = QtConcurrent::run([&] { return service.selectDisplayCaptureAction(); });
    view = openPicker();
    ASSERT_NE(view, nullptr) << "a refused still refused the display picker";
    EXPECT_NE(view->grab().toImage().pixelColor(8, 8).blue(), corner.blue());
    pressKeys(QStringLiteral("Return"));
    ASSERT_TRUE(waitFor([&] { return choosing.isFinished(); }, 30000));
    ASSERT_TRUE(choosing.result());
    EXPECT_EQ(choosing.result()->outputKind, CaptureOutputKind::image);
}

TEST(WaylandRecordingHUD, ADisplayRecordingOnOneScreenShowsAStopStripThatStopsIt)
{
    if (QGuiApplication::screens().size() != 1)
        GTEST_SKIP() << "the case of one screen";
    START_DESKTOP(desktop);
    auto screen = std::make_shared<WaylandDesktopScreen>([&] { return desktop.bus(); });
    auto opened = QtConcurrent::run([&] { return screen->open(ScreenCastSourceKind::monitor); });
    ASSERT_TRUE(waitFor([&] { return opened.isFinished(); }, 30000));
    const auto capture = opened.result();
    ASSERT_TRUE(capture) << capture.error().message.toStdString();
    ScreenCaptureService service;
    service.useDesktopScreenStream(makePipeWireFrameSource(capture->feed), capture->frame);
    const QTemporaryDir folder;
    RecordingOptions options;
    options.mode = CaptureMode::display;
    auto started = service.startRecording(options, folder.path());
    ASSERT_TRUE(started) << started.error().description().toStdString();

    // Escape pressed outside Frambolt's windows never reaches it here: the strip is the way.
    RecordingSelectionHUDService hud([] { return false; });
    hud.setGlobalStopKey(false);
    std::optional<CaptureStep<QUrl>> stopped;
    hud.show(capture_screen_space::screenFrame(QGuiApplication::primaryScreen()),
             CaptureMode::display, AspectRatioPreset::free,
             [&] {
                 auto file = service.stopRecording();
                 stopped = file ? CaptureStep<QUrl>(QUrl::fromLocalFile(*file))
                                : std::unexpected(CaptureStepError::of(file.error()));
             },
             {});
    RecordingHUDControls* strip = hud.stopPanel();
    ASSERT_NE(strip, nullptr) << "no stop strip on the recorded display";
    ASSERT_TRUE(waitFor([&] { return strip->isVisible(); }));
    const QRect screenGeometry = QGuiApplication::primaryScreen()->geometry();
    EXPECT_NEAR(strip->geometry().center().x(), screenGeometry.center().x(), 2);
    EXPECT_LT(strip->geometry().top(), 60) << "at the top of the display";
    ASSERT_TRUE(waitFor([&] {
        const auto stats = service.recordingStats();
        return stats && stats->framesWritten >= 20;
    }));
    spinEventLoop(200);
    saveScreenshot(QStringLiteral("wayland-display-recording-stop-strip"));

    clickAt(strip->stopButton().mapToGlobal(strip->stopButton().rect().center()));
    ASSERT_TRUE(waitFor([&] { return stopped.has_value(); }));
    hud.dismiss();
    screen->close();
    ASSERT_TRUE(*stopped) << stopped->error().description.toStdString();
    auto reader = FrameReader::open(stopped->value().toLocalFile());
    ASSERT_TRUE(reader) << reader.error().message.toStdString();
    EXPECT_EQ(reader.value()->info().videoSize.width(), 1280);

    // The display picker says where the stop button is, and that it is recorded.
    EXPECT_TRUE(DisplaySelectionView::stopNote(1, false).contains("recorded with it"));
    EXPECT_EQ(DisplaySelectionView::stopNote(2, false), QString());
}
