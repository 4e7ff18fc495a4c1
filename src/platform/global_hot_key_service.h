#pragma once

// The three system-wide capture shortcuts (display, capture, recording), registered under
// the signature "FRBT". The shell registers them (and again after every change of a stored
// shortcut) through registerHotKey(); a press runs the action of its ID on the main thread
// after the event has been handled.
//
// Thread contract: main thread only.

#include "platform/hot_key_dispatcher.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace frambolt {

// Raw values of the event-modifier set stored with a shortcut.
namespace event_modifier {
inline constexpr int shift = 2;
inline constexpr int control = 4;
inline constexpr int option = 8;
inline constexpr int command = 16;
} // namespace event_modifier

class GlobalHotKeyService : public QObject {
    Q_OBJECT
public:
    static constexpr std::uint32_t signature = fourCharCode("FRBT");
    static constexpr std::uint32_t displayID = 3;
    static constexpr std::uint32_t captureID = 1;
    static constexpr std::uint32_t recordingID = 2;

    // Uses the application's dispatcher when none is given.
    explicit GlobalHotKeyService(HotKeyDispatcher* dispatcher = nullptr, QObject* parent = nullptr);
    ~GlobalHotKeyService() override;

    // Installs the press handler once; a failure prints
    // "Frambolt: failed to install hotkey event handler (<status>)" and the next call retries.
    void installEventHandlerIfNeeded();
    bool hasEventHandler() const { return m_eventHandler.has_value(); }

    // Releases every registration; the action handlers stay.
    void unregisterAllHotKeys();
    void clearActionHandlers() { m_actionHandlers.clear(); }

    // Registers one hot key with the dispatcher; on success records the registration and the
    // action under `id` and returns 0, else returns the status and records nothing.
    int registerHotKey(std::uint16_t virtualKeyCode, std::uint32_t hotKeyModifiers,
                       std::uint32_t id, std::function<void()> action);

    const std::map<std::uint32_t, HotKeyRef>& registeredHotKeys() const
    {
        return m_registeredHotKeys;
    }
    const std::map<std::uint32_t, std::function<void()>>& actionHandlers() const
    {
        return m_actionHandlers;
    }

    // A press: runs the action of an "FRBT" ID later on the main thread. Returns whether the
    // ID belongs to this service; an ID without an action is ignored.
    bool handleHotKeyEvent(const HotKeyID& id);

    // Event-modifier raw set → hot-key modifier mask (command 256, shift 512, option 2048,
    // control 4096); other bits are ignored.
    static std::uint32_t carbonModifiers(int eventModifiers);

private:
    HotKeyDispatcher& m_dispatcher;
    std::optional<HotKeyHandlerRef> m_eventHandler;
    std::map<std::uint32_t, HotKeyRef> m_registeredHotKeys;
    std::map<std::uint32_t, std::function<void()>> m_actionHandlers;
};

} // namespace frambolt
