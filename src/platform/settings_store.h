#pragma once

#include "platform/settings_file_problem.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <vector>

class QSettings;

namespace frambolt {

// One persistent key-value domain of the application (a flat map of key texts to text,
// number and Boolean values) behind QSettings, with a change signal per key.
//
// Files are JSON so a stored number stays a number and a stored text stays a text:
// the standard domain is ~/.config/Frambolt/Frambolt.json and the older domain named
// "Frambolt" is ~/.config/Frambolt/legacy/Frambolt.json. An isolated store keeps its values
// in memory only; preview and test instances of the model use one so they never write the
// user's real settings.
//
// A file the store cannot read is never written over: its bytes are kept beside it under a
// name of their own ("Frambolt-unreadable-<date>-<time>.json") and the store starts empty. A
// file it cannot write keeps the values in memory for the run. Each is a problem, reported
// once by problemFound and listed by problems().
//
// Thread contract: main thread only. Every object that must see another's changes (the
// model and the main window) shares one instance.
class SettingsStore : public QObject {
    Q_OBJECT
public:
    // A store backed by the file at `filePath` (created on the first write).
    explicit SettingsStore(const QString& filePath, QObject* parent = nullptr);
    ~SettingsStore() override;

    // A store that lives in memory only.
    static std::shared_ptr<SettingsStore> isolated();
    // The application's standard domain and the older "Frambolt" domain in the user's config
    // folder (resolved when called, so a test's temporary home applies).
    static std::shared_ptr<SettingsStore> openStandard();
    static std::shared_ptr<SettingsStore> openLegacy();
    static QString standardFilePath();
    static QString legacyFilePath();

    bool isIsolated() const { return m_settings == nullptr; }
    // The settings object behind a file-backed store, for readers that take one (the
    // editor's settings); null for an isolated store.
    QSettings* backingSettings() const { return m_settings.get(); }
    QString filePath() const;

    bool contains(const QString& key) const;
    QVariant value(const QString& key) const;
    // Stores the value; emits valueChanged(key) when it differs from what was stored.
    void setValue(const QString& key, const QVariant& value);
    // Removes the key; emits valueChanged(key) when it was present.
    void remove(const QString& key);
    QStringList keys() const;

    // The whole domain as one dictionary (empty when nothing is stored).
    QVariantMap dictionary() const;
    // Whether the domain holds anything (a domain that was never written does not exist).
    bool exists() const { return !keys().isEmpty(); }

    // Writes pending changes to disk now.
    void sync();

    // What went wrong with the file so far, in the order found; each kind at most once.
    const std::vector<SettingsFileProblem>& problems() const { return m_problems; }

signals:
    void valueChanged(const QString& key);
    // A problem found after the store opened (one found while opening is in problems()).
    void problemFound(const frambolt::SettingsFileProblem& problem);

private:
    SettingsStore();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void setAsideUnreadableFile(const QString& filePath);
    void checkWritten();
    void noteProblem(SettingsFileProblem problem);

    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_memory;
    std::vector<SettingsFileProblem> m_problems;
};

// The store's readings of a stored value, as the settings readers of the model use them.
namespace settings_reading {
// True for a stored number (integer or floating point), false for texts and Booleans.
bool isNumber(const QVariant& value);
// True for a stored Boolean.
bool isBool(const QVariant& value);
// True for a stored text.
bool isText(const QVariant& value);
// Boolean reading: a Boolean as is; a number is true when non-zero; a text is true when it
// is "true", "yes" or "1" (case-insensitive) or a non-zero number.
bool boolReading(const QVariant& value);
// Double reading: a number as is, a text parsed as a number, a Boolean as 0 or 1, else 0.
double doubleReading(const QVariant& value);
} // namespace settings_reading

} // namespace frambolt
