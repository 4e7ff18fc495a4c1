/*
 * Keeps settings as key and value pairs in a JSON file through QSettings, or in a map in memory. A
 * null m_settings marks the memory mode, and the accessors choose their side by it; it arises for
 * an isolated store and when an unreadable file could not be moved aside. QSettings writes changes
 * later, on its own update event, so write failures are looked for after that event and after an
 * explicit sync. Problems are recorded once per kind and signalled. The reading helpers at the end
 * turn loosely typed values into plain ones.
 */
#include "platform/settings_store.h"

#include "core/main_thread_check.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>

namespace frambolt {

namespace {

// Returning false makes QSettings report FormatError, which is how the constructor learns of an
// unreadable file. An empty or blank file counts as no settings, not as damage. Only top-level
// members become keys: a nested object arrives whole, as a map value.
bool readJsonSettings(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), it.value().toVariant());
    return true;
}

bool writeJsonSettings(QIODevice& device, const QSettings::SettingsMap& map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return device.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) >= 0;
}

// The format is registered once and reused, because each registration takes another of the few
// custom formats QSettings has room for.
QSettings::Format jsonFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("json"), readJsonSettings, writeJsonSettings);
    return format;
}

QString configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Frambolt");
}

std::unique_ptr<QSettings> openSettingsFile(const QString& filePath)
{
    auto settings = std::make_unique<QSettings>(filePath, jsonFormat());
    settings->setFallbacksEnabled(false);
    return settings;
}

// A free name beside `filePath` for the copy of an unreadable file:
// "<stem>-unreadable-<yyyy-MM-dd-HHmmss>[-n].<suffix>".
QString unreadableCopyPath(const QString& filePath)
{
    // Only the last suffix is split off: "a.b.json" has the stem "a.b" and the suffix "json". The
    // time is precise to the second, so a second copy within that second finds its name taken and
    // gets "-2", the next one "-3".
    const QFileInfo info(filePath);
    const QString stem = info.completeBaseName() + QStringLiteral("-unreadable-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString candidate = info.dir().filePath(stem + suffix);
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = info.dir().filePath(stem + QLatin1Char('-') + QString::number(n) + suffix);
    return candidate;
}

} // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(const QString& filePath, QObject* parent) : QObject(parent)
{
    // The folder is made first so that a later write has somewhere to go.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    m_settings = openSettingsFile(filePath);
    // QSettings has read the file by the time it is constructed, so its status is already
    // meaningful. Setting the file aside replaces m_settings or leaves it null, hence the null
    // test that follows before any further use.
    if (m_settings->status() == QSettings::FormatError)
        setAsideUnreadableFile(filePath);
    if (!m_settings)
        return;
    // Reading found a file it may not write (a folder in its place, no write access).
    if (m_settings->status() == QSettings::AccessError)
        noteProblem({SettingsFileProblem::Kind::notWritable, filePath, {}});
    // Every write reaches the file on an update of its own, whoever changed a value (the
    // editor writes through backingSettings()); each one is checked once it is done.
    m_settings->installEventFilter(this);
}

void SettingsStore::setAsideUnreadableFile(const QString& filePath)
{
    // The QSettings object goes first, so nothing bound to this path can write to it during the
    // rename. After a successful rename the path is free, and the new object starts out empty.
    m_settings.reset();
    const QString copy = unreadableCopyPath(filePath);
    if (QFile::rename(filePath, copy)) {
        m_settings = openSettingsFile(filePath);
        noteProblem({SettingsFileProblem::Kind::unreadable, filePath, copy});
        return;
    }
    // Without a copy the file must stay as it is: the values live in memory only.
    noteProblem({SettingsFileProblem::Kind::unreadable, filePath, {}});
}

bool SettingsStore::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the event before QSettings handles it, when the status still describes the
    // time before the write. The zero timer puts the check after it. The event must be passed on,
    // since swallowing it would stop the automatic write.
    if (watched == m_settings.get() && event->type() == QEvent::UpdateRequest)
        QTimer::singleShot(0, this, &SettingsStore::checkWritten);
    return QObject::eventFilter(watched, event);
}

void SettingsStore::checkWritten()
{
    if (m_settings && m_settings->status() == QSettings::AccessError)
        noteProblem({SettingsFileProblem::Kind::notWritable, m_settings->fileName(), {}});
}

