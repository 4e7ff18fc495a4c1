#pragma once

// Registers the three capture shortcuts as system-wide hot keys from the stored settings;
// the shell calls it at start-up and after every change of a shortcut setting.
//
// Thread contract: main thread only.

#include "capture/capture_options.h"

#include <QKeySequence>
#include <QString>

#include <functional>

class QSettings;

namespace frambolt {

class GlobalHotKeyService;
class SettingsStore;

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
    static ShortcutSettings load(const SettingsStore& settings);
    // Whether `key` is one of the six stored settings.
    static bool isShortcutKey(const QString& key);
    bool operator==(const ShortcutSettings&) const = default;
};

struct GlobalHotKeyActions {
    std::function<void()> display;   // selection flow in display mode
    std::function<void()> capture;   // selection flow in window mode
    std::function<void()> recording; // selection flow in region mode (the caller skips it
                                     // while a recording runs)
};

// The combination of a selection command as menus show it: display mode uses the display
// shortcut, window mode the capture shortcut, region mode the recording shortcut. The key is
// the normalised stored key; a negative modifiers value means the default (Command + Shift).
// On this desktop Command is Ctrl, Control is Super (Meta), Option is Alt.
QKeySequence selectionKeySequence(const ShortcutSettings& settings, CaptureMode mode);

// Installs the handler if needed, releases every hot key, clears the actions and registers
// display, capture and recording in that order. A refused registration prints
// "Frambolt: failed to register hotkey <key> (<status>)" and the others go on.
void registerGlobalHotKeys(GlobalHotKeyService& service, const ShortcutSettings& settings,
                           const GlobalHotKeyActions& actions);

} // namespace frambolt
