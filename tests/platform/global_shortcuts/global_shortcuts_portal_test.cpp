// The global-shortcuts portal through the real xdg-desktop-portal, on the tests' own headless
// desktop. No desktop backend on the test machine serves global shortcuts, so the tests'
// portal backend (helpers/test_screen_cast_portal.cpp) implements the backend interface the
// portal forwards to; the portal front end, its sessions and its signals are the real ones.

#include "platform/global_shortcuts/global_shortcuts_portal.h"
#include "platform/global_shortcuts/global_shortcuts_replies.h"

#include "support/event_loop_waits.h"
#include "support/private_wayland_desktop.h"

#include <gtest/gtest.h>

#include <optional>
#include <variant>

namespace frambolt {
namespace {

using test::PrivateWaylandDesktop;

using BindOutcome =
    std::variant<std::monostate, std::vector<BoundGlobalShortcut>, GlobalShortcutsFailure>;

// Starts a bind and runs the event loop until one of the two callbacks has stored an answer, so a
// test can go on in plain sequence. The variant tells three ends apart: the bound shortcuts, a
// failure, or `std::monostate` when nothing came in time. A caller that checks for the alternative
// it wants therefore also fails on silence.
BindOutcome bindAndWait(GlobalShortcutsPortal& portal, std::vector<GlobalShortcut> shortcuts)
{
    BindOutcome outcome;
    int answers = 0;
    portal.bind(
        std::move(shortcuts),
        [&](const std::vector<BoundGlobalShortcut>& bound) {
            outcome = bound;
            ++answers;
        },
        [&](const GlobalShortcutsFailure& failure) {
            outcome = failure;
            ++answers;
        });
    // An EXPECT and not an ASSERT, because GoogleTest's fatal assertions return without a value
    // and this function has one to return.
    EXPECT_TRUE(test::waitFor([&] { return answers > 0; }, 30000)) << "the portal never answered";
    // The wait above ends at the first answer. Running the loop a little longer gives a second one
    // the chance to arrive, so that the count below can catch it.
    test::settle();
    EXPECT_EQ(answers, 1) << "a bind answers once";
    return outcome;
}

// A macro, so that the desktop is a local of the test body and lives until the test ends. It
// expands to two statements and cannot stand as the body of an `if` without braces.
#define START_DESKTOP(name, backend)                                                               \
    PrivateWaylandDesktop name(backend);                                                           \
    FRAMBOLT_REQUIRE_WAYLAND_DESKTOP(name)

// Both ids are used again below as the shortcuts to activate, and the first entry is compared
// field by field with what the bind returns, so changes here have to be repeated there.
const std::vector<GlobalShortcut> captureShortcuts = {
    {QStringLiteral("display"), QStringLiteral("Select display"),
     QStringLiteral("CTRL+SHIFT+grave")},
    {QStringLiteral("recording"), QStringLiteral("Select area"), QStringLiteral("CTRL+SHIFT+2")},
};

// Two portal objects bind the same ids on the same bus, one after the other. The ids cannot tell
// their presses apart, so only the session decides who is told.
TEST(WaylandGlobalShortcutsPortal, BoundShortcutsTellEachPressOfTheirOwnSessionOnly)
{
    START_DESKTOP(desktop, PrivateWaylandDesktop::Backend::testService);
    GlobalShortcutsPortal portal(desktop.bus());
    std::vector<QString> pressed;
    // Set before the bind, so there is no moment in which the shortcuts are bound and a press
    // finds no handler.
    portal.setActivated([&](const QString& id) { pressed.push_back(id); });
    const BindOutcome outcome = bindAndWait(portal, captureShortcuts);
    // On failure the message separates a refusal, which carries its own text, from no answer at
    // all, and adds the desktop's logs.
    ASSERT_TRUE(std::holds_alternative<std::vector<BoundGlobalShortcut>>(outcome))
        << (std::holds_alternative<GlobalShortcutsFailure>(outcome)
                ? std::get<GlobalShortcutsFailure>(outcome).message.toStdString()
                : std::string("no answer"))
        << desktop.logTails().toStdString();
    const auto& bound = std::get<std::vector<BoundGlobalShortcut>>(outcome);
    ASSERT_EQ(bound.size(), 2u);
    EXPECT_EQ(bound[0],
              (BoundGlobalShortcut{QStringLiteral("display"), QStringLiteral("Select display"),
                                   QStringLiteral("CTRL+SHIFT+grave")}));
    EXPECT_TRUE(portal.isBound());

    // The second shortcut of the list is pressed, so a portal that reported the first one whatever
    // was pressed would fail here.
    ASSERT_TRUE(desktop.activateShortcut(QStringLiteral("recording")));
    ASSERT_TRUE(test::waitFor([&] { return !pressed.empty(); }));
    EXPECT_EQ(pressed, std::vector<QString>{QStringLiteral("recording")});

    // Released, the shortcuts are no longer this object's: a press another session binds
    // reaches that one alone.
    portal.close();
    EXPECT_FALSE(portal.isBound());
    GlobalShortcutsPortal other(desktop.bus());
    std::vector<QString> pressedThere;
    other.setActivated([&](const QString& id) { pressedThere.push_back(id); });
    ASSERT_TRUE(std::holds_alternative<std::vector<BoundGlobalShortcut>>(
        bindAndWait(other, captureShortcuts)));
    ASSERT_TRUE(desktop.activateShortcut(QStringLiteral("display")));
    ASSERT_TRUE(test::waitFor([&] { return !pressedThere.empty(); }));
    EXPECT_EQ(pressedThere, std::vector<QString>{QStringLiteral("display")});
    // The one entry is "recording" from before the close. Had "display" reached the closed object
    // as well, there would be two.
    EXPECT_EQ(pressed.size(), 1u) << "a closed session still told a press";
    // One for each of the two calls of `bindAndWait`; closing and pressing add none.
    EXPECT_EQ(desktop.shortcutBindings(), 2);

    // The desktop ends the session on its own: the shortcuts are unbound, and the owner told.
    bool closedByDesktop = false;
    other.setClosedByDesktop([&] { closedByDesktop = true; });
    // The end of the sessions reaches this process through the event loop, so the test waits for
    // the callback before it asks `isBound()`.
    ASSERT_TRUE(desktop.endShortcutSessions());
    ASSERT_TRUE(test::waitFor([&] { return closedByDesktop; }));
    EXPECT_FALSE(other.isBound());
}

// xdg-desktop-portal-wlr has no global shortcuts: the portal then offers none.
TEST(WaylandGlobalShortcutsPortal, ADesktopWithoutTheInterfaceIsUnavailable)
{
    START_DESKTOP(desktop, PrivateWaylandDesktop::Backend::desktop);
    GlobalShortcutsPortal portal(desktop.bus());
    // The missing interface has to be reported through the failure callback. Silence would leave
    // `std::monostate` and fail the next check.
    const BindOutcome outcome = bindAndWait(portal, captureShortcuts);
    ASSERT_TRUE(std::holds_alternative<GlobalShortcutsFailure>(outcome));
    EXPECT_TRUE(std::get<GlobalShortcutsFailure>(outcome).unavailable)
        << std::get<GlobalShortcutsFailure>(outcome).message.toStdString();
    EXPECT_FALSE(portal.isBound());
}

// Needs no desktop: the decoders are given hand-built values, including types that a well-behaved
// portal would not send.
TEST(GlobalShortcutsReplies, OnlyWellFormedEntriesOfAskedShortcutsAreKept)
{
    const std::vector<QString> asked = {QStringLiteral("display"), QStringLiteral("capture")};
    // Both parameters are plain QVariants so that an entry can be given a number as its id or a
    // text as its options.
    const auto entry = [](QVariant id, QVariant options) { return QVariantList{id, options}; };
    const QVariantMap described{{QStringLiteral("description"), QStringLiteral("Select display")},
                                {QStringLiteral("trigger_description"), QStringLiteral("Ctrl+`")}};
    QVariantMap results;
    results.insert(QStringLiteral("shortcuts"),
                   QVariantList{
                       entry(QStringLiteral("display"), described),
                       entry(QStringLiteral("display"), QVariantMap{}), // twice: the first holds
                       entry(QStringLiteral("other"), described),       // never asked for
                       entry(7, described),                             // no text
                       QVariantList{QStringLiteral("capture")},         // no options
                       QStringLiteral("capture"),                       // no entry
                       entry(QStringLiteral("capture"), QStringLiteral("x")),
                   });
    const auto bound = decodeBoundShortcuts(results, asked);
    ASSERT_TRUE(bound);
    // Seven entries leave two: the first "display" and the last "capture". That last one has a
    // text where its options should be, which costs it the description and trigger but not its
    // place.
    ASSERT_EQ(bound->size(), 2u);
    EXPECT_EQ((*bound)[0],
              (BoundGlobalShortcut{QStringLiteral("display"), QStringLiteral("Select display"),
                                   QStringLiteral("Ctrl+`")}));
    EXPECT_EQ((*bound)[1], (BoundGlobalShortcut{QStringLiteral("capture"), {}, {}}));
    // Without a list under "shortcuts" there is no result at all, which differs from a list whose
    // entries were all dropped.
    EXPECT_FALSE(decodeBoundShortcuts({}, asked));
    EXPECT_FALSE(decodeBoundShortcuts({{QStringLiteral("shortcuts"), 3}}, asked));

    // A row without an activation must be refused: a session path without its leading slash, an
    // empty id, a missing id, and an id that is a number.
    const struct {
        QVariantList arguments;
        std::optional<GlobalShortcutActivation> activation;
    } activations[] = {
        {{QStringLiteral("/s/1"), QStringLiteral("display"), 5ull, QVariantMap{}},
         GlobalShortcutActivation{QStringLiteral("/s/1"), QStringLiteral("display")}},
        {{QStringLiteral("s/1"), QStringLiteral("display")}, std::nullopt},
        {{QStringLiteral("/s/1"), QString()}, std::nullopt},
        {{QStringLiteral("/s/1")}, std::nullopt},
        {{QStringLiteral("/s/1"), 4}, std::nullopt},
    };
    for (const auto& sent : activations)
        EXPECT_EQ(decodeShortcutActivation(sent.arguments), sent.activation);
}

} // namespace
} // namespace frambolt
