/*
 * Reduces stored text and key events to single lower-case characters from one fixed set, and
 * converts between these and virtual key codes. Stored text is normalised first, and the result
 * can then go to keyCode for registration or be taken as a character by keyEquivalent.
 */
#include "app/services/shortcut_preferences.h"

#include "platform/global_hot_key_service.h"
#include "platform/virtual_key_codes.h"

#include <algorithm>

namespace frambolt::ShortcutPreferences {

// The size must match what is filled in: 1 grave accent, 10 digits and 26 letters make 37.
const std::array<QChar, 37> availableKeys = [] {
    std::array<QChar, 37> keys{};
    std::size_t i = 0;
    keys[i++] = QChar(0x60);
    for (char c = '0'; c <= '9'; ++c)
        keys[i++] = QChar(QLatin1Char(c));
    for (char c = 'a'; c <= 'z'; ++c)
        keys[i++] = QChar(QLatin1Char(c));
    return keys;
}();

bool isAvailableKey(QChar key)
{
    return std::find(availableKeys.begin(), availableKeys.end(), key) != availableKeys.end();
}

namespace {

// Only the first character after trimming counts: " Shift" gives "s", while "-a" gives nothing.
std::optional<QString> firstAvailableCharacter(const QString& text)
{
    const QString lowered = text.trimmed().toLower();
    if (lowered.isEmpty() || !isAvailableKey(lowered.front()))
        return std::nullopt;
    return QString(lowered.front());
}

} // namespace

QString normalizedKey(const QString& stored, const QString& fallback)
{
    // The fallback is returned unchecked, so callers must pass an available key themselves.
    return firstAvailableCharacter(stored).value_or(fallback);
}

std::optional<QString> normalizedKey(std::uint16_t keyCode)
{
    if (keyCode > 50)
        return std::nullopt;
    if (auto key = keyForVirtualKeyCode(keyCode))
        return QString(*key);
    return std::nullopt;
}

std::optional<QString> normalizedKey(const ShortcutKeyEvent& event)
{
    // The key code takes precedence; the typed characters are used only when it is absent or maps
    // to no key.
    if (event.keyCode)
        if (auto key = normalizedKey(*event.keyCode))
            return key;
    return firstAvailableCharacter(event.charactersIgnoringModifiers);
}

std::optional<std::uint16_t> keyCode(const QString& key)
{
    const QString lowered = key.toLower();
    // Unlike normalizedKey this does not trim or shorten: "A" is accepted, but " a" and "ab" give
    // nothing.
    if (lowered.size() != 1 || !isAvailableKey(lowered.front()))
        return std::nullopt;
    return virtualKeyCodeForKey(lowered.front());
}

QChar keyEquivalent(const QString& stored, const QString& fallback)
{
    const QString key = normalizedKey(stored, fallback);
    // Null only when the stored text is unusable and the fallback is empty too.
    return key.isEmpty() ? QChar() : key.front();
}

QString modifierSymbols(int eventModifiers)
{
    // The symbols follow a fixed order whatever the input: control, option, shift, command.
    QString symbols;
    if (eventModifiers & event_modifier::control)
        symbols += QStringLiteral("^");
    if (eventModifiers & event_modifier::option)
        symbols += QChar(0x2325);
    if (eventModifiers & event_modifier::shift)
        symbols += QChar(0x21E7);
    if (eventModifiers & event_modifier::command)
        symbols += QChar(0x2318);
    return symbols;
}

} // namespace frambolt::ShortcutPreferences
