/*
 * Stores recording notes and recovery announcements as small files in one folder and reads them
 * back. Both go through encodeProcessNote and decodeProcessNote, which carry the process number
 * and a time, and add their own fields. A file's name is derived from the recording's first path,
 * so a later write for the same first file replaces the earlier one. Notes end in .json and
 * announcements in .recovered, which keeps the two listings apart. A file that cannot be read or
 * decoded is still listed, with the reason, and the caller decides what becomes of it.
 */
#include "capture/recording/recording_journal.h"

#include "core/atomic_file.h"
#include "core/process_note.h"

#include "project/file_system.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace frambolt {

QByteArray encodeRecordingJournal(const RecordingJournalEntry& entry)
{
    QJsonObject fields;
    fields.insert(QStringLiteral("container"), entry.container);
    fields.insert(QStringLiteral("files"), QJsonArray::fromStringList(entry.files));
    // Left out when false; decodeRecordingJournal reads a note without the field as false.
    if (entry.handedOver)
        fields.insert(QStringLiteral("handedOver"), true);
    return encodeProcessNote(entry.processID, entry.startedAt, std::move(fields));
}

std::expected<RecordingJournalEntry, QString> decodeRecordingJournal(const QByteArray& bytes)
{
    auto note = decodeProcessNote(bytes);
    if (!note)
        return std::unexpected(note.error());
    const QJsonObject& object = note->object;
    RecordingJournalEntry entry;
    entry.processID = note->processID;
    entry.startedAt = note->startedAt;
    const QJsonValue container = object.value(QStringLiteral("container"));
    if (!container.isString())
        return std::unexpected(QStringLiteral("The note names no container."));
    entry.container = container.toString();
    // A missing or non-array value gives an empty array here, so that note is refused by the
    // emptiness check after the loop. One bad element refuses the whole note: ["a.mp4", 5] gives
    // an error, not a take that silently lacks a segment.
    for (const QJsonValue& file : object.value(QStringLiteral("files")).toArray()) {
        if (!file.isString() || file.toString().isEmpty())
            return std::unexpected(QStringLiteral("The note names a file that is no path."));
        entry.files.append(file.toString());
    }
    if (entry.files.isEmpty())
        return std::unexpected(QStringLiteral("The note names no file."));
    entry.handedOver = object.value(QStringLiteral("handedOver")).toBool(false);
    return entry;
}

namespace {

const QString kAnnouncementSuffix = QStringLiteral(".recovered");

// The first MiB of a file: notes and announcements are a few hundred bytes.
std::expected<QByteArray, QString> readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(file.errorString());
    // A longer file is cut at 1 << 20 = 1,048,576 bytes without an error, and the decoder judges
    // what was read.
    return file.read(1 << 20);
}

} // namespace

// The time is that of the encoding. It is not given back by decodeRecoveryAnnouncement, as
// RecoveryAnnouncement has no field for it.
QByteArray encodeRecoveryAnnouncement(const RecoveryAnnouncement& announcement)
{
    QJsonObject fields;
    fields.insert(QStringLiteral("recovered"), announcement.path);
    return encodeProcessNote(announcement.processID, QDateTime::currentDateTimeUtc(),
                             std::move(fields));
}

std::expected<RecoveryAnnouncement, QString> decodeRecoveryAnnouncement(const QByteArray& bytes)
{
    auto note = decodeProcessNote(bytes);
    if (!note)
        return std::unexpected(note.error());
    const QJsonValue path = note->object.value(QStringLiteral("recovered"));
    if (!path.isString() || path.toString().isEmpty())
        return std::unexpected(QStringLiteral("The announcement names no recording."));
    return RecoveryAnnouncement{note->processID, path.toString()};
}

