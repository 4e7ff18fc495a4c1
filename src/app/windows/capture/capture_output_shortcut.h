#pragma once

#include "capture/capture_options.h"

#include <QString>

#include <optional>

class QKeyEvent;

namespace frambolt {

class SettingsStore;

// The stored shortcut modifiers of a key press: Shift 2, Control 4 (Super), Option 8 (Alt),
// Command 16 (Ctrl).
int shortcutModifiers(const QKeyEvent& event);

// The shortcut key of a key press ("1", "a", "`"), the unshifted key when Shift turned a
// digit into a symbol; none for other keys.
std::optional<QString> shortcutKey(const QKeyEvent& event);

// Whether the press is the user's capture shortcut (image) or recording shortcut (video),
// read from "frambolt.shortcut.capture.key"/".modifiers" and the recording twins.
std::optional<CaptureOutputKind> captureOutputKindShortcutMatch(const SettingsStore& settings,
                                                                const QKeyEvent& event);

} // namespace frambolt
