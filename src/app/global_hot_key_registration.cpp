/*
 * Reads the stored shortcuts and turns them into registered hot keys. Loading lays the stored
 * values over the defaults of ShortcutSettings; registering then wipes what the service holds and
 * builds it anew from a table of three entries. Because of that full reset, the same call serves
 * for start-up and for a changed setting. Keys and modifiers are checked at registration, not at
 * loading.
 */
#include "app/global_hot_key_registration.h"

#include "app/shortcut_preferences.h"

#include "platform/global_hot_key_service.h"

#include <QSettings>

#include <cstdio>

namespace frambolt {

ShortcutSettings ShortcutSettings::load(const QSettings& settings)
{
    ShortcutSettings s;
    // Only a missing key keeps the default. A stored empty text counts as present and is left to
    // normalizedKey, which gets a fallback.
    auto text = [&](const char* key, QString& out) {
        const QVariant v = settings.value(QLatin1String(key));
        if (v.isValid())
            out = v.toString();
    };
    // Settings kept as text come back as strings, so the number is parsed: "18" gives 18, while
    // "abc" or a missing key leaves ok false and the default in place.
    auto integer = [&](const char* key, int& out) {
        bool ok = false;
        const int v = settings.value(QLatin1String(key)).toInt(&ok);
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

void registerGlobalHotKeys(GlobalHotKeyService& service, const ShortcutSettings& settings,
    const GlobalHotKeyActions& actions)
{
    service.installEventHandlerIfNeeded();
    // Old keys go before new ones are registered, so a changed shortcut does not leave its former
    // combination active.
    service.unregisterAllHotKeys();
    service.clearActionHandlers();

    // Holds references into the caller's settings and actions, so entries must not outlive this
    // call.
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
        // A key without a code is passed over without a message, and the remaining shortcuts are
        // still registered.
        if (!code)
            continue;
        // Only a negative value selects the default: -1 becomes the entry's default, while 0 stays
        // 0 and means no modifiers.
        const int modifiers = entry.modifiersRaw < 0 ? entry.defaultModifiersRaw : entry.modifiersRaw;
        const int status = service.registerHotKey(*code,
            GlobalHotKeyService::carbonModifiers(modifiers), entry.id, entry.action);
        if (status != 0) {
            std::printf("Frambolt: failed to register hotkey %s (%d)\n", qPrintable(key), status);
            // Output to a pipe or file is buffered in blocks; the flush makes the message appear
            // at once.
            std::fflush(stdout);
        }
    }
}

} // namespace frambolt
