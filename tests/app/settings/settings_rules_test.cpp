// The settings window's rules without widgets: tabs, the shortcut rows' readings and
// conflicts, the recorder's reading of key presses, and the autostart entry on disk.
#include "app/windows/settings/autostart_entry.h"
#include "app/windows/settings/settings_rules.h"

#include "platform/settings_store.h"

#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using settings::RecorderKeyPress;
using settings::RecorderOutcome;
using settings::SettingsShortcutRecorder;

TEST(SettingsTabs, RawValuesNameEveryTabOnceAndNothingElse)
{
    // Goes from tab to title and back, so two tabs with the same title would fail here. The match
    // minds upper and lower case: "general" names no tab.
    for (const FramboltSettingsTab tab : settings::allSettingsTabs)
        EXPECT_EQ(settings::settingsTabFromRawValue(settings::settingsTabTitle(tab)), tab);
    EXPECT_EQ(settings::settingsTabTitle(FramboltSettingsTab::exportTab), "Export");
    EXPECT_FALSE(settings::settingsTabFromRawValue("general"));
    EXPECT_FALSE(settings::settingsTabFromRawValue(""));
}

TEST(SettingsShortcuts, StoredValuesReadAsTheRowsEffectiveShortcut)
{
    // Key and modifiers are repaired separately. "K " is trimmed and lowered to k, and "return" is
    // cut to its first letter; "-", an empty text and "é" are not supported and give the row's
    // backtick. Modifiers of -1 mean the default 18, while 0 is a real value and stays 0.
    struct Case {
        QString key;
        int modifiers;
        settings::EffectiveShortcut expected;
    };
    // The display row (default backtick, Ctrl+Shift).
    const Case cases[] = {
        {"K ", 18, {"k", 18}}, {"return", 4, {"r", 4}}, {"-", 18, {"`", 18}},
        {"", 2, {"`", 2}},     {"5", -1, {"5", 18}},    {"é", 0, {"`", 0}},
    };
    for (const Case& c : cases) {
        ShortcutSettings s;
        s.displayKey = c.key;
        s.displayModifiersRaw = c.modifiers;
        // 18 is the sum of 16 for Ctrl and 2 for Shift.
        EXPECT_EQ(settings::effectiveShortcut(s, SettingsShortcutRecorder::display), c.expected)
            << c.key.toStdString() << " " << c.modifiers;
    }
}

