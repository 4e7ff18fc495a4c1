#pragma once

// The three capture shortcuts bound through the desktop's global-shortcuts portal: on a
// Wayland desktop no application sees keys pressed while another has the focus, and the
// portal is how the desktop hands them out. The ids are "display", "capture" and
// "recording", described as the menu's selection commands, each asking for its stored
// combination (the desktop decides, and may ask the user). A press runs the same action as
// the X11 hot key of that shortcut.
//
// Thread contract: main thread only.

#include "app/services/global_hot_key_registration.h"
#include "platform/global_shortcuts/global_shortcuts_types.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace frambolt {

class GlobalShortcutsPortal;

// The shortcuts asked of the desktop for `settings`.
std::vector<GlobalShortcut> desktopCaptureShortcuts(const ShortcutSettings& settings);
// A stored key and modifiers (the event-modifier raw set; negative: `defaultModifiersRaw`) in
// the desktop's shortcut format ("CTRL+SHIFT+grave"): Command is Ctrl, Control is Super
// (LOGO), Option is Alt.
QString desktopShortcutTrigger(const QString& key, int modifiersRaw, int defaultModifiersRaw);

class DesktopCaptureShortcuts : public QObject {
    Q_OBJECT
public:
    enum class State { idle, binding, bound, unavailable, failed };

    explicit DesktopCaptureShortcuts(QDBusConnection bus, QObject* parent = nullptr);
    ~DesktopCaptureShortcuts() override;

    // Binds the shortcuts of `settings` with `actions`: afresh when other settings are bound
    // (or none), else only the actions change.
    void bind(const ShortcutSettings& settings, GlobalHotKeyActions actions);
    // While suspended a press runs nothing (the settings window records keys).
    void setSuspended(bool suspended) { m_suspended = suspended; }
    State state() const { return m_state; }
    // What the desktop bound, in its words; empty until bound.
    const std::vector<BoundGlobalShortcut>& bound() const { return m_bound; }

signals:
    void stateChanged(DesktopCaptureShortcuts::State state);

private:
    void setState(State state);
    void pressed(const QString& id);

    std::unique_ptr<GlobalShortcutsPortal> m_portal;
    std::optional<ShortcutSettings> m_settings; // those bound, or being bound
    GlobalHotKeyActions m_actions;
    std::vector<BoundGlobalShortcut> m_bound;
    State m_state = State::idle;
    bool m_suspended = false;
};

} // namespace frambolt
