#pragma once

// The rules of the settings window, kept apart from its widgets: the tabs, the general
// settings and their reset, the shortcut rows, their conflict test and the key recorder's
// reading of a key press. Pure functions over values or the settings store.
//
// Thread contract: the functions that take a SettingsStore run on the main thread; the rest
// on any thread.

#include "app/model/state/app_model_state.h"
#include "app/services/global_hot_key_registration.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace frambolt {

class SettingsStore;

namespace settings {

// --- tabs --------------------------------------------------------------------------------
inline constexpr std::array<FramboltSettingsTab, 7> allSettingsTabs = {
    FramboltSettingsTab::general,   FramboltSettingsTab::capture, FramboltSettingsTab::recording,
    FramboltSettingsTab::exportTab, FramboltSettingsTab::camera,  FramboltSettingsTab::sound,
    FramboltSettingsTab::shortcuts,
};
// "General", "Capture", "Recording", "Export", "Camera", "Sound", "Shortcuts": the raw value
// and the title.
QString settingsTabTitle(FramboltSettingsTab tab);
// The tab of a raw value; none for any other text.
std::optional<FramboltSettingsTab> settingsTabFromRawValue(const QString& rawValue);

// --- general settings ----------------------------------------------------------------------
inline const QString kLaunchAtLoginKey = QStringLiteral("frambolt.launchAtLogin");
inline const QString kShowInDockKey = QStringLiteral("frambolt.showInDock");
inline const QString kUsageAnalyticsKey = QStringLiteral("frambolt.usageAnalytics");

// The stored values with their defaults: off, on (the taskbar entry shows), on.
bool launchAtLogin(const SettingsStore& store);
bool showInTaskbar(const SettingsStore& store);
bool usageAnalytics(const SettingsStore& store);

// --- shortcuts ---------------------------------------------------------------------------
// A row of the Shortcuts tab; compared by case.
enum class SettingsShortcutRecorder { display, capture, recording };
inline constexpr std::array<SettingsShortcutRecorder, 3> allShortcutRecorders = {
    SettingsShortcutRecorder::display, SettingsShortcutRecorder::capture,
    SettingsShortcutRecorder::recording};

struct ShortcutRow {
    QString title;
    QString description;
    QString keyKey;       // the stored key's settings key
    QString modifiersKey; // the stored modifier set's settings key
    QString defaultKey;
    int defaultModifiersRaw = 18;
    CaptureMode mode; // the selection flow the hot key starts
};
const ShortcutRow& shortcutRow(SettingsShortcutRecorder recorder);

// The effective key and modifier set of a row: a stored key that is not supported reads as
// the row's default key, a negative modifier value as the default set.
struct EffectiveShortcut {
    QString key;
    int modifiersRaw = 0;
    bool operator==(const EffectiveShortcut&) const = default;
};
EffectiveShortcut effectiveShortcut(const ShortcutSettings& settings,
                                    SettingsShortcutRecorder recorder);
// True when two or more rows have the same effective key and modifier set.
bool shortcutsConflict(const ShortcutSettings& settings);
// The row's shortcut as this desktop names it: "Ctrl+Shift+1".
QString shortcutDisplayTitle(const ShortcutSettings& settings, SettingsShortcutRecorder recorder);

// Stores the defaults of the three rows, display first.
void resetShortcuts(SettingsStore& store);
// Stores a recorded shortcut of a row: the normalised key and the modifier set as given.
void storeShortcut(SettingsStore& store, SettingsShortcutRecorder recorder, const QString& key,
                   int modifiersRaw);

// A key press while a row records, as the toolkit reports it.
struct RecorderKeyPress {
    std::uint32_t x11Keycode = 0; // 0 when unknown
    QString text;                 // what the key produces without its modifiers
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool super = false;
};
// What a key press does to a recording: Escape cancels it; a supported key with at least one
// modifier is captured (Ctrl stored as the Command bit, Super as Control, Alt as Option);
// anything else is swallowed and the recording goes on.
struct RecorderOutcome {
    enum class Kind { cancel, ignore, capture };
    Kind kind = Kind::ignore;
    QString key;
    int modifiersRaw = 0;
    bool operator==(const RecorderOutcome&) const = default;
};
RecorderOutcome recorderOutcome(const RecorderKeyPress& press);

} // namespace settings
} // namespace frambolt
