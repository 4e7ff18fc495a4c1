#pragma once

// The virtual key codes of the hot-key layer: the ANSI key-code numbering that stored
// shortcuts and hot-key registrations use (for example 18 for "1", 50 for the grave accent,
// 53 for Escape), and its mapping to X11 keysyms. Pure functions, any thread.

#include <QChar>

#include <cstdint>
#include <optional>

namespace frambolt {

inline constexpr std::uint16_t kEscapeVirtualKeyCode = 53;

// The shortcut key (grave accent, "0"–"9", "a"–"z", lower case) of a code 0…50, or none for
// the codes the table leaves empty and for codes above 50.
std::optional<QChar> keyForVirtualKeyCode(std::uint16_t code);
// The code of one shortcut key; none for any other character.
std::optional<std::uint16_t> virtualKeyCodeForKey(QChar key);
// The code of the key at an X11 key code's position on a PC keyboard (evdev numbering plus 8,
// as the X server reports it), whatever the keyboard layout puts there: the 37 shortcut keys
// and Escape; none for the rest.
std::optional<std::uint16_t> virtualKeyCodeForX11Keycode(std::uint32_t keycode);
// The X11 keysym of a code: the table's keys and Escape; none for the rest.
std::optional<std::uint32_t> keysymForVirtualKeyCode(std::uint16_t code);

} // namespace frambolt
