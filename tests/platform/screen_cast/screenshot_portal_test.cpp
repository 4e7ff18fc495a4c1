/*
 * Takes stills through ScreenshotPortal on a private Wayland desktop and checks them by size and
 * by single pixels. takeAndWait turns the asynchronous answer into a value, and the tests then
 * compare colours at known places. One test goes through the desktop's own backend, the other
 * through the tests' backend with its moving picture.
 */
#include "platform/screen_cast/screenshot_portal.h"

#include "support/event_loop_waits.h"
#include "support/private_wayland_desktop.h"

#include <gtest/gtest.h>

#include <optional>

namespace frambolt {
namespace {

using test::PrivateWaylandDesktop;

// Two layers of result: an empty optional means that no answer came in time, while a filled one
// holds either the picture or the failure. Callers check the outer layer before they look at the
// inner one.
std::optional<std::expected<QImage, ScreenCastFailure>> takeAndWait(ScreenshotPortal& portal)
{
    std::optional<std::expected<QImage, ScreenCastFailure>> outcome;
    portal.take([&](const std::expected<QImage, ScreenCastFailure>& taken) { outcome = taken; });
    test::waitFor([&] { return outcome.has_value(); }, 30000);
    return outcome;
}

// The desktop's own chain: xdg-desktop-portal-wlr takes the still with grim.
TEST(WaylandScreenshotPortal, TheDesktopsOwnBackendHandsOverAStillOfTheScreen)
{
    PrivateWaylandDesktop desktop(PrivateWaylandDesktop::Backend::desktop);
    FRAMBOLT_REQUIRE_WAYLAND_DESKTOP(desktop);
    ScreenshotPortal portal(desktop.bus());
    const auto taken = takeAndWait(portal);
    ASSERT_TRUE(taken) << "the portal never answered";
    // The first check covers the optional, this one the expected inside it. The message is
    // evaluated only when the check fails, so error() is not called on a picture.
    ASSERT_TRUE(*taken) << taken->error().message.toStdString() << desktop.logTails().toStdString();
    EXPECT_EQ((*taken)->size(), QSize(1280, 720));
    // sway's background on the test desktop.
    EXPECT_EQ(QColor((*taken)->pixel(640, 360)).name(), QStringLiteral("#203040"));
}

// The tests' backend's still shows the moving picture, through the real portal front end.
TEST(WaylandScreenshotPortal, AStillShowsWhatTheScreenShows)
{
    PrivateWaylandDesktop desktop(PrivateWaylandDesktop::Backend::testService);
    FRAMBOLT_REQUIRE_WAYLAND_DESKTOP(desktop);
    ScreenshotPortal portal(desktop.bus());
    const auto taken = takeAndWait(portal);
    ASSERT_TRUE(taken && *taken) << (taken ? taken->error().message.toStdString() : "no answer");
    // A point near the corner shows the backdrop and not the white square.
    EXPECT_EQ(QColor((*taken)->pixel(20, 20)).name(), QStringLiteral("#2050c0"));
    // Counts the white pixels along the middle row instead of probing one point, because the
    // square moves: its 160 pixels add up the same wherever on the row it stands.
    int white = 0;
    for (int x = 0; x < (*taken)->width(); ++x)
        white += (*taken)->pixel(x, 360) == qRgb(255, 255, 255) ? 1 : 0;
    EXPECT_EQ(white, 160) << "the square is in the still";
}

} // namespace
} // namespace frambolt
