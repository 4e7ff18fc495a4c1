#include "platform/virtual_key_codes.h"

#include <array>
#include <utility>

namespace frambolt {

namespace {

// ANSI key codes of the 37 shortcut keys.
constexpr std::array<std::pair<char, std::uint16_t>, 37> kKeyCodes = {{
    {'a', 0},  {'s', 1},  {'d', 2},  {'f', 3},  {'h', 4},  {'g', 5},  {'z', 6},  {'x', 7},
    {'c', 8},  {'v', 9},  {'b', 11}, {'q', 12}, {'w', 13}, {'e', 14}, {'r', 15}, {'y', 16},
    {'t', 17}, {'1', 18}, {'2', 19}, {'3', 20}, {'4', 21}, {'6', 22}, {'5', 23}, {'9', 25},
    {'7', 26}, {'8', 28}, {'0', 29}, {'o', 31}, {'u', 32}, {'i', 34}, {'p', 35}, {'l', 37},
    {'j', 38}, {'k', 40}, {'n', 45}, {'m', 46}, {'`', 50},
}};

constexpr std::uint32_t kEscapeKeysym = 0xff1b;
constexpr std::uint32_t kEscapeX11Keycode = 9;

// The key printed at each X11 key code of the main block of an ANSI keyboard.
constexpr std::array<std::pair<std::uint32_t, char>, 37> kX11Positions = {{
    {49, '`'}, {10, '1'}, {11, '2'}, {12, '3'}, {13, '4'}, {14, '5'}, {15, '6'}, {16, '7'},
    {17, '8'}, {18, '9'}, {19, '0'}, {24, 'q'}, {25, 'w'}, {26, 'e'}, {27, 'r'}, {28, 't'},
    {29, 'y'}, {30, 'u'}, {31, 'i'}, {32, 'o'}, {33, 'p'}, {38, 'a'}, {39, 's'}, {40, 'd'},
    {41, 'f'}, {42, 'g'}, {43, 'h'}, {44, 'j'}, {45, 'k'}, {46, 'l'}, {52, 'z'}, {53, 'x'},
    {54, 'c'}, {55, 'v'}, {56, 'b'}, {57, 'n'}, {58, 'm'},
}};

} // namespace

std::optional<QChar> keyForVirtualKeyCode(std::uint16_t code)
{
    for (const auto& [key, keyCode] : kKeyCodes)
        if (keyCode == code)
            return QChar(QLatin1Char(key));
    return std::nullopt;
}

std::optional<std::uint16_t> virtualKeyCodeForKey(QChar key)
{
    for (const auto& [candidate, keyCode] : kKeyCodes)
        if (QChar(QLatin1Char(candidate)) == key)
            return keyCode;
    return std::nullopt;
}

std::optional<std::uint16_t> virtualKeyCodeForX11Keycode(std::uint32_t keycode)
{
    if (keycode == kEscapeX11Keycode)
        return kEscapeVirtualKeyCode;
    for (const auto& [position, key] : kX11Positions)
        if (position == keycode)
            return virtualKeyCodeForKey(QChar(QLatin1Char(key)));
    return std::nullopt;
}

std::optional<std::uint32_t> keysymForVirtualKeyCode(std::uint16_t code)
{
    if (code == kEscapeVirtualKeyCode)
        return kEscapeKeysym;
    // The Latin-1 keysyms of digits, lower-case letters and the grave accent are their
    // character codes.
    if (auto key = keyForVirtualKeyCode(code))
        return key->unicode();
    return std::nullopt;
}

} // namespace frambolt
