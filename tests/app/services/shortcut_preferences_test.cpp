/*
 * Checks the path of a shortcut from stored text to a working system-wide key. Stored keys and
 * modifiers are loaded as they are, then turned into a valid key, a key code or display symbols.
 * The last test registers them on a real X server, presses them and counts the actions that run;
 * it skips without a display.
 */
#include "app/services/global_hot_key_registration.h"
#include "app/services/shortcut_preferences.h"

#include "platform/global_hot_key_service.h"
#include "platform/hot_key_dispatcher.h"

#include "support/temp_home.h"
#include "support/event_loop_waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QThread>

#include <gtest/gtest.h>

using namespace frambolt;
namespace SP = frambolt::ShortcutPreferences;

TEST(ShortcutPreferences, NormalizedKeyTable)
{
    // Each row is stored text, fallback and result. The text is trimmed and its first character
    // put in lower case, so "F1" gives "f" and "Zebra" gives "z". When that character is no
    // available key, as with "é" or "!", or nothing is left, the fallback is used.
    const std::vector<std::tuple<QString, QString, QString>> cases = {
        {" Q", "1", "q"}, {"F1", "1", "f"},  {"\n7\t", "2", "7"},
        {"`", "1", "`"},  {"é", "2", "2"},   {"!", "`", "`"},
        {"", "1", "1"},   {"   ", "2", "2"}, {"Zebra", "1", "z"},
    };
    for (const auto& [stored, fallback, expected] : cases)
        EXPECT_EQ(SP::normalizedKey(stored, fallback), expected) << stored.toStdString();
    EXPECT_EQ(SP::keyEquivalent(" Q", "1"), QChar('q'));
    EXPECT_EQ(SP::keyEquivalent("é", "`"), QChar('`'));
}

TEST(ShortcutPreferences, KeyCodesBothWays)
{
    EXPECT_EQ(SP::availableKeys.size(), 37u);
    EXPECT_EQ(SP::availableKeys.front(), QChar('`'));
    EXPECT_EQ(SP::keyCode("1"), 18);
    EXPECT_EQ(SP::keyCode("`"), 50);
    // 0 is a valid code, so callers must test whether there is a result, not whether it is zero.
    EXPECT_EQ(SP::keyCode("A"), 0);
    // Unlike normalizedKey, keyCode does not trim or shorten: it takes exactly one character, in
    // either case.
    EXPECT_FALSE(SP::keyCode(" a"));
    EXPECT_FALSE(SP::keyCode("ab"));
    EXPECT_FALSE(SP::keyCode(""));
    // Every key offered must survive the trip to its code and back, or a recorded shortcut would
    // come back as another key.
    for (QChar key : SP::availableKeys) {
        const auto code = SP::keyCode(QString(key));
        ASSERT_TRUE(code) << QString(key).toStdString();
        EXPECT_EQ(SP::normalizedKey(*code), QString(key));
    }
    // Codes outside the available keys give nothing; there is no fallback in this direction.
    EXPECT_FALSE(SP::normalizedKey(std::uint16_t(51)));
    EXPECT_FALSE(SP::normalizedKey(std::uint16_t(24)));

    // By code first whatever the characters, else by the characters.
    EXPECT_EQ(SP::normalizedKey(ShortcutKeyEvent{18, "!"}), "1");
    // 120 is no available key's code, so the characters decide, trimmed and put in lower case.
    EXPECT_EQ(SP::normalizedKey(ShortcutKeyEvent{120, " K"}), "k");
    EXPECT_FALSE(SP::normalizedKey(ShortcutKeyEvent{std::nullopt, "-"}));
}

// The symbols come in a fixed order, ^⌥⇧⌘, whatever bits are set: 18 is 2 | 16 and gives ⇧⌘.
TEST(ShortcutPreferences, ModifierSymbols)
{
    EXPECT_EQ(SP::modifierSymbols(0), "");
    EXPECT_EQ(SP::modifierSymbols(18), QString::fromUtf8("⇧⌘"));
    EXPECT_EQ(SP::modifierSymbols(2 | 4 | 8 | 16), QString::fromUtf8("^⌥⇧⌘"));
    EXPECT_EQ(SP::modifierSymbols(4 | 8), QString::fromUtf8("^⌥"));
}

