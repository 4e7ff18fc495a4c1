#pragma once

// The stored capture shortcuts: their defaults and the rules that turn a stored key into a
// valid key, a virtual key code, a menu key equivalent and a display string. Pure functions,
// any thread.

#include <QChar>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace frambolt {

// A key press as the shortcut recorder sees it: the virtual key code when the key has one,
// and the text the key produces without modifiers.
struct ShortcutKeyEvent {
    std::optional<std::uint16_t> keyCode;
    QString charactersIgnoringModifiers;
};

namespace ShortcutPreferences {

// The grave accent, "0"–"9", "a"–"z".
extern const std::array<QChar, 37> availableKeys;

// Command + Shift as event-modifier raw values (Shift 2, Control 4, Option 8, Command 16).
inline constexpr int defaultDisplayModifiersRaw = 18;
inline constexpr int defaultCaptureModifiersRaw = 18;
inline constexpr int defaultRecordingModifiersRaw = 18;

bool isAvailableKey(QChar key);

// The first character of the trimmed, lower-cased text when it is an available key, else
// the fallback unchanged.
QString normalizedKey(const QString& stored, const QString& fallback);
// The key of a virtual key code; none above 50 and for the table's holes.
std::optional<QString> normalizedKey(std::uint16_t keyCode);
// The key of a key press: by its code first, else by its characters.
std::optional<QString> normalizedKey(const ShortcutKeyEvent& event);
// The virtual key code of exactly one available key (after lower-casing, without trimming).
std::optional<std::uint16_t> keyCode(const QString& key);
// The menu key equivalent of a stored key; the fallback must be an available key.
QChar keyEquivalent(const QString& stored, const QString& fallback);
// "^" Control, "⌥" Option, "⇧" Shift, "⌘" Command, in that order, each when present.
QString modifierSymbols(int eventModifiers);

} // namespace ShortcutPreferences

} // namespace frambolt
