/*
 * Reads the six stored shortcut values into a ShortcutSettings and turns them into two outputs:
 * key sequences for menus and registrations with the hot key service. Both outputs pass the stored
 * key through ShortcutPreferences and swap a negative modifiers value for its default, so a menu
 * shows the combination that is registered. Registration starts from an emptied service each time,
 * so it can be repeated after any change of settings.
 */
#include "app/services/global_hot_key_registration.h"

#include "platform/settings_store.h"
#include "app/services/shortcut_preferences.h"

#include "platform/global_hot_key_service.h"

#include <QSettings>

#include <cstdio>

namespace frambolt {

namespace {

// Keep these names in step with the ones loadShortcuts reads: a name missing here makes
// isShortcutKey answer false for a setting that is in fact loaded. The comparison is exact,
// including case.
const char* const kShortcutKeys[] = {
    "frambolt.shortcut.display.key",   "frambolt.shortcut.display.modifiers",
    "frambolt.shortcut.capture.key",   "frambolt.shortcut.capture.modifiers",
    "frambolt.shortcut.recording.key", "frambolt.shortcut.recording.modifiers",
};

// One body for both settings classes; it needs only a value() call that takes the key name and
// gives a QVariant.
template <typename Settings>
ShortcutSettings loadShortcuts(const Settings& settings)
{
    ShortcutSettings s;
    auto text = [&](const char* key, QString& out) {
        const QVariant v = settings.value(QLatin1String(key));
        // A present but empty text replaces the default here; the fallback key is put in later,
        // when the key is normalised.
        if (v.isValid())
            out = v.toString();
    };
    auto integer = [&](const char* key, int& out) {
        bool ok = false;
        const int v = settings.value(QLatin1String(key)).toInt(&ok);
        // A missing or non-numeric value fails the conversion and leaves the default of 18 in
        // place, whereas a stored negative number is kept as the mark for the default.
        if (ok)
            out = v;
    };
    text("frambolt.shortcut.display.key", s.displayKey);
    integer("frambolt.shortcut.display.modifiers", s.displayModifiersRaw);
    text("frambolt.shortcut.capture.key", s.captureKey);
    integer("frambolt.shortcut.capture.modifiers", s.captureModifiersRaw);
    text("frambolt.shortcut.recording.key", s.recordingKey);
    integer("frambolt.shortcut.recording.modifiers", s.recordingModifiersRaw);
    return s;
}

} // namespace

ShortcutSettings ShortcutSettings::load(const QSettings& settings)
{
    return loadShortcuts(settings);
}

ShortcutSettings ShortcutSettings::load(const SettingsStore& settings)
{
    return loadShortcuts(settings);
}

bool ShortcutSettings::isShortcutKey(const QString& key)
{
    for (const char* shortcutKey : kShortcutKeys)
        if (key == QLatin1String(shortcutKey))
            return true;
    return false;
}

QKeySequence selectionKeySequence(const ShortcutSettings& settings, CaptureMode mode)
{
    // Example: stored "a" with raw -1 takes the default; were that 18, bits 16 and 2 would be set
    // and the result would be Ctrl+Shift+A. A raw value of 0 is kept and gives the bare key.
    const auto sequence = [](const QString& stored, const char* fallback, int raw, int defaults) {
        const QChar key = ShortcutPreferences::keyEquivalent(stored, QString::fromLatin1(fallback));
        const int modifiers = raw < 0 ? defaults : raw;
        Qt::KeyboardModifiers qt;
        if (modifiers & 2)
            qt |= Qt::ShiftModifier;
        if (modifiers & 4)
            qt |= Qt::MetaModifier;
        if (modifiers & 8)
            qt |= Qt::AltModifier;
        if (modifiers & 16)
            qt |= Qt::ControlModifier;
        // Qt's key codes of digits, letters and the grave accent are their upper-case code
        // points.
        return QKeySequence(QKeyCombination(qt, static_cast<Qt::Key>(key.toUpper().unicode())));
    };
    switch (mode) {
    case CaptureMode::display:
        return sequence(settings.displayKey, "`", settings.displayModifiersRaw,
                        ShortcutPreferences::defaultDisplayModifiersRaw);
    case CaptureMode::window:
        return sequence(settings.captureKey, "1", settings.captureModifiersRaw,
                        ShortcutPreferences::defaultCaptureModifiersRaw);
    // Region leaves the switch for the return below, which also gives a value outside the
    // enumeration a defined result.
    case CaptureMode::region: break;
    }
    return sequence(settings.recordingKey, "2", settings.recordingModifiersRaw,
                    ShortcutPreferences::defaultRecordingModifiersRaw);
}

void registerGlobalHotKeys(GlobalHotKeyService& service, const ShortcutSettings& settings,
                           const GlobalHotKeyActions& actions)
{
    service.installEventHandlerIfNeeded();
    // Old registrations go before new ones are made; otherwise a changed shortcut would keep
    // answering to its former combination.
    service.unregisterAllHotKeys();
    service.clearActionHandlers();

    // The reference members point into the caller's settings and actions, so entries must not
    // outlive this call.
    struct Entry {
        std::uint32_t id;
        const QString& stored;
        const char* fallback;
        int modifiersRaw;
        int defaultModifiersRaw;
        const std::function<void()>& action;
    };
    const Entry entries[] = {
        {GlobalHotKeyService::displayID, settings.displayKey, "`", settings.displayModifiersRaw,
         ShortcutPreferences::defaultDisplayModifiersRaw, actions.display},
        {GlobalHotKeyService::captureID, settings.captureKey, "1", settings.captureModifiersRaw,
         ShortcutPreferences::defaultCaptureModifiersRaw, actions.capture},
        {GlobalHotKeyService::recordingID, settings.recordingKey, "2",
         settings.recordingModifiersRaw, ShortcutPreferences::defaultRecordingModifiersRaw,
         actions.recording},
    };
    for (const Entry& entry : entries) {
        const QString key =
            ShortcutPreferences::normalizedKey(entry.stored, QString::fromLatin1(entry.fallback));
        const auto code = ShortcutPreferences::keyCode(key);
        // A key without a virtual code is passed over silently, and the remaining entries are
        // still tried.
        if (!code)
            continue;
        const int modifiers =
            entry.modifiersRaw < 0 ? entry.defaultModifiersRaw : entry.modifiersRaw;
        const int status = service.registerHotKey(
            *code, GlobalHotKeyService::carbonModifiers(modifiers), entry.id, entry.action);
        if (status != 0) {
            std::printf("Frambolt: failed to register hotkey %s (%d)\n", qPrintable(key), status);
            // Output to a pipe or file is normally block-buffered; flushing makes the message
            // appear at once.
            std::fflush(stdout);
        }
    }
}

} // namespace frambolt
