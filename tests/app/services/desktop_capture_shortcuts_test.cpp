// The capture shortcuts through the desktop's global-shortcuts portal, on the tests' own
// headless desktop: the real xdg-desktop-portal forwards to the tests' portal backend, which
// serves the global-shortcuts backend interface no backend on the test machine has (see
// helpers/test_screen_cast_portal.cpp).

#include "app/services/desktop_capture_shortcuts.h"

#include "support/event_loop_waits.h"
#include "support/private_wayland_desktop.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::PrivateWaylandDesktop;

// The format keeps a fixed modifier order whatever the bits, CTRL, ALT, SHIFT, LOGO, then the key:
// a letter in lower case, the backtick by its name, grave.
TEST(DesktopCaptureShortcuts, AskForTheStoredCombinationsInTheDesktopsFormat)
{
    const auto defaults = desktopCaptureShortcuts(ShortcutSettings{});
    ASSERT_EQ(defaults.size(), 3u);
    EXPECT_EQ(defaults[0],
              (GlobalShortcut{QStringLiteral("display"), QStringLiteral("Select display"),
                              QStringLiteral("CTRL+SHIFT+grave")}));
    EXPECT_EQ(defaults[1].preferredTrigger, QStringLiteral("CTRL+SHIFT+1"));
    EXPECT_EQ(defaults[2].id, QStringLiteral("recording"));

    // A mask of 0 is a real choice, no modifiers at all, so the backtick becomes a bare "grave";
    // -1 means nothing is stored and the default mask takes its place.
    const struct {
        QString key;
        int modifiers;
        QString trigger;
    } cases[] = {
        {QStringLiteral("K"), 4 | 8, QStringLiteral("ALT+LOGO+k")},
        {QStringLiteral("`"), 0, QStringLiteral("grave")},
        {QStringLiteral("7"), -1, QStringLiteral("CTRL+SHIFT+7")}, // the default modifiers
        {QStringLiteral("a"), 2 | 4 | 8 | 16, QStringLiteral("CTRL+ALT+SHIFT+LOGO+a")},
    };
    // The third argument is that default mask: 18 is 2 | 16, which is why "7" with -1 comes out as
    // CTRL+SHIFT+7.
    for (const auto& c : cases)
        EXPECT_EQ(desktopShortcutTrigger(c.key, c.modifiers, 18), c.trigger) << c.modifiers;
}

TEST(WaylandDesktopCaptureShortcuts, APressRunsTheBoundActionAndAChangedCombinationIsBoundAfresh)
{
    // Declared before the shortcuts, so the desktop and its bus outlive the object that talks over
    // them.
    PrivateWaylandDesktop desktop(PrivateWaylandDesktop::Backend::testService);
    FRAMBOLT_REQUIRE_WAYLAND_DESKTOP(desktop);

    DesktopCaptureShortcuts shortcuts(desktop.bus());
    int display = 0, capture = 0, recording = 0;
    const GlobalHotKeyActions actions{[&] { ++display; }, [&] { ++capture; }, [&] { ++recording; }};
    shortcuts.bind(ShortcutSettings{}, actions);
    // bind returns before the desktop has answered; the answer arrives through the event loop that
    // the wait below runs.
    EXPECT_EQ(shortcuts.state(), DesktopCaptureShortcuts::State::binding);
    // Waits for binding to end, not for success, so a refusal stops the wait early and the next
    // check prints the desktop's logs.
    ASSERT_TRUE(test::waitFor(
        [&] { return shortcuts.state() != DesktopCaptureShortcuts::State::binding; }, 30000));
    ASSERT_EQ(shortcuts.state(), DesktopCaptureShortcuts::State::bound)
        << desktop.logTails().toStdString();
    ASSERT_EQ(shortcuts.bound().size(), 3u);
    EXPECT_EQ(shortcuts.bound()[2].triggerDescription, QStringLiteral("CTRL+SHIFT+2"));

    ASSERT_TRUE(desktop.activateShortcut(QStringLiteral("capture")));
    ASSERT_TRUE(test::waitFor([&] { return capture == 1; }));
    // The counters only go up, so a sum of 0 shows that neither of the other actions ran.
    EXPECT_EQ(display + recording, 0);

    // The same settings again bind nothing new; a changed combination is asked for afresh.
    shortcuts.bind(ShortcutSettings{}, actions);
    // Checked without a wait: a second request would have shown as binding here and as a count of
    // 2 below.
    EXPECT_EQ(shortcuts.state(), DesktopCaptureShortcuts::State::bound);
    EXPECT_EQ(desktop.shortcutBindings(), 1);
    ShortcutSettings changed;
    changed.recordingKey = QStringLiteral("k");
    shortcuts.bind(changed, actions);
    // This wait alone would also pass on a state left over from the first binding; the count of 2
    // and the new description prove the second one.
    ASSERT_TRUE(test::waitFor(
        [&] { return shortcuts.state() == DesktopCaptureShortcuts::State::bound; }, 30000));
    EXPECT_EQ(desktop.shortcutBindings(), 2);
    EXPECT_EQ(shortcuts.bound()[2].triggerDescription, QStringLiteral("CTRL+SHIFT+k"));
    ASSERT_TRUE(desktop.activateShortcut(QStringLiteral("recording")));
    ASSERT_TRUE(test::waitFor([&] { return recording == 1; }));
}

} // namespace
} // namespace frambolt
