#pragma once

// The process's hot-key layer: system-wide key combinations registered under a
// four-character signature and a 32-bit ID, and handlers that receive the presses.
//
// On X11 a registration is a passive grab of the key on the root window, made four times
// (with and without Lock and NumLock) so the combination works whatever those locks are.
// The dispatcher keeps its own connection to the display named by DISPLAY and reads it on
// the main thread, so presses reach the handlers on the main thread.
//
// Modifiers use the mask values of the hot-key interface: command 256, shift 512,
// option 2048, control 4096. On X11 command is Control, option is Alt (Mod1) and control is
// Super (Mod4).
//
// Thread contract: main thread only.

#include <QObject>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>

namespace frambolt {

constexpr std::uint32_t fourCharCode(const char (&code)[5])
{
    return (std::uint32_t(std::uint8_t(code[0])) << 24) |
           (std::uint32_t(std::uint8_t(code[1])) << 16) |
           (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

namespace hot_key_modifier {
inline constexpr std::uint32_t command = 256;
inline constexpr std::uint32_t shift = 512;
inline constexpr std::uint32_t option = 2048;
inline constexpr std::uint32_t control = 4096;
} // namespace hot_key_modifier

struct HotKeyID {
    std::uint32_t signature = 0;
    std::uint32_t id = 0;
    bool operator==(const HotKeyID&) const = default;
};

// Status values of the layer besides the X error codes of a refused grab (10 is BadAccess:
// another client holds the combination).
namespace hot_key_status {
inline constexpr int noError = 0;
inline constexpr int noDisplay = -1;      // no X display could be opened
inline constexpr int unknownKeyCode = -2; // the virtual key code has no key on this keyboard
} // namespace hot_key_status

using HotKeyRef = std::uint64_t;        // a registration; never 0
using HotKeyHandlerRef = std::uint64_t; // an installed handler; never 0

// Called for every press of a registered combination, in installation order, until one
// returns true (handled).
using HotKeyHandler = std::function<bool(const HotKeyID&)>;

class HotKeyDispatcher : public QObject {
    Q_OBJECT
public:
    // Connects to the display named by DISPLAY; without one every call reports noDisplay.
    explicit HotKeyDispatcher(QObject* parent = nullptr);
    ~HotKeyDispatcher() override;

    // The dispatcher of the application, created on first use.
    static HotKeyDispatcher& shared();

    bool isAvailable() const;

    std::expected<HotKeyHandlerRef, int> installHandler(HotKeyHandler handler);
    void removeHandler(HotKeyHandlerRef handler);

    // Grabs the combination system-wide; the error is a status of hot_key_status or an X
    // error code.
    std::expected<HotKeyRef, int> registerHotKey(std::uint16_t virtualKeyCode,
                                                 std::uint32_t modifiers, HotKeyID id);
    // Releases a registration; unknown references are ignored.
    void unregisterHotKey(HotKeyRef ref);

    // Handles the events already received; presses reach the handlers from here. Runs by
    // itself whenever the display has data.
    void processPendingEvents();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace frambolt
