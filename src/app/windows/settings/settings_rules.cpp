/*
 * Holds the decisions behind the settings window: tab names, stored switches with defaults, and
 * the shortcut rows. The shortcut functions meet in one static table, `shortcutRow`, which
 * supplies settings keys, defaults and capture mode. `effectiveShortcut` applies the fallbacks,
 * and the conflict test compares its results, not the raw settings. When a row records,
 * `recorderOutcome` turns a key press into a key and modifier set of the kind `storeShortcut`
 * takes.
 */
#include "app/windows/settings/settings_rules.h"

#include "app/windows/capture/recording_bar_rules.h"
#include "platform/settings_store.h"
#include "app/services/shortcut_preferences.h"
#include "platform/global_hot_key_service.h"
#include "platform/virtual_key_codes.h"

#include <set>

namespace frambolt::settings {

// The title is also the raw value that `settingsTabFromRawValue` compares with, so rewording one
// changes which raw values are recognised.
QString settingsTabTitle(FramboltSettingsTab tab)
{
    switch (tab) {
    case FramboltSettingsTab::general: return QStringLiteral("General");
    case FramboltSettingsTab::capture: return QStringLiteral("Capture");
    case FramboltSettingsTab::recording: return QStringLiteral("Recording");
    case FramboltSettingsTab::exportTab: return QStringLiteral("Export");
    case FramboltSettingsTab::camera: return QStringLiteral("Camera");
    case FramboltSettingsTab::sound: return QStringLiteral("Sound");
    case FramboltSettingsTab::shortcuts: return QStringLiteral("Shortcuts");
    }
    return {};
}

std::optional<FramboltSettingsTab> settingsTabFromRawValue(const QString& rawValue)
{
    // The comparison is exact, including case: "Capture" finds its tab, "capture" finds none.
    for (const FramboltSettingsTab tab : allSettingsTabs)
        if (settingsTabTitle(tab) == rawValue)
            return tab;
    return std::nullopt;
}

namespace {

bool storedBool(const SettingsStore& store, const QString& key, bool fallback)
{
    // The fallback applies only when the key is absent. A stored false stays false even where the
    // default is true.
    return store.contains(key) ? settings_reading::boolReading(store.value(key)) : fallback;
}

} // namespace

bool launchAtLogin(const SettingsStore& store)
{
    return storedBool(store, kLaunchAtLoginKey, false);
}

bool showInTaskbar(const SettingsStore& store)
{
    return storedBool(store, kShowInDockKey, true);
}

bool usageAnalytics(const SettingsStore& store)
{
    return storedBool(store, kUsageAnalyticsKey, true);
}

const ShortcutRow& shortcutRow(SettingsShortcutRecorder recorder)
{
    // The enum value is the index into this table, so the rows must keep the enum's order: display
    // 0, capture 1, recording 2. The capture recorder thus means the window row and the recording
    // recorder the area row. The table is static, so the returned reference stays valid after the
    // call.
    static const ShortcutRow rows[] = {
        {QStringLiteral("Display selection"),
         QStringLiteral("Open the display picker with Capture and Record choices."),
         QStringLiteral("frambolt.shortcut.display.key"),
         QStringLiteral("frambolt.shortcut.display.modifiers"), QStringLiteral("`"),
         ShortcutPreferences::defaultDisplayModifiersRaw, CaptureMode::display},
        {QStringLiteral("Window selection"),
         QStringLiteral("Open the window picker with Capture and Record choices."),
         QStringLiteral("frambolt.shortcut.capture.key"),
         QStringLiteral("frambolt.shortcut.capture.modifiers"), QStringLiteral("1"),
         ShortcutPreferences::defaultCaptureModifiersRaw, CaptureMode::window},
        {QStringLiteral("Area selection"),
         QStringLiteral("Open the area picker with Capture and Record choices."),
         QStringLiteral("frambolt.shortcut.recording.key"),
         QStringLiteral("frambolt.shortcut.recording.modifiers"), QStringLiteral("2"),
         ShortcutPreferences::defaultRecordingModifiersRaw, CaptureMode::region},
    };
    return rows[static_cast<int>(recorder)];
}

EffectiveShortcut effectiveShortcut(const ShortcutSettings& settings,
                                    SettingsShortcutRecorder recorder)
{
    const ShortcutRow& row = shortcutRow(recorder);
    // Key and modifiers fall back separately: an unsupported key with a valid modifier set takes
    // the default key but keeps its modifiers. Zero is not negative, so it is kept as an empty
    // set.
    const auto pick = [&](const QString& key, int modifiers) {
        return EffectiveShortcut{ShortcutPreferences::normalizedKey(key, row.defaultKey),
                                 modifiers >= 0 ? modifiers : row.defaultModifiersRaw};
    };
    switch (recorder) {
    case SettingsShortcutRecorder::display:
        return pick(settings.displayKey, settings.displayModifiersRaw);
    case SettingsShortcutRecorder::capture:
        return pick(settings.captureKey, settings.captureModifiersRaw);
    case SettingsShortcutRecorder::recording: break;
    }
    return pick(settings.recordingKey, settings.recordingModifiersRaw);
}

bool shortcutsConflict(const ShortcutSettings& settings)
{
    // Each row becomes text such as "18:1", and equal rows collapse in the set. If two of the
    // three rows give "18:1", the set holds two entries, and 2 < 3 reports a conflict.
    std::set<QString> signatures;
    for (const SettingsShortcutRecorder recorder : allShortcutRecorders) {
        const EffectiveShortcut shortcut = effectiveShortcut(settings, recorder);
        signatures.insert(QString::number(shortcut.modifiersRaw) + QLatin1Char(':') + shortcut.key);
    }
    return signatures.size() < allShortcutRecorders.size();
}

QString shortcutDisplayTitle(const ShortcutSettings& settings, SettingsShortcutRecorder recorder)
{
    return recording_bar::shortcutTitle(settings, shortcutRow(recorder).mode);
}

void resetShortcuts(SettingsStore& store)
{
    // Writes the defaults as explicit values instead of removing the keys, so the store contains
    // all six entries afterwards.
    for (const SettingsShortcutRecorder recorder : allShortcutRecorders) {
        const ShortcutRow& row = shortcutRow(recorder);
        store.setValue(row.keyKey, row.defaultKey);
        store.setValue(row.modifiersKey, row.defaultModifiersRaw);
    }
}

void storeShortcut(SettingsStore& store, SettingsShortcutRecorder recorder, const QString& key,
                   int modifiersRaw)
{
    const ShortcutRow& row = shortcutRow(recorder);
    // A key that cannot be normalised is stored as the row's default; the modifier set is written
    // without a check.
    store.setValue(row.keyKey, ShortcutPreferences::normalizedKey(key, row.defaultKey));
    store.setValue(row.modifiersKey, modifiersRaw);
}

RecorderOutcome recorderOutcome(const RecorderKeyPress& press)
{
    ShortcutKeyEvent event;
    // With an unknown keycode the event keeps its initial key code, and the key is judged by its
    // text alone.
    if (press.x11Keycode != 0)
        event.keyCode = virtualKeyCodeForX11Keycode(press.x11Keycode);
    // Tested before the modifiers, so Escape cancels even with Ctrl or Shift held. The text
    // comparison catches it when the keycode is unknown.
    if (event.keyCode == kEscapeVirtualKeyCode || press.text == QStringLiteral("\x1b"))
        return {RecorderOutcome::Kind::cancel, {}, 0};
    event.charactersIgnoringModifiers = press.text;
    const std::optional<QString> key = ShortcutPreferences::normalizedKey(event);
    if (!key)
        return {};
    int modifiers = 0;
    if (press.super)
        modifiers |= event_modifier::control;
    if (press.alt)
        modifiers |= event_modifier::option;
    if (press.shift)
        modifiers |= event_modifier::shift;
    if (press.ctrl)
        modifiers |= event_modifier::command;
    // Shift alone is enough to pass, but a bare key gives the default outcome, ignore, so plain
    // typing cannot become a shortcut.
    if (modifiers == 0)
        return {};
    return {RecorderOutcome::Kind::capture, *key, modifiers};
}

} // namespace frambolt::settings
