// System-wide hot keys against a real X server (Xvfb): presses are sent with xdotool, and a
// second dispatcher plays the part of another application that wants the same keys.

#include "platform/escape_hot_key_service.h"
#include "platform/global_hot_key_service.h"
#include "platform/hot_key_dispatcher.h"
#include "platform/virtual_key_codes.h"
#include "support/event_loop_waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace frambolt;

namespace {

// The presses below send this combination as ctrl+shift, so `command` stands for the Control key
// on X11.
constexpr std::uint32_t kCommandShift = hot_key_modifier::command | hot_key_modifier::shift;

// Each test gets a dispatcher of its own, built before `SetUp` runs, so a missing display skips
// the test before its body starts. Services made in a test body are destroyed before the
// dispatcher they point to.
class HotKeyTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!dispatcher.isAvailable())
            GTEST_SKIP() << "needs an X display";
    }
    HotKeyDispatcher dispatcher;
};

TEST(VirtualKeyCodes, TableAndKeysyms)
{
    EXPECT_EQ(keyForVirtualKeyCode(18), QChar('1'));
    EXPECT_EQ(keyForVirtualKeyCode(50), QChar('`'));
    EXPECT_EQ(keyForVirtualKeyCode(0), QChar('a'));
    EXPECT_EQ(keyForVirtualKeyCode(16), QChar('y'));
    // Codes inside the table's range that stand for no character. 53 is Escape: it has no
    // character here but does have a keysym, checked below.
    for (std::uint16_t hole : {10, 24, 27, 30, 33, 36, 39, 41, 42, 43, 44, 47, 48, 49, 51, 53})
        EXPECT_FALSE(keyForVirtualKeyCode(hole)) << hole;
    EXPECT_EQ(virtualKeyCodeForKey(QChar('m')), 46);
    // The lookup is by the lower-case character only, so a capital letter finds no code.
    EXPECT_FALSE(virtualKeyCodeForKey(QChar('M')));
    EXPECT_EQ(keysymForVirtualKeyCode(53), 0xff1bu);
    EXPECT_EQ(keysymForVirtualKeyCode(50), 0x60u);
}

TEST(GlobalHotKeyService, CarbonModifierMask)
{
    EXPECT_EQ(GlobalHotKeyService::carbonModifiers(0), 0u);
    EXPECT_EQ(GlobalHotKeyService::carbonModifiers(18), 768u);
    // Bits 2 and 16 together give 768, which is 256 + 512, so 4 and 8 account for 2048 and 4096.
    // The next line shows that bits 1, 32 and 64 add nothing.
    EXPECT_EQ(GlobalHotKeyService::carbonModifiers(2 | 4 | 8 | 16), 256u + 512 + 2048 + 4096);
    EXPECT_EQ(GlobalHotKeyService::carbonModifiers(1 | 32 | 64), 0u);
}

TEST_F(HotKeyTest, PressRunsTheActionOnTheMainThreadWhateverTheLocks)
{
    GlobalHotKeyService service(&dispatcher);
    service.installEventHandlerIfNeeded();
    ASSERT_TRUE(service.hasEventHandler());
    int captures = 0;
    int displays = 0;
    // Registration returns a status, where 0 is success.
    ASSERT_EQ(service.registerHotKey(18, kCommandShift, GlobalHotKeyService::captureID,
                                     [&] {
                                         EXPECT_EQ(QThread::currentThread(),
                                                   QCoreApplication::instance()->thread());
                                         ++captures;
                                     }),
              0);
    ASSERT_EQ(service.registerHotKey(50, kCommandShift, GlobalHotKeyService::displayID,
                                     [&] { ++displays; }),
              0);

    // The key press comes from another process and arrives through the event loop, hence the wait.
    // `displays` staying at 0 shows that the press ran the action of its own id only.
    test::pressKeys(QStringLiteral("ctrl+shift+1"));
    EXPECT_TRUE(test::waitFor([&] { return captures == 1; }));
    EXPECT_EQ(displays, 0);

    // With Caps Lock on, the same combination still works.
    test::pressKeys(QStringLiteral("Caps_Lock"));
    // An X11 key grab matches the modifier state exactly and Caps Lock is part of that state, so a
    // grab for ctrl+shift alone would miss this press.
    test::pressKeys(QStringLiteral("ctrl+shift+grave"));
    EXPECT_TRUE(test::waitFor([&] { return displays == 1; }));
    // The lock belongs to the X server and not to this test, so it is switched off again for the
    // presses that follow.
    test::pressKeys(QStringLiteral("Caps_Lock"));

    // Without the modifiers the key is not ours.
    test::pressKeys(QStringLiteral("1"));
    // There is no condition to wait for when nothing should happen, so the loop runs for a while
    // before the count is read.
    test::settle();
    EXPECT_EQ(captures, 1);
}

TEST_F(HotKeyTest, ReRegisteringReplacesTheCombination)
{
    GlobalHotKeyService service(&dispatcher);
    service.installEventHandlerIfNeeded();
    int presses = 0;
    ASSERT_EQ(service.registerHotKey(19, kCommandShift, GlobalHotKeyService::recordingID,
                                     [&] { ++presses; }),
              0);
    // Releasing the keys and forgetting the actions are separate steps: after this call no key is
    // registered but the one action is still there, until `clearActionHandlers()`.
    service.unregisterAllHotKeys();
    EXPECT_TRUE(service.registeredHotKeys().empty());
    EXPECT_EQ(service.actionHandlers().size(), 1u);
    service.clearActionHandlers();
    // The same id is used again with another key, code 7 ("x") without modifiers. The old
    // combination must then do nothing and the new one count once.
    ASSERT_EQ(service.registerHotKey(7, 0, GlobalHotKeyService::recordingID, [&] { ++presses; }),
              0);

    test::pressKeys(QStringLiteral("ctrl+shift+2"));
    test::settle();
    EXPECT_EQ(presses, 0);
    test::pressKeys(QStringLiteral("x"));
    EXPECT_TRUE(test::waitFor([&] { return presses == 1; }));
}

