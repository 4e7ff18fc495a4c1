#include "app/windows/capture/capture_output_shortcut.h"

#include "platform/settings_store.h"
#include "app/services/shortcut_preferences.h"

#include <QKeyEvent>

namespace frambolt {
namespace {

constexpr int shiftRaw = 2;
constexpr int controlRaw = 4;
constexpr int optionRaw = 8;
constexpr int commandRaw = 16;

// The stored modifier set of a shortcut: missing or not a number gives the default; a
// negative number the default set.
int storedModifiers(const SettingsStore& settings, const QString& key, int defaultRaw)
{
    const QVariant value = settings.value(key);
    if (!settings_reading::isNumber(value))
        return defaultRaw;
    const int raw = int(settings_reading::doubleReading(value));
    return raw < 0 ? defaultRaw : raw & (shiftRaw | controlRaw | optionRaw | commandRaw);
}

bool matches(const SettingsStore& settings, const QString& name, const QString& fallback,
             int defaultRaw, const QString& key, int modifiers)
{
    const QString stored = ShortcutPreferences::normalizedKey(
        settings.value(QStringLiteral("frambolt.shortcut.%1.key").arg(name)).toString(), fallback);
    return stored == key &&
           storedModifiers(settings, QStringLiteral("frambolt.shortcut.%1.modifiers").arg(name),
                           defaultRaw) == modifiers;
}

} // namespace

int shortcutModifiers(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers m = event.modifiers();
    int raw = 0;
    if (m & Qt::ShiftModifier)
        raw |= shiftRaw;
    if (m & Qt::MetaModifier)
        raw |= controlRaw;
    if (m & Qt::AltModifier)
        raw |= optionRaw;
    if (m & Qt::ControlModifier)
        raw |= commandRaw;
    return raw;
}

std::optional<QString> shortcutKey(const QKeyEvent& event)
{
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar('a' + (key - Qt::Key_A)));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar('0' + (key - Qt::Key_0)));
    if (key == Qt::Key_QuoteLeft || key == Qt::Key_AsciiTilde)
        return QStringLiteral("`");
    // Shift on a US keyboard turns the digit row into symbols.
    static const QString shiftedDigits = QStringLiteral(")!@#$%^&*(");
    const int index = key < 0x80 ? int(shiftedDigits.indexOf(QChar(key))) : -1;
    if (index >= 0)
        return QString(QChar('0' + index));
    return std::nullopt;
}

std::optional<CaptureOutputKind> captureOutputKindShortcutMatch(const SettingsStore& settings,
                                                                const QKeyEvent& event)
{
    const auto key = shortcutKey(event);
    if (!key)
        return std::nullopt;
    const int modifiers = shortcutModifiers(event);
    if (matches(settings, QStringLiteral("capture"), QStringLiteral("1"),
                ShortcutPreferences::defaultCaptureModifiersRaw, *key, modifiers))
        return CaptureOutputKind::image;
    if (matches(settings, QStringLiteral("recording"), QStringLiteral("2"),
                ShortcutPreferences::defaultRecordingModifiersRaw, *key, modifiers))
        return CaptureOutputKind::video;
    return std::nullopt;
}

} // namespace frambolt
