// The application's Wayland screen, opened from a worker thread as a recording start opens it,
// on the tests' headless desktop with the tests' own portal backend (see
// wayland_recording_test.cpp for why).

#include "capture/wayland/wayland_desktop_screen.h"

#include "support/event_loop_waits.h"
#include "support/private_wayland_desktop.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QFuture>

#include <gtest/gtest.h>

#include <map>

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
    if (desktop.isMissingProgram())
        GTEST_SKIP() << "the headless Wayland desktop cannot run here: "
                     << desktop.error().toStdString();
    ASSERT_TRUE(desktop.isRunning()) << desktop.error().toStdString();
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

} // namespace
} // namespace frambolt
