// The application's Wayland screen, opened from a worker thread as a recording start opens it,
// on the tests' headless desktop with the tests' own portal backend (see
// wayland_recording_test.cpp for why).

#include "capture/screen/screen_capture_service.h"
#include "capture/wayland/wayland_desktop_screen.h"
#include "media/frame_reader.h"

#include "support/event_loop_waits.h"
#include "support/fixtures.h"
#include "support/private_wayland_desktop.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QColor>
#include <QFileInfo>
#include <QFuture>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace frambolt {
namespace {

using test::PrivateWaylandDesktop;
using Opened = std::expected<WaylandScreenCapture, ScreenCastFailure>;

// open() on a thread of its own while this one runs the event loop, as the application does.
Opened openFromWorker(WaylandDesktopScreen& screen, ScreenCastSourceKind kind)
{
    QFuture<Opened> opened = QtConcurrent::run([&] { return screen.open(kind); });
    EXPECT_TRUE(test::waitFor([&] { return opened.isFinished(); }, 30000));
    return opened.result();
}

TEST(WaylandDesktopScreen, KeepsTheTokenSoTheNextRecordingDoesNotAskAndACancelIsSaid)
{
    PrivateWaylandDesktop desktop(PrivateWaylandDesktop::Backend::testService);
    FRAMBOLT_REQUIRE_WAYLAND_DESKTOP(desktop);
    auto screen = std::make_shared<WaylandDesktopScreen>([&] { return desktop.bus(); });
    std::map<ScreenCastSourceKind, QString> stored;
    screen->setTokenStore(
        {[&](ScreenCastSourceKind kind) { return stored[kind]; },
         [&](ScreenCastSourceKind kind, const QString& token) { stored[kind] = token; }});
    auto pointer = screen->pointerSource();
    EXPECT_FALSE(pointer->pointerLocation()) << "no stream, no pointer";

    const Opened first = openFromWorker(*screen, ScreenCastSourceKind::monitor);
    ASSERT_TRUE(first) << first.error().message.toStdString();
    EXPECT_FALSE(stored[ScreenCastSourceKind::monitor].isEmpty());
    ASSERT_TRUE(desktop.setPointer(640, 360));
    EXPECT_TRUE(test::waitFor([&] { return pointer->pointerLocation() == QPointF(640, 360); }));
    screen->close();
    EXPECT_FALSE(screen->current());

    // The chooser would cancel now: the kept token spares it.
    ASSERT_TRUE(desktop.setChooserAnswer(QStringLiteral("cancel")));
    const Opened again = openFromWorker(*screen, ScreenCastSourceKind::monitor);
    ASSERT_TRUE(again) << again.error().message.toStdString();
    EXPECT_EQ(desktop.chooserShown(), 1);
    EXPECT_TRUE(test::waitFor([&] { return pointer->pointerLocation().has_value(); }))
        << "the pointer follows the new stream";

    // A window has no token yet: the chooser asks, and its cancel is a cancelled start.
    const Opened window = openFromWorker(*screen, ScreenCastSourceKind::window);
    ASSERT_FALSE(window);
    EXPECT_EQ(window.error().kind, ScreenCastFailure::Kind::cancelled);
    EXPECT_FALSE(window.error().message.isEmpty());
    EXPECT_FALSE(screen->current());
}

// The stream a take reads is a node of the desktop's PipeWire server: it ends with the take,
// whatever followed its pointer.
TEST(WaylandDesktopScreen, EachTakesStreamEndsWithTheTake)
{
    PrivateWaylandDesktop desktop(PrivateWaylandDesktop::Backend::testService);
    FRAMBOLT_REQUIRE_WAYLAND_DESKTOP(desktop);
    auto screen = std::make_shared<WaylandDesktopScreen>([&] { return desktop.bus(); });
    auto pointer = screen->pointerSource();
    const auto takeNodes = [&] {
        const auto names = desktop.pipeWireNodeProperties(QStringLiteral("media.name"));
        return names ? int(names->count(QStringLiteral("Frambolt screen recording"))) : -1;
    };
    ASSERT_EQ(takeNodes(), 0) << "(-1: pw-dump could not list the server's nodes)";
    for (int take = 0; take < 2; ++take) {
        {
            const Opened opened = openFromWorker(*screen, ScreenCastSourceKind::monitor);
            ASSERT_TRUE(opened) << opened.error().message.toStdString();
            EXPECT_EQ(takeNodes(), 1);
            ASSERT_TRUE(desktop.setPointer(300, 200 + take));
            EXPECT_TRUE(test::waitFor(
                [&] { return pointer->pointerLocation() == QPointF(300, 720 - 200 - take); }));
        }
        screen->close();
        EXPECT_FALSE(pointer->pointerLocation()) << "the pointer of a closed session";
        EXPECT_TRUE(test::waitFor([&] { return takeNodes() == 0; }))
            << "take " << take << " left " << takeNodes() << " stream nodes behind";
    }
}

// A desktop whose cursor block the stream cannot take sends no pointer beside the picture: the
// take asks for it drawn into the picture instead, without asking the user again, and says
// what that costs.
TEST(WaylandDesktopScreen, WithoutCursorMetadataThePointerIsDrawnIntoThePicture)
{
    PrivateWaylandDesktop desktop(PrivateWaylandDesktop::Backend::testService);
    FRAMBOLT_REQUIRE_WAYLAND_DESKTOP(desktop);
    ASSERT_TRUE(desktop.setCursorBlockSide(0));
    ASSERT_TRUE(desktop.setPointer(400, 300));
    auto screen = std::make_shared<WaylandDesktopScreen>([&] { return desktop.bus(); });
    const Opened opened = openFromWorker(*screen, ScreenCastSourceKind::monitor);
    ASSERT_TRUE(opened) << opened.error().message.toStdString();
    EXPECT_EQ(desktop.chooserShown(), 1) << "the user was asked twice";
    ASSERT_TRUE(opened->pointerNotice);
    EXPECT_TRUE(opened->pointerNotice->contains(QStringLiteral("zoom")))
        << opened->pointerNotice->toStdString();
    // The arrow (a black triangle, its hotspot at (1, 1)) lies below and right of the pointer.
    EXPECT_TRUE(test::waitFor([&] {
        const auto picture = opened->feed->latest();
        return picture && qGray(picture->pixel(405, 312)) < 40 &&
               qGray(picture->pixel(395, 290)) > 40;
    })) << "the picture shows no pointer";
}

TEST(WaylandDesktopScreen, StoppingTheSharingOnTheDesktopEndsTheRecordingAndKeepsItsFile)
{
    PrivateWaylandDesktop desktop(PrivateWaylandDesktop::Backend::testService);
    FRAMBOLT_REQUIRE_WAYLAND_DESKTOP(desktop);
    auto screen = std::make_shared<WaylandDesktopScreen>([&] { return desktop.bus(); });
    const Opened opened = openFromWorker(*screen, ScreenCastSourceKind::monitor);
    ASSERT_TRUE(opened) << opened.error().message.toStdString();
    ScreenCaptureService service;
    bool stoppedByTheDesktop = false;
    service.onRecordingStoppedExternally = [&] { stoppedByTheDesktop = true; };
    service.useDesktopScreenStream(makePipeWireFrameSource(opened->feed), opened->frame);
    const QTemporaryDir folder;
    RecordingOptions options;
    options.mode = CaptureMode::display;
    auto started = service.startRecording(options, folder.path());
    ASSERT_TRUE(started) << started.error().description().toStdString();
    EXPECT_EQ(started->captureAreaOnScreen, QRectF(0, 0, 1280, 720));
    ASSERT_TRUE(test::waitFor([&] {
        const auto stats = service.recordingStats();
        return stats && stats->framesWritten >= 45;
    }));

    ASSERT_TRUE(desktop.stopSharing());
    EXPECT_TRUE(test::waitFor([&] { return stoppedByTheDesktop; }))
        << "the recording went on after the desktop stopped sharing";
    const auto stopped = service.stopRecording();
    ASSERT_TRUE(stopped) << stopped.error().description().toStdString();
    auto reader = FrameReader::open(*stopped);
    ASSERT_TRUE(reader) << reader.error().message.toStdString();
    EXPECT_GE(reader.value()->info().durationSeconds, 1.0);
}

TEST(WaylandDesktopScreen, ScreenshotsAreTheDesktopsStillsWholeOrCropped)
{
    PrivateWaylandDesktop desktop(PrivateWaylandDesktop::Backend::testService);
    FRAMBOLT_REQUIRE_WAYLAND_DESKTOP(desktop);
    auto screen = std::make_shared<WaylandDesktopScreen>([&] { return desktop.bus(); });
    ScreenCaptureService service;
    service.useDesktopStills([screen]() -> std::expected<QImage, QString> {
        auto still = screen->still();
        if (!still)
            return std::unexpected(still.error().message);
        return *still;
    });
    const QTemporaryDir folder;
    const auto take = [&](const CaptureOptions& options) {
        auto taken =
            QtConcurrent::run([&] { return service.captureScreenshot(options, folder.path()); });
        EXPECT_TRUE(test::waitFor([&] { return taken.isFinished(); }, 30000));
        return taken.result();
    };
    CaptureOptions options;
    options.mode = CaptureMode::display;
    options.imageFormat = ImageExportFormat::png;
    options.quality = CaptureQuality::best;
    const auto whole = take(options);
    ASSERT_TRUE(whole);
    EXPECT_EQ(QImageReader(whole->path).size(), QSize(1280, 720));
    EXPECT_EQ(QColor(whole->image.pixel(20, 20)).name(), QStringLiteral("#2050c0"));

    // An area in screen space (y up): its lower edge 100 above the bottom.
    options.mode = CaptureMode::region;
    options.selectedRegionOnScreen = QRectF(0, 100, 400, 200);
    const auto area = take(options);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->image.size(), QSize(400, 200));

