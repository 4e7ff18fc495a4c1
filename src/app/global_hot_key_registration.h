#pragma once

// Registers the three capture shortcuts as system-wide hot keys from the stored settings;
// the shell calls it at start-up and after every change of a shortcut setting.
//
// Thread contract: main thread only.

#include <QString>

#include <functional>

class QSettings;

namespace frambolt {

class GlobalHotKeyService;

// The six stored shortcut settings; a negative modifiers value stands for the default
// (Command + Shift), zero for no modifiers.
struct ShortcutSettings {
    QString displayKey = QStringLiteral("`");
    int displayModifiersRaw = 18;
    QString captureKey = QStringLiteral("1");
    int captureModifiersRaw = 18;
    QString recordingKey = QStringLiteral("2");
    int recordingModifiersRaw = 18;

    // Reads "frambolt.shortcut.display.key", "frambolt.shortcut.display.modifiers" and the
    // capture and recording pairs; missing keys take the defaults above.
    static ShortcutSettings load(const QSettings& settings);
    bool operator==(const ShortcutSettings&) const = default;
};

struct GlobalHotKeyActions {
    std::function<void()> display;   // selection flow in display mode
    std::function<void()> capture;   // selection flow in window mode
    std::function<void()> recording; // selection flow in region mode (the caller skips it
                                     // while a recording runs)
};

// Installs the handler if needed, releases every hot key, clears the actions and registers
// display, capture and recording in that order. A refused registration prints
// "Frambolt: failed to register hotkey <key> (<status>)" and the others go on.
void registerGlobalHotKeys(GlobalHotKeyService& service, const ShortcutSettings& settings,
    const GlobalHotKeyActions& actions);

} // namespace frambolt
