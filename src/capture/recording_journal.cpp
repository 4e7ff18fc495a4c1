/*
 * Keeps one small JSON note per recording in a folder, so that a later look at the folder shows
 * which takes were begun, by which process and into which files. A note is found again by its
 * first file: write and remove both derive the note's name from that path. Reading goes the other
 * way, as notes lists the folder and decodes each entry, keeping a failure next to its path.
 * Whether the noted process still runs is a separate question that the caller puts to
 * isRecordingProcessRunning.
 */
#include "capture/recording_journal.h"

#include "project/file_system.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace frambolt {

QByteArray encodeRecordingJournal(const RecordingJournalEntry& entry)
{
    QJsonObject object;
    // JSON numbers are doubles here, exact for whole numbers up to 2^53, which is also the bound
    // the decoder accepts.
    object.insert(QStringLiteral("processID"), double(entry.processID));
    object.insert(QStringLiteral("container"), entry.container);
    object.insert(QStringLiteral("files"), QJsonArray::fromStringList(entry.files));
    object.insert(QStringLiteral("startedAt"), entry.startedAt.toUTC().toString(Qt::ISODateWithMs));
    // Left out when false, since the decoder reads a missing key as false.
    if (entry.handedOver)
        object.insert(QStringLiteral("handedOver"), true);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Process, container and at least one file are required; the start time and the handed-over mark
// may be missing.
std::expected<RecordingJournalEntry, QString> decodeRecordingJournal(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::unexpected(QStringLiteral("The note is not a JSON object."));
    const QJsonObject object = document.object();
    RecordingJournalEntry entry;
    const QJsonValue pid = object.value(QStringLiteral("processID"));
    const double pidValue = pid.toDouble(-1);
    // Only whole numbers from 0 to 2^53 pass, so -1 and 12.5 are refused. The range is tested
    // before the cast because casting a double too large for qint64 is undefined.
    if (!pid.isDouble() || pidValue < 0 || pidValue > double(1LL << 53) ||
        pidValue != double(qint64(pidValue)))
        return std::unexpected(QStringLiteral("The note names no process."));
    entry.processID = qint64(pidValue);
    const QJsonValue container = object.value(QStringLiteral("container"));
    if (!container.isString())
        return std::unexpected(QStringLiteral("The note names no container."));
    entry.container = container.toString();
    // A missing or non-array value gives an empty array, which the check after the loop refuses.
    // One bad entry refuses the whole note.
    for (const QJsonValue& file : object.value(QStringLiteral("files")).toArray()) {
        if (!file.isString() || file.toString().isEmpty())
            return std::unexpected(QStringLiteral("The note names a file that is no path."));
        entry.files.append(file.toString());
    }
    if (entry.files.isEmpty())
        return std::unexpected(QStringLiteral("The note names no file."));
    const QJsonValue started = object.value(QStringLiteral("startedAt"));
    if (started.isString())
        entry.startedAt = QDateTime::fromString(started.toString(), Qt::ISODateWithMs).toUTC();
    // An unreadable time does not cost the note: the entry gets a null time, so callers must check
    // it before use.
    if (!entry.startedAt.isValid())
        entry.startedAt = QDateTime();
    entry.handedOver = object.value(QStringLiteral("handedOver")).toBool(false);
    return entry;
}

bool isRecordingProcessRunning(qint64 processID)
{
    // This process's own number counts as not running, and so does 0, which the decoder lets
    // through.
    if (processID <= 0 || processID == QCoreApplication::applicationPid())
        return false;
    // The program's file: a process whose number was reused by another program does not hold.
    const QString program =
        QFileInfo(QStringLiteral("/proc/%1/exe").arg(processID)).symLinkTarget();
    if (program.isEmpty())
        return false;
    // Only the start of the name counts, so a running program whose file was replaced, which Linux
    // shows as "frambolt (deleted)", still matches.
    return QFileInfo(program).fileName().startsWith(QLatin1String("frambolt"), Qt::CaseInsensitive);
}

QString RecordingJournal::defaultFolder()
{
    // Beside the captures folder, in the application's own folder.
    const auto captures = FileSystem::framboltOutputDirectory();
    const QString base = captures ? QFileInfo(captures->toLocalFile()).absolutePath()
                                  : QDir::homePath() + QStringLiteral("/.local/share/Frambolt");
    return QDir(base).filePath(QStringLiteral("Recordings in Progress"));
}

RecordingJournal::RecordingJournal(QString folder) : m_folder(std::move(folder)) {}

// For example /a/take.mp4 gives "take.mp4-" plus eight hex digits and ".json". A relative path is
// resolved against the current folder, so it must resolve alike for write and remove.
QString RecordingJournal::notePath(const QString& firstFile) const
{
    // The file's name, and a digest of its path so that two folders' takes of one name differ.
    const QByteArray digest =
        QCryptographicHash::hash(QFileInfo(firstFile).absoluteFilePath().toUtf8(),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(8);
    return QDir(m_folder).filePath(
        QStringLiteral("%1-%2.json")
            .arg(QFileInfo(firstFile).fileName(), QString::fromLatin1(digest)));
}

std::expected<void, QString> RecordingJournal::write(const RecordingJournalEntry& entry) const
{
    if (entry.files.isEmpty())
        return std::unexpected(QStringLiteral("A recording note needs a file."));
    if (!QDir().mkpath(m_folder))
        return std::unexpected(QStringLiteral("Could not create the folder %1.").arg(m_folder));
    // The bytes go to a temporary file that replaces the note on commit, so a reader finds the old
    // note or the new one, not half of one.
    QSaveFile file(notePath(entry.files.front()));
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(file.errorString());
    file.write(encodeRecordingJournal(entry));
    // Commit also fails when the write before it failed, so that result needs no check of its own.
    if (!file.commit())
        return std::unexpected(file.errorString());
    return {};
}

void RecordingJournal::remove(const QString& firstFile) const
{
    QFile::remove(notePath(firstFile));
}

// Sorted by file name. A missing folder gives an empty list.
std::vector<RecordingJournal::Note> RecordingJournal::notes() const
{
    std::vector<Note> found;
    const QDir folder(m_folder);
    for (const QString& name :
         folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            found.push_back({path, std::unexpected(file.errorString())});
            continue;
        }
        // A note is a few hundred bytes; anything far larger is not one.
        found.push_back({path, decodeRecordingJournal(file.read(1 << 20))});
    }
    return found;
}

} // namespace frambolt