    options.mode = CaptureMode::window;
    const auto window = take(options);
    ASSERT_FALSE(window);
    ASSERT_TRUE(std::holds_alternative<QString>(window.error()));
    EXPECT_TRUE(std::get<QString>(window.error()).contains(QStringLiteral("window")));
}

// The desktop's own backend (xdg-desktop-portal-wlr, as scripts/setup builds it) sends a frame
// only when the screen changes. An area chosen on a screen where nothing changes is recorded all
// the same: the monitor's stream opened again cropped to it starts with the part of the still
// the area was chosen on, until the screen changes.
TEST(WaylandDesktopScreen, AnAreaOfAScreenWhereNothingChangesStartsWithItsPartOfTheStill)
{
    const QString backend = test::sourceTreePath(
        QStringLiteral(".cache/xdg-desktop-portal-wlr/source/build/xdg-desktop-portal-wlr"));
    if (!QFileInfo(backend).isExecutable())
        GTEST_SKIP() << "scripts/setup did not build xdg-desktop-portal-wlr here (it says why)";
    PrivateWaylandDesktop desktop(PrivateWaylandDesktop::Backend::desktop, {}, backend);
    FRAMBOLT_REQUIRE_WAYLAND_DESKTOP(desktop);
    auto screen = std::make_shared<WaylandDesktopScreen>([&] { return desktop.bus(); });
    const auto onWorker = [](auto work) {
        auto done = QtConcurrent::run(work);
        EXPECT_TRUE(test::waitFor([&] { return done.isFinished(); }, 30000));
        return done.result();
    };
    {
        // The area picker lets the whole stream go before it opens the crop.
        const Opened whole =
            onWorker([&] { return screen->open(ScreenCastSourceKind::monitor); });
        ASSERT_TRUE(whole) << whole.error().message.toStdString();
    }
    const auto still = onWorker([&] { return screen->still(); });
    ASSERT_TRUE(still) << still.error().message.toStdString();
    ASSERT_EQ(still->size(), QSize(1280, 720));

    const QRect area(200, 120, 320, 240);
    const Opened cropped = onWorker([&] { return screen->crop(area, still->copy(area)); });
    ASSERT_TRUE(cropped) << cropped.error().message.toStdString();
    EXPECT_EQ(cropped->frame, area);
    const auto picture = cropped->feed->latest();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), area.size());
    // sway's background, as the still has it.
    EXPECT_EQ(QColor(picture->pixel(160, 120)).name(), QStringLiteral("#203040"));
    EXPECT_EQ(QColor(picture->pixel(160, 120)), QColor(still->pixel(360, 240)));
    screen->close();
}