bool isRecordingProcessRunning(qint64 processID)
{
    // A note with the caller's own number counts as left behind, which covers a number the system
    // has given out again to this process.
    if (processID <= 0 || processID == QCoreApplication::applicationPid())
        return false;
    // The program's file: a process whose number was reused by another program does not hold.
    const QString program =
        QFileInfo(QStringLiteral("/proc/%1/exe").arg(processID)).symLinkTarget();
    // A process that has ended, or a link that may not be read, leaves the target empty; both
    // count as not running.
    if (program.isEmpty())
        return false;
    // Matching the beginning of the name still works when the program was replaced while it ran,
    // as Linux then appends " (deleted)" to the link's target.
    return QFileInfo(program).fileName().startsWith(QLatin1String("frambolt"), Qt::CaseInsensitive);
}

QString RecordingJournal::defaultFolder()
{
    // Beside the captures folder, in the application's own folder.
    const auto captures = FileSystem::framboltOutputDirectory();
    // absolutePath() drops the last part: for /data/Frambolt/Captures the base is /data/Frambolt.
    const QString base = captures ? QFileInfo(captures->toLocalFile()).absolutePath()
                                  : QDir::homePath() + QStringLiteral("/.local/share/Frambolt");
    return QDir(base).filePath(QStringLiteral("Recordings in Progress"));
}

RecordingJournal::RecordingJournal(QString folder) : m_folder(std::move(folder)) {}

QString RecordingJournal::notePath(const QString& firstFile) const
{
    // The file's name, and a digest of its path so that two folders' takes of one name differ.
    const QByteArray digest =
        QCryptographicHash::hash(QFileInfo(firstFile).absoluteFilePath().toUtf8(),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(8);
    // /a/take.mp4 becomes "take.mp4-", eight hex digits and ".json". Both values go into one arg()
    // call, so a "%2" within the file's name is not taken for a placeholder.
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
    // The first file is the note's key: it has to stay at the front when segments are added, or
    // the rewrite makes a second note instead of replacing the first.
    return writeFileAtomically(notePath(entry.files.front()), encodeRecordingJournal(entry));
}

void RecordingJournal::remove(const QString& firstFile) const
{
    QFile::remove(notePath(firstFile));
}

std::vector<RecordingJournal::Note> RecordingJournal::notes() const
{
    std::vector<Note> found;
    const QDir folder(m_folder);
    for (const QString& name :
         folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        const QString path = folder.filePath(name);
        const auto bytes = readSmallFile(path);
        // A failed read and a failed decode end up in the same expected, so the caller has one
        // error to check.
        found.push_back(
            {path, bytes ? decodeRecordingJournal(*bytes) : std::unexpected(bytes.error())});
    }
    // The files were read in full by now, so a caller may delete them while it walks the result.
    return found;
}

// "take.mp4-1a2b3c4d.json" gives "take.mp4-1a2b3c4d.recovered". Just the name of notePath is used;
// the result lies in m_folder wherever notePath points.
QString RecordingJournal::announcementPath(const QString& notePath) const
{
    QString name = QFileInfo(notePath).fileName();
    if (name.endsWith(QLatin1String(".json")))
        name.chop(5);
    return QDir(m_folder).filePath(name + kAnnouncementSuffix);
}

std::expected<void, QString>
RecordingJournal::writeAnnouncement(const QString& notePath,
                                    const RecoveryAnnouncement& announcement) const
{
    if (!QDir().mkpath(m_folder))
        return std::unexpected(QStringLiteral("Could not create the folder %1.").arg(m_folder));
    return writeFileAtomically(announcementPath(notePath),
                               encodeRecoveryAnnouncement(announcement));
}

std::vector<RecordingJournal::Announcement> RecordingJournal::announcements() const
{
    std::vector<Announcement> found;
    const QDir folder(m_folder);
    for (const QString& name :
         folder.entryList({QLatin1Char('*') + kAnnouncementSuffix}, QDir::Files, QDir::Name)) {
        const QString path = folder.filePath(name);
        const auto bytes = readSmallFile(path);
        found.push_back(
            {path, bytes ? decodeRecoveryAnnouncement(*bytes) : std::unexpected(bytes.error())});
    }
    return found;
}

} // namespace frambolt
