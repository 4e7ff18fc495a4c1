#pragma once

// The durable note that a recording is being written: one small file per recording in the
// application's "Recordings in Progress" folder, written atomically when the recording starts
// (and again when a segment begins) and removed when the recording was handed over. A note
// that outlives its process names files that a kill, a crash or a power cut left growing;
// the next start finishes them (recording_recovery.h).
//
// Thread contract: stateless; any thread.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>
#include <vector>

namespace frambolt {

struct RecordingJournalEntry {
    qint64 processID = 0; // the process writing the files
    QString container;    // the files' extension: "mp4", "mov"
    QStringList files;    // absolute paths, in recording order (one per segment)
    QDateTime startedAt;  // UTC, milliseconds
    // The take reached its owner, but a full disk left it in fragments: the next start only
    // lays it out (no announcement).
    bool handedOver = false;

    bool operator==(const RecordingJournalEntry&) const = default;
};

// Compact UTF-8 JSON: {"container", "files", "processID", "startedAt"}, and "handedOver" when
// true.
QByteArray encodeRecordingJournal(const RecordingJournalEntry& entry);
// Any document that is not such an object, or names no file, is refused with a reason.
std::expected<RecordingJournalEntry, QString> decodeRecordingJournal(const QByteArray& bytes);

// Whether `processID` is a live process of this application (its program's name begins with
// "frambolt"), other than the caller: such a process still holds its recordings.
bool isRecordingProcessRunning(qint64 processID);

// A take that a start recovered but has not announced yet: written before the take's own note
// is removed and removed once the start said so, so that a start that ends in between (killed,
// crashed) leaves the announcement to the next one.
struct RecoveryAnnouncement {
    qint64 processID = 0; // the process that recovered the take
    QString path;         // the finished take

    bool operator==(const RecoveryAnnouncement&) const = default;
};

// Compact UTF-8 JSON: {"processID", "recovered", "startedAt"}.
QByteArray encodeRecoveryAnnouncement(const RecoveryAnnouncement& announcement);
std::expected<RecoveryAnnouncement, QString> decodeRecoveryAnnouncement(const QByteArray& bytes);

class RecordingJournal {
public:
    // <data>/Frambolt/Recordings in Progress
    static QString defaultFolder();

    explicit RecordingJournal(QString folder = defaultFolder());

    // The note of the recording whose first file is `firstFile`.
    QString notePath(const QString& firstFile) const;
    // Writes the note atomically (created or replaced); the reason when that fails.
    std::expected<void, QString> write(const RecordingJournalEntry& entry) const;
    void remove(const QString& firstFile) const;

    struct Note {
        QString path;
        std::expected<RecordingJournalEntry, QString> entry;
    };
    // Every note in the folder, by name.
    std::vector<Note> notes() const;

    // The announcement kept for the take of the note at `notePath` (a name no note has).
    QString announcementPath(const QString& notePath) const;
    // Writes it atomically (created or replaced); the reason when that fails.
    std::expected<void, QString> writeAnnouncement(const QString& notePath,
                                                   const RecoveryAnnouncement& announcement) const;
    struct Announcement {
        QString path;
        std::expected<RecoveryAnnouncement, QString> announcement;
    };
    // Every announcement in the folder, by name.
    std::vector<Announcement> announcements() const;

private:
    QString m_folder;
};

} // namespace frambolt