TEST(SettingsShortcuts, ConflictNeedsTheSameKeyAndTheSameModifiers)
{
    struct Case {
        const char* what;
        ShortcutSettings settings;
        bool conflict;
    };
    ShortcutSettings defaults;
    ShortcutSettings sameAsDisplay;
    // Only the key is changed. The modifiers stay at their default, which both rows share, so this
    // alone makes the conflict.
    sameAsDisplay.captureKey = "`";
    ShortcutSettings otherModifiers = sameAsDisplay;
    // 16 is Ctrl without Shift. The key is still the display row's, which shows that an equal key
    // is not enough.
    otherModifiers.captureModifiersRaw = 16;
    // A stored -1 reads as the default set, so it meets an explicit Ctrl+Shift.
    ShortcutSettings implicitDefault;
    implicitDefault.displayModifiersRaw = -1;
    implicitDefault.recordingKey = "`";
    implicitDefault.recordingModifiersRaw = 18;
    // An unsupported key reads as the row's default, which another row may hold.
    ShortcutSettings unsupportedKey;
    // The recording row's default key is 2. Its stored "!" falls back to that, so capture and
    // recording both read as Ctrl+Shift+2, although the stored texts differ.
    unsupportedKey.captureKey = "2";
    unsupportedKey.recordingKey = "!";
    const Case cases[] = {
        {"defaults", defaults, false},
        {"capture = display", sameAsDisplay, true},
        {"same key, other modifiers", otherModifiers, false},
        {"-1 against 18", implicitDefault, true},
        {"unsupported key falls back", unsupportedKey, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings::shortcutsConflict(c.settings), c.conflict) << c.what;
}

TEST(SettingsShortcuts, TitlesUseThisDesktopsModifierNames)
{
    // The display row holds -1 and must show the default modifiers by name. The recording row is
    // left untouched to show its defaults, and the stored lower-case k is shown as a capital.
    ShortcutSettings s;
    s.displayModifiersRaw = -1;
    s.captureKey = "k";
    s.captureModifiersRaw = 4 | 8; // Control → Super, Option → Alt
    EXPECT_EQ(settings::shortcutDisplayTitle(s, SettingsShortcutRecorder::display), "Ctrl+Shift+`");
    EXPECT_EQ(settings::shortcutDisplayTitle(s, SettingsShortcutRecorder::capture), "Meta+Alt+K");
    EXPECT_EQ(settings::shortcutDisplayTitle(s, SettingsShortcutRecorder::recording),
              "Ctrl+Shift+2");
}

TEST(SettingsShortcuts, RecorderReadsKeyPositionsAndModifiers)
{
    using Kind = RecorderOutcome::Kind;
    // A press holds the key's position code, the text it produced, then Ctrl, Shift, Alt and Super
    // in that order.
    struct Case {
        const char* what;
        RecorderKeyPress press;
        RecorderOutcome expected;
    };
    // In the first case the text is "%", but position 14 is the 5 key, so 5 is recorded with 16 +
    // 2 = 18. Super and Alt give 4 + 8 = 12. Presses without a modifier, or on space, Return or
    // unsupported punctuation, expect a default outcome; Escape cancels whatever is held with it.
    const Case cases[] = {
        {"ctrl+shift+5", {14, "%", true, true, false, false}, {Kind::capture, "5", 18}},
        {"5 alone", {14, "5", false, false, false, false}, {}},
        {"shift alone counts", {24, "Q", false, true, false, false}, {Kind::capture, "q", 2}},
        {"escape", {9, "\x1b", false, false, false, false}, {Kind::cancel, {}, 0}},
        {"escape with modifiers", {9, {}, true, true, false, false}, {Kind::cancel, {}, 0}},
        {"ctrl+alt+space", {65, " ", true, false, true, false}, {}},
        {"ctrl+return", {36, {}, true, false, false, false}, {}},
        {"super+alt+grave", {49, "`", false, false, true, true}, {Kind::capture, "`", 12}},
        // The key at the Q position records q whatever letter the layout prints there.
        {"layout with A at Q", {24, "a", true, false, false, false}, {Kind::capture, "q", 16}},
        // Off the PC positions, the key's own character decides.
        {"unknown position", {0, "K", true, false, false, false}, {Kind::capture, "k", 16}},
        {"unknown punctuation", {0, "-", true, false, false, false}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings::recorderOutcome(c.press), c.expected) << c.what;
}

// The temporary home keeps the settings and the autostart entry of these tests away from those of
// the person running them.
class SettingsStoreRulesTest : public test::TempHomeTest {};

TEST_F(SettingsStoreRulesTest, GeneralDefaultsAndShortcutStorage)
{
    const auto store = SettingsStore::isolated();
    EXPECT_FALSE(settings::launchAtLogin(*store));
    EXPECT_TRUE(settings::showInTaskbar(*store));
    EXPECT_TRUE(settings::usageAnalytics(*store));
    // The value is stored as text on purpose: "false" has to read as off, though it is a non-empty
    // string.
    store->setValue(settings::kShowInDockKey, "false");
    EXPECT_FALSE(settings::showInTaskbar(*store));

    // The key is lowered when it is stored, so Z comes back as z. The 6 is 4 for Super plus 2 for
    // Shift.
    settings::storeShortcut(*store, SettingsShortcutRecorder::capture, "Z", 6);
    EXPECT_EQ(store->value("frambolt.shortcut.capture.key").toString(), "z");
    EXPECT_EQ(store->value("frambolt.shortcut.capture.modifiers").toInt(), 6);
    settings::resetShortcuts(*store);
    const ShortcutSettings reset = ShortcutSettings::load(*store);
    // After a reset, loading must give the same as a fresh ShortcutSettings, with nothing of the Z
    // shortcut left.
    EXPECT_EQ(reset, ShortcutSettings{});
    EXPECT_EQ(store->value("frambolt.shortcut.display.key").toString(), "`");
}

TEST_F(SettingsStoreRulesTest, ExecValuesKeepThePathOneArgument)
{
    struct Case {
        QString path;
        QString exec;
    };
    // Quotes are added only where the path needs them, so the first and last paths stay bare. A
    // backslash is escaped once for the quotes and once for the value, so one in the path ends as
    // four. An undoubled percent sign would be read as the start of a field code.
    const Case cases[] = {
        {"/opt/frambolt/bin/frambolt", "/opt/frambolt/bin/frambolt"},
        {"/home/a b/frambolt", "\"/home/a b/frambolt\""},
        // Inside quotes ", `, $ and \ are escaped, and the value escapes its backslashes once
        // more; a percent sign is doubled.
        {"/x/$HOME/f", "\"/x/\\\\$HOME/f\""},
        {"/x/a\\b", "\"/x/a\\\\\\\\b\""},
        {"/x/100%/f", "/x/100%%/f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(autostart_entry::execValue(c.path), c.exec) << c.path.toStdString();
}

TEST_F(SettingsStoreRulesTest, AutostartEntryIsWrittenValidAndRemoved)
{
    const QString path = autostart_entry::filePath();
    // If the entry resolved outside the temporary home, the steps below would change the user's
    // own autostart folder.
    EXPECT_TRUE(path.startsWith(home.path())) << path.toStdString();
    // The space in the folder name makes the quotes around the Exec value necessary.
    const QString binary = home.filePath("Frambolt Apps/bin/frambolt");

    ASSERT_TRUE(autostart_entry::apply(true, binary));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("Exec=\"" + binary + "\"\n")) << text.toStdString();
    // The validator is an optional tool; without it only the Exec line is checked.
    if (!QStandardPaths::findExecutable("desktop-file-validate").isEmpty()) {
        QProcess validate;
        validate.start("desktop-file-validate", {path});
        ASSERT_TRUE(validate.waitForFinished(10000));
        // The text after << is evaluated only when the check fails, so on success the output is
        // still unread for the next line, which accepts no warnings either.
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
        EXPECT_TRUE(validate.readAllStandardOutput().trimmed().isEmpty());
    }
    // Applying it again leaves it as it is; switching off removes it, twice is no error.
    ASSERT_TRUE(autostart_entry::apply(true, binary));
    // The first call has a file to remove and the last finds none; both must succeed, so switching
    // off needs no check beforehand.
    ASSERT_TRUE(autostart_entry::apply(false, binary));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(autostart_entry::apply(false, binary));

    // A folder that cannot be made is an error, not a silent success.
    QFile blocker(QFileInfo(path).absolutePath());
    // rmdir takes only an empty folder, which this is now that the entry has been removed. A plain
    // file then takes the folder's name, so the folder cannot be made again.
    ASSERT_TRUE(QDir().rmdir(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto refused = autostart_entry::apply(true, binary);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().contains("autostart")) << refused.error().toStdString();
}

} // namespace
} // namespace frambolt
