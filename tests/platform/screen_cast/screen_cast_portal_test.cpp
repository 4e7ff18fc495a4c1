/*
 * Runs ScreenCastPortal against live D-Bus services and checks what a start answers: a session
 * with streams, a restore token and a PipeWire handle, or a failure with a kind and a message.
 * startAndWait turns the two callbacks into one variant, which the tests then take apart. The
 * desktop tests bring up a private Wayland desktop first and pass its bus to the portal, so the
 * desktop has to outlive the portal. The last test uses a message bus of its own instead, to see
 * how a start ends when no portal replies.
 */
#include "platform/screen_cast/screen_cast_portal.h"

#include "support/event_loop_waits.h"
#include "support/private_wayland_desktop.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <optional>
#include <variant>

namespace frambolt {
namespace {

using test::PrivateWaylandDesktop;

using StartOutcome = std::variant<std::monostate, ScreenCastSession, ScreenCastFailure>;

// Starts a session on `portal` and waits for its one answer.
StartOutcome startAndWait(ScreenCastPortal& portal, const ScreenCastRequest& request)
{
    // Stays std::monostate when neither callback runs, so a silent portal matches neither the
    // session nor the failure type and the caller's ASSERT stops the test.
    StartOutcome outcome;
    int answers = 0;
    portal.start(
        request,
        [&](const ScreenCastSession& session) {
            // Both callbacks write to the same variant, so the later answer would win; the counter
            // is what exposes a second one.
            outcome = session;
            ++answers;
        },
        [&](const ScreenCastFailure& failure) {
            outcome = failure;
            ++answers;
        });
    EXPECT_TRUE(test::waitFor([&] { return answers > 0; }, 30000)) << "the portal never answered";
    // The wait ends at the first answer. Running the event loop a little longer gives a surplus
    // answer the chance to arrive before the count is compared with 1.
    test::settle();
    EXPECT_EQ(answers, 1) << "a start answers once";
    return outcome;
}

// A macro and not a function, because the desktop must be declared in the test's own scope and
// live until the test ends. For the same reason the two statements are not wrapped in a block. The
// semicolon after the last one comes from the place of use.
#define START_DESKTOP(name, backend)                                                               \
    PrivateWaylandDesktop name(backend);                                                           \
    FRAMBOLT_REQUIRE_WAYLAND_DESKTOP(name)

// Through the real xdg-desktop-portal to the tests' own backend (the desktop's own cannot hand
// out a stream here: see helpers/test_screen_cast_portal.cpp).
TEST(WaylandScreenCastPortal, StartsAMonitorSessionAndItsTokenSkipsTheChooserNextTime)
{
    START_DESKTOP(desktop, PrivateWaylandDesktop::Backend::testService);
    // Declared after the desktop, so it is destroyed before it, while the bus is still there.
    ScreenCastPortal portal(desktop.bus());
    const StartOutcome first = startAndWait(portal, {});
    ASSERT_TRUE(std::holds_alternative<ScreenCastSession>(first))
        << (std::holds_alternative<ScreenCastFailure>(first)
                ? std::get<ScreenCastFailure>(first).message.toStdString()
                : std::string("no answer"))
        << desktop.logTails().toStdString();
    // Refers into first, which lives to the end of the test, so the token can still be read after
    // the portal is closed.
    const auto& session = std::get<ScreenCastSession>(first);
    ASSERT_EQ(session.streams.size(), 1u);
    EXPECT_NE(session.streams[0].node, 0u);
    EXPECT_EQ(session.streams[0].size, QSize(1280, 720));
    EXPECT_TRUE(session.pipeWire.isValid());
    EXPECT_EQ(session.cursorMode, ScreenCastCursorMode::metadata);
    EXPECT_FALSE(session.restoreToken.isEmpty()) << "the permission is kept for the next start";
    // One showing for the first start. The same count is expected after the second start, which
    // proves that the chooser was skipped and not merely answered.
    EXPECT_EQ(desktop.chooserShown(), 1);
    // Ends the first session before the same portal object is started again.
    portal.close();

    // The chooser would cancel now; the token lets the desktop skip it.
    ASSERT_TRUE(desktop.setChooserAnswer(QStringLiteral("cancel")));
    ScreenCastRequest again;
    again.restoreToken = session.restoreToken;
    const StartOutcome second = startAndWait(portal, again);
    ASSERT_TRUE(std::holds_alternative<ScreenCastSession>(second));
    EXPECT_EQ(desktop.chooserShown(), 1) << "the chooser asked again despite the token";
    // The second start must hand out a token too, so that a third one could also go without the
    // chooser.
    EXPECT_FALSE(std::get<ScreenCastSession>(second).restoreToken.isEmpty());
}

TEST(WaylandScreenCastPortal, ACancelledChooserIsACancelledStartSaidInWords)
{
    START_DESKTOP(desktop, PrivateWaylandDesktop::Backend::testService);
    // Set before the start, because the backend consults the answer while the start is running.
    ASSERT_TRUE(desktop.setChooserAnswer(QStringLiteral("cancel")));
    ScreenCastPortal portal(desktop.bus());
    const StartOutcome outcome = startAndWait(portal, {});
    ASSERT_TRUE(std::holds_alternative<ScreenCastFailure>(outcome));
    const auto& failure = std::get<ScreenCastFailure>(outcome);
    EXPECT_EQ(failure.kind, ScreenCastFailure::Kind::cancelled);
    EXPECT_TRUE(failure.message.contains(QStringLiteral("not chosen")))
        << failure.message.toStdString();
    // A cancelled start must leave nothing open behind it.
    EXPECT_FALSE(portal.isOpen());
}

// The desktop's own chain: xdg-desktop-portal with xdg-desktop-portal-wlr on sway.
TEST(WaylandScreenCastPortal, TheDesktopsOwnBackendSaysInWordsWhatItCannotDo)
{
    START_DESKTOP(desktop, PrivateWaylandDesktop::Backend::desktop);
    ScreenCastPortal portal(desktop.bus());
    // The portal reports source types as a bit mask in which 1 stands for monitors and 2 for
    // windows, so exactly 1 means that windows are not on offer.
    EXPECT_EQ(portal.availableSourceTypes(), 1u) << "wlr offers monitors only";

    ScreenCastRequest window;
    window.source = ScreenCastSourceKind::window;
    const StartOutcome refused = startAndWait(portal, window);
    ASSERT_TRUE(std::holds_alternative<ScreenCastFailure>(refused));
    // Unavailable is for something the desktop does not offer, as distinct from refused below,
    // where the start was tried and failed.
    EXPECT_EQ(std::get<ScreenCastFailure>(refused).kind, ScreenCastFailure::Kind::unavailable);
    EXPECT_TRUE(std::get<ScreenCastFailure>(refused).message.contains(QStringLiteral("window")));

    // Debian's xdg-desktop-portal-wlr 0.7 fails the Start on a compositor that renders in
    // software (no DMA-BUF format); a later one hands out the stream. Either way the answer
    // is one, and a failure is said in words.
    const StartOutcome monitor = startAndWait(portal, {});
    if (const auto* failure = std::get_if<ScreenCastFailure>(&monitor)) {
        EXPECT_EQ(failure->kind, ScreenCastFailure::Kind::refused);
        EXPECT_TRUE(failure->message.startsWith(QStringLiteral("The recording did not start")))
            << failure->message.toStdString();
        EXPECT_FALSE(portal.isOpen());
    } else {
        ASSERT_TRUE(std::holds_alternative<ScreenCastSession>(monitor));
        EXPECT_EQ(std::get<ScreenCastSession>(monitor).streams.size(), 1u);
    }
}

TEST(WaylandScreenCastPortal, NoPortalOnTheBusIsSaidInWords)
{
    QProcess bus;
    // With --nofork the daemon stays the direct child of this process, so terminate() below
    // reaches it. With --print-address it writes its address to standard output, which is how the
    // test learns where to connect.
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"),
               QStringLiteral("--print-address")});
    ASSERT_TRUE(bus.waitForReadyRead(10000));
    // The address ends with a line break, which trimmed() removes before it is used to connect.
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    {
        // A named connection is separate from the process-wide session bus, so the portal looks
        // for its service on the test's daemon and not on the user's bus.
        QDBusConnection connection =
            QDBusConnection::connectToBus(address, QStringLiteral("no-portal"));
        ASSERT_TRUE(connection.isConnected());
        ScreenCastPortal portal(connection);
        const StartOutcome outcome = startAndWait(portal, {});
        ASSERT_TRUE(std::holds_alternative<ScreenCastFailure>(outcome));
        EXPECT_EQ(std::get<ScreenCastFailure>(outcome).kind, ScreenCastFailure::Kind::unavailable);
        EXPECT_TRUE(
            std::get<ScreenCastFailure>(outcome).message.contains(QStringLiteral("portal")));
    }
    // Qt closes a named connection only when no QDBusConnection object refers to it any more. The
    // inner block has ended by now, so the portal and the connection object are gone.
    QDBusConnection::disconnectFromBus(QStringLiteral("no-portal"));
    bus.terminate();
    // Gives the daemon time to exit by itself; a QProcess destroyed while its process runs kills
    // it.
    bus.waitForFinished(5000);
}

} // namespace
} // namespace frambolt