TEST_F(HotKeyTest, ACombinationHeldByAnotherClientIsRefused)
{
    HotKeyDispatcher otherApplication;
    // Has to come first: X11 grants a combination to one client at a time, and the service below
    // must find it taken.
    ASSERT_TRUE(otherApplication.registerHotKey(20, kCommandShift, {fourCharCode("OTHR"), 1}));

    GlobalHotKeyService service(&dispatcher);
    service.installEventHandlerIfNeeded();
    int presses = 0;
    const int status = service.registerHotKey(20, kCommandShift, GlobalHotKeyService::captureID,
                                              [&] { ++presses; });
    EXPECT_EQ(status, 10); // BadAccess
    // A refused registration leaves nothing behind, neither the key nor its action, so the press
    // below has nothing to run.
    EXPECT_TRUE(service.registeredHotKeys().empty());
    EXPECT_TRUE(service.actionHandlers().empty());
    test::pressKeys(QStringLiteral("ctrl+shift+3"));
    test::settle();
    EXPECT_EQ(presses, 0);

    EXPECT_TRUE(dispatcher.registerHotKey(11, 0, {1, 1})); // "b" is free
    // A code without a key is refused with the dispatcher's own status, not with an X error number
    // as above.
    EXPECT_EQ(dispatcher.registerHotKey(52, 0, {1, 1}).error(), hot_key_status::unknownKeyCode);
}

TEST_F(HotKeyTest, EscapeIsGrabbedOnlyWhileArmed)
{
    EscapeHotKeyService escape(&dispatcher);
    HotKeyDispatcher otherApplication;
    // Tells whether Escape is free by grabbing it from the second client. A successful grab is
    // released at once, or the probe itself would block the service in later steps.
    auto otherTakesEscape = [&] {
        auto ref = otherApplication.registerHotKey(kEscapeVirtualKeyCode, 0, {1, 1});
        if (ref)
            otherApplication.unregisterHotKey(*ref);
        return ref.has_value();
    };
    // Shows that Escape is free to begin with; otherwise the refusal after arming would prove
    // nothing.
    EXPECT_TRUE(otherTakesEscape());

    int first = 0;
    int second = 0;
    escape.arm([&] { ++first; });
    // Arming again replaces the action instead of adding one: the press below runs `second` and
    // leaves `first` at 0.
    escape.arm([&] { ++second; });
    EXPECT_TRUE(escape.isRegistered());
    EXPECT_FALSE(otherTakesEscape());

    test::pressKeys(QStringLiteral("Escape"));
    EXPECT_TRUE(test::waitFor([&] { return second == 1; }));
    EXPECT_EQ(first, 0);

    escape.disarm();
    EXPECT_FALSE(escape.isRegistered());
    EXPECT_FALSE(escape.hasAction());
    EXPECT_TRUE(otherTakesEscape());
    test::pressKeys(QStringLiteral("Escape"));
    test::settle();
    EXPECT_EQ(second, 1);
    // Disarming with nothing armed has to be accepted too.
    escape.disarm();
}

// Both services share one dispatcher, so a press of either key has to find its way to the right
// one by its id.
TEST_F(HotKeyTest, EachServiceReceivesOnlyItsOwnPresses)
{
    EscapeHotKeyService escape(&dispatcher);
    GlobalHotKeyService global(&dispatcher);
    global.installEventHandlerIfNeeded();
    int escapes = 0;
    int captures = 0;
    escape.arm([&] { ++escapes; });
    ASSERT_EQ(global.registerHotKey(18, kCommandShift, GlobalHotKeyService::captureID,
                                    [&] { ++captures; }),
              0);
    test::pressKeys(QStringLiteral("ctrl+shift+1"));
    test::pressKeys(QStringLiteral("Escape"));
    EXPECT_TRUE(test::waitFor([&] { return escapes == 1 && captures == 1; }));
}

TEST(HotKeyDispatcher, WithoutADisplayEveryCallReportsIt)
{
    const QByteArray saved = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    // Built while DISPLAY is unset, which is what makes it unavailable. The variable is put back
    // right afterwards for the tests that follow, and the dispatcher stays without a display.
    HotKeyDispatcher dispatcher;
    qputenv("DISPLAY", saved);
    EXPECT_FALSE(dispatcher.isAvailable());
    EXPECT_EQ(dispatcher.installHandler([](const HotKeyID&) { return true; }).error(),
              hot_key_status::noDisplay);
    EXPECT_EQ(dispatcher.registerHotKey(18, 0, {1, 1}).error(), hot_key_status::noDisplay);

    GlobalHotKeyService service(&dispatcher);
    // The service reports this failure only as a line on standard output, so the output is
    // captured around the call.
    testing::internal::CaptureStdout();
    service.installEventHandlerIfNeeded();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Frambolt: failed to install hotkey event handler (-1)\n");
    EXPECT_FALSE(service.hasEventHandler());
}

} // namespace
