#pragma once

// How the editor's stored settings are read and written: one key each in the application's
// settings, a value read back as the text the file holds, and a change announced only when a
// write stored something other than what was there. The editor's settings and its preview's
// settings both go through it.

#include <QString>
#include <QVariant>

#include <functional>

class QSettings;

namespace frambolt {

// Main thread only. The settings object outlives this.
class EditorSettingsValues {
public:
    explicit EditorSettingsValues(QSettings& settings) : m_settings(settings) {}
    EditorSettingsValues(const EditorSettingsValues&) = delete;
    EditorSettingsValues& operator=(const EditorSettingsValues&) = delete;

    // Called after a write stored a value other than the one stored before; unset, nothing.
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

    // Whether anything is stored under the key.
    bool hasStoredValue(const QString& key) const;
    // What is stored under the key; invalid when nothing is.
    QVariant stored(const char* key) const;
    // The stored text, or `fallback` when nothing is stored.
    QString text(const char* key, const QString& fallback) const;
    // "true"/"1" and "false"/"0"; anything else, or nothing, reads as `fallback`.
    bool flag(const char* key, bool fallback) const;
    // Stores the value; the change handler runs when it differs from what was stored.
    void set(const char* key, const QVariant& value);

private:
    QSettings& m_settings;
    std::function<void()> m_changed;
};

} // namespace frambolt
