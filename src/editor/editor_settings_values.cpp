/*
 * Wraps QSettings for the editor's settings classes, turning Latin-1 keys into QString and
 * comparing values as text. text() and flag() both read through stored(), whose invalid QVariant
 * marks a missing key; set() is the one path that writes and notifies.
 */
#include "editor/editor_settings_values.h"

#include "core/main_thread_check.h"

#include <QSettings>

namespace frambolt {

bool EditorSettingsValues::hasStoredValue(const QString& key) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_settings.contains(key);
}

QVariant EditorSettingsValues::stored(const char* key) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_settings.value(QString::fromLatin1(key));
}

QString EditorSettingsValues::text(const char* key, const QString& fallback) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QVariant value = stored(key);
    return value.isValid() ? value.toString() : fallback;
}

bool EditorSettingsValues::flag(const char* key, bool fallback) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QVariant value = stored(key);
    if (!value.isValid())
        return fallback;
    // Going through text makes a bool set during this run and the "true" read from the file behave
    // alike. The match is exact, so "TRUE" gives the fallback.
    const QString raw = value.toString();
    if (raw == QLatin1String("true") || raw == QLatin1String("1"))
        return true;
    if (raw == QLatin1String("false") || raw == QLatin1String("0"))
        return false;
    return fallback;
}

void EditorSettingsValues::set(const char* key, const QVariant& value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QString name = QString::fromLatin1(key);
    const QVariant before = m_settings.value(name);
    // Read back from the file a stored value is text: compared as text.
    if (before.isValid() && before.toString() == value.toString())
        return;
    m_settings.setValue(name, value);
    // Runs after the store, so a handler that reads the setting sees the new value.
    if (m_changed)
        m_changed();
}

} // namespace frambolt