void SettingsStore::noteProblem(SettingsFileProblem problem)
{
    // Only the kind is compared, so a disk that stays full is reported once and not after each
    // write. The problem is stored before the signal, so a slot that causes another check does not
    // get it twice. During construction nothing can be connected yet, so what is found then is
    // only kept in m_problems.
    for (const SettingsFileProblem& noted : m_problems)
        if (noted.kind == problem.kind)
            return;
    m_problems.push_back(problem);
    emit problemFound(problem);
}

SettingsStore::~SettingsStore()
{
    // Writes out changes still waiting for their update event. The status is not checked here, so
    // no signal leaves an object that is being destroyed.
    if (m_settings)
        m_settings->sync();
}

// The default constructor leaves m_settings null, so this store touches no file and its values end
// with it.
std::shared_ptr<SettingsStore> SettingsStore::isolated()
{
    return std::shared_ptr<SettingsStore>(new SettingsStore());
}

QString SettingsStore::standardFilePath()
{
    return configFolder() + QStringLiteral("/Frambolt.json");
}

QString SettingsStore::legacyFilePath()
{
    return configFolder() + QStringLiteral("/legacy/Frambolt.json");
}

std::shared_ptr<SettingsStore> SettingsStore::openStandard()
{
    return std::make_shared<SettingsStore>(standardFilePath());
}

std::shared_ptr<SettingsStore> SettingsStore::openLegacy()
{
    return std::make_shared<SettingsStore>(legacyFilePath());
}

// Empty in memory mode, which includes a store whose unreadable file could not be moved aside.
QString SettingsStore::filePath() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_settings ? m_settings->fileName() : QString();
}

bool SettingsStore::contains(const QString& key) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_settings ? m_settings->contains(key) : m_memory.contains(key);
}

QVariant SettingsStore::value(const QString& key) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_settings ? m_settings->value(key) : m_memory.value(key);
}

void SettingsStore::setValue(const QString& key, const QVariant& value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Types are compared as well because QVariant holds an int 1 and a double 1.0 to be equal;
    // replacing one with the other is still stored and signalled. contains() comes first, as an
    // absent key reads as an invalid QVariant and could otherwise pass for one stored with that
    // value.
    if (contains(key) && this->value(key) == value && this->value(key).typeId() == value.typeId())
        return;
    if (m_settings)
        m_settings->setValue(key, value);
    else
        m_memory.insert(key, value);
    // Sent after the value is stored, so a slot that reads the key gets the new one.
    emit valueChanged(key);
}

void SettingsStore::remove(const QString& key)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!contains(key))
        return;
    if (m_settings)
        m_settings->remove(key);
    else
        m_memory.remove(key);
    emit valueChanged(key);
}

QStringList SettingsStore::keys() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_settings ? m_settings->allKeys() : m_memory.keys();
}

// Builds a snapshot, so later changes to the store do not show in it.
QVariantMap SettingsStore::dictionary() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QVariantMap map;
    for (const QString& key : keys())
        map.insert(key, value(key));
    return map;
}

void SettingsStore::sync()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_settings)
        return;
    m_settings->sync();
    // sync() has written by the time it returns, so the status can be checked at once, without the
    // timer the event filter needs.
    checkWritten();
}

namespace settings_reading {

// Goes by the stored type, not by whether QVariant could convert: the text "5" and a bool are not
// numbers here. Several types are listed because a number read from JSON may have another type
// than one set while running.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

bool isBool(const QVariant& value)
{
    return value.typeId() == QMetaType::Bool;
}

bool isText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

// Text is trimmed and lowercased first: " Yes " is true, "0.5" is true as a number other than
// zero, and "on" is false because it is neither a known word nor a number. Lists, maps and invalid
// values read as false.
bool boolReading(const QVariant& value)
{
    if (isBool(value))
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0.0;
    if (isText(value)) {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("yes"))
            return true;
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok && number != 0.0;
    }
    return false;
}

// The result is finite for every input, so callers can calculate with it directly. " 2.5 " gives
// 2.5 and true gives 1.0; "abc", "inf" and "1,5" give 0.0, the last because the conversion accepts
// only a point as the decimal sign. A result of 0.0 therefore does not tell a stored zero from an
// unusable value.
double doubleReading(const QVariant& value)
{
    if (isNumber(value)) {
        const double number = value.toDouble();
        return std::isfinite(number) ? number : 0.0;
    }
    if (isBool(value))
        return value.toBool() ? 1.0 : 0.0;
    if (isText(value)) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(number) ? number : 0.0;
    }
    return 0.0;
}

} // namespace settings_reading

} // namespace frambolt
