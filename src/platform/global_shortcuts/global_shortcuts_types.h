#pragma once

#include <QString>

namespace frambolt {

// A shortcut the application asks the desktop for: an id of its own, the words the desktop
// shows beside it, and the combination it would like (the desktop's shortcut format,
// "CTRL+SHIFT+1"; the desktop may give another, or none until the user sets one).
struct GlobalShortcut {
    QString id;
    QString description;
    QString preferredTrigger;

    bool operator==(const GlobalShortcut&) const = default;
};

// A shortcut as the desktop bound it: its id and, in the desktop's words, what triggers it
// (empty when the desktop does not say).
struct BoundGlobalShortcut {
    QString id;
    QString description;
    QString triggerDescription;

    bool operator==(const BoundGlobalShortcut&) const = default;
};

// An Activated signal: which session's shortcut the user pressed.
struct GlobalShortcutActivation {
    QString sessionHandle;
    QString shortcutId;

    bool operator==(const GlobalShortcutActivation&) const = default;
};

} // namespace frambolt