// A desktop whose backend never answers: each wait is told to the watcher as it starts and
// ends; the backend's own steps (a start the kept token spares the chooser, a still) end at
// their deadline with a sentence naming what did not answer; the chooser, which waits for the
// user, ends at once on a cancel, its request and session closed at the portal.
TEST(WaylandDesktopScreen, AWaitForADesktopThatNeverAnswersEndsAtItsDeadlineOrACancel)
{
    PrivateWaylandDesktop desktop(PrivateWaylandDesktop::Backend::testService);
    FRAMBOLT_REQUIRE_WAYLAND_DESKTOP(desktop);
    const DesktopDeadlines deadlines{std::chrono::milliseconds(1500),
                                     std::chrono::milliseconds(1500)};
    auto screen = std::make_shared<WaylandDesktopScreen>([&] { return desktop.bus(); }, deadlines);
    std::map<ScreenCastSourceKind, QString> stored;
    screen->setTokenStore(
        {[&](ScreenCastSourceKind kind) { return stored[kind]; },
         [&](ScreenCastSourceKind kind, const QString& token) { stored[kind] = token; }});
    std::vector<std::optional<DesktopWaitStep>> told;
    screen->setWaitWatcher([&](std::optional<DesktopWaitStep> step) { told.push_back(step); });
    using Clock = std::chrono::steady_clock;
    const auto elapsedMs = [](Clock::time_point since) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
    };

    // The chooser never answered: a cancel ends the wait at once.
    ASSERT_TRUE(desktop.setSilent(QStringLiteral("chooser")));
    QFuture<Opened> opening =
        QtConcurrent::run([&] { return screen->open(ScreenCastSourceKind::monitor); });
    ASSERT_TRUE(test::waitFor([&] { return desktop.chooserShown() == 1; }));
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), DesktopWaitStep::chooser);
    EXPECT_FALSE(opening.isFinished()) << "the chooser has no deadline";
    const Clock::time_point cancelledAt = Clock::now();
    screen->cancelWait();
    ASSERT_TRUE(test::waitFor([&] { return opening.isFinished(); }, 2000));
    EXPECT_LT(elapsedMs(cancelledAt), 1000);
    ASSERT_FALSE(opening.result());
    EXPECT_EQ(opening.result().error().kind, ScreenCastFailure::Kind::cancelled);
    EXPECT_TRUE(test::waitFor([&] { return told.back() == std::nullopt; }));
    EXPECT_TRUE(test::waitFor([&] { return desktop.requestsClosed() == 1; }))
        << "the chooser's request was left open at the portal";
    EXPECT_TRUE(test::waitFor([&] { return desktop.sessionsClosed().value_or(0) >= 1; }))
        << "the session was left open at the portal";
    EXPECT_FALSE(screen->current());

    // A start the kept token spares the chooser, and a still, which never come: each ends at
    // its deadline, said in words.
    ASSERT_TRUE(desktop.setSilent(QString()));
    const Opened kept = openFromWorker(*screen, ScreenCastSourceKind::monitor);
    ASSERT_TRUE(kept) << kept.error().message.toStdString();
    screen->close();
    struct Case {
        QString silent;
        DesktopWaitStep step;
        std::function<std::optional<ScreenCastFailure>()> call;
        QString named;
    };
    const std::vector<Case> cases{
        {QStringLiteral("start"), DesktopWaitStep::streamStart,
         [&]() -> std::optional<ScreenCastFailure> {
             auto opened = screen->open(ScreenCastSourceKind::monitor);
             return opened ? std::nullopt : std::optional(opened.error());
         },
         QStringLiteral("the start of the stream")},
        {QStringLiteral("screenshot"), DesktopWaitStep::still,
         [&]() -> std::optional<ScreenCastFailure> {
             auto still = screen->still();
             return still ? std::nullopt : std::optional(still.error());
         },
         QStringLiteral("a still of the screen")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.silent.toStdString());
        ASSERT_TRUE(desktop.setSilent(c.silent));
        const int closedBefore = desktop.requestsClosed().value_or(-1);
        told.clear();
        const Clock::time_point from = Clock::now();
        auto waiting = QtConcurrent::run(c.call);
        ASSERT_TRUE(test::waitFor([&] { return waiting.isFinished(); }, 10000));
        EXPECT_GE(elapsedMs(from), 1400);
        EXPECT_LT(elapsedMs(from), 5000);
        const auto failure = waiting.result();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, ScreenCastFailure::Kind::refused);
        EXPECT_TRUE(failure->message.contains(c.named)) << failure->message.toStdString();
        ASSERT_TRUE(test::waitFor([&] { return told.size() == 2; }));
        EXPECT_EQ(told.front(), c.step);
        EXPECT_EQ(told.back(), std::nullopt);
        EXPECT_TRUE(test::waitFor([&] { return desktop.requestsClosed() == closedBefore + 1; }))
            << "the request was left open at the portal";
    }
    EXPECT_FALSE(screen->current());
}

} // namespace
} // namespace frambolt