TEST(ShortcutSettings, LoadsStoredValuesAndDefaults)
{
    frambolt::test::TempHome home;
    QSettings settings(home.filePath("shortcuts.ini"), QSettings::IniFormat);
    EXPECT_EQ(ShortcutSettings::load(settings), ShortcutSettings{});
    settings.setValue("frambolt.shortcut.capture.key", "K");
    settings.setValue("frambolt.shortcut.capture.modifiers", 0);
    settings.setValue("frambolt.shortcut.recording.modifiers", -1);
    // Loading does not normalise: "K" stays in upper case and -1 stays -1, to be resolved when the
    // shortcut is used. Entries that were never stored keep their defaults.
    const auto loaded = ShortcutSettings::load(settings);
    EXPECT_EQ(loaded.captureKey, "K");
    EXPECT_EQ(loaded.captureModifiersRaw, 0);
    EXPECT_EQ(loaded.recordingModifiersRaw, -1);
    EXPECT_EQ(loaded.displayKey, "`");
}

namespace {
} // namespace

// Real X server (Xvfb) and xdotool.
TEST(GlobalHotKeyRegistration, StoredShortcutsWorkSystemWideAndReRegisterTogether)
{
    // Declared before the service, which holds a pointer to it, so that it is destroyed after it.
    HotKeyDispatcher dispatcher;
    if (!dispatcher.isAvailable())
        GTEST_SKIP() << "needs an X display";
    GlobalHotKeyService service(&dispatcher);
    int display = 0, capture = 0, recording = 0;
    const GlobalHotKeyActions actions{[&] { ++display; }, [&] { ++capture; }, [&] { ++recording; }};

    registerGlobalHotKeys(service, ShortcutSettings{}, actions);
    EXPECT_EQ(service.registeredHotKeys().size(), 3u);
    test::pressKeys(QStringLiteral("ctrl+shift+1"));
    EXPECT_TRUE(test::waitFor([&] { return capture == 1; }));
    test::pressKeys(QStringLiteral("ctrl+shift+grave"));
    EXPECT_TRUE(test::waitFor([&] { return display == 1; }));

    // A changed capture key with no modifiers; -1 on recording means the defaults.
    ShortcutSettings changed;
    changed.captureKey = " K";
    changed.captureModifiersRaw = 0;
    changed.recordingModifiersRaw = -1;
    registerGlobalHotKeys(service, changed, actions);
    // Still three: registering again replaces the earlier set and does not add to it.
    EXPECT_EQ(service.registeredHotKeys().size(), 3u);
    // The old combination is pressed first. Were it still registered, it would take capture to 2
    // and "k" would take it to 3, past the expected count.
    test::pressKeys(QStringLiteral("ctrl+shift+1"));
    test::pressKeys(QStringLiteral("k"));
    test::pressKeys(QStringLiteral("ctrl+shift+2"));
    EXPECT_TRUE(test::waitFor([&] { return capture == 2 && recording == 1; }));

    // A refused combination prints its line and leaves the others registered.
    service.unregisterAllHotKeys();
    // A second dispatcher plays another application that already holds recording's default
    // combination. The service has to let go of its own keys first, or this registration would be
    // refused instead.
    HotKeyDispatcher otherApplication;
    ASSERT_TRUE(otherApplication.registerHotKey(19, 768, {1, 1}));
    testing::internal::CaptureStdout();
    registerGlobalHotKeys(service, ShortcutSettings{}, actions);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Frambolt: failed to register hotkey 2 (10)\n");
    EXPECT_EQ(service.registeredHotKeys().size(), 2u);
    // The refused shortcut leaves no handler behind, so the handlers match what is really
    // registered.
    EXPECT_FALSE(service.actionHandlers().contains(GlobalHotKeyService::recordingID));
}
