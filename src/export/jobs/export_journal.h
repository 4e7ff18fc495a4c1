#pragma once

// The durable note that an export is being written: one small file per export in the
// application's "Exports in Progress" folder, written atomically when the export starts and
// removed when it ends (finished, failed or cancelled). A note that outlives its process tells
// the next start which export a kill, a crash or a power cut cut off.
//
// Thread contract: stateless; any thread.

#include <QDateTime>
#include <QString>

#include <expected>
#include <vector>

namespace frambolt {

struct ExportJournalEntry {
    qint64 processID = 0; // the process running the export
    QString project;      // the project's title
    QString output;       // the export's file, absolute path
    QDateTime startedAt;  // UTC, milliseconds

    bool operator==(const ExportJournalEntry&) const = default;
};

// Compact UTF-8 JSON: {"output", "processID", "project", "startedAt"}.
QByteArray encodeExportJournal(const ExportJournalEntry& entry);
// Any document that is not such an object, or names no output file, is refused with a reason.
std::expected<ExportJournalEntry, QString> decodeExportJournal(const QByteArray& bytes);

class ExportJournal {
public:
    // <data>/Frambolt/Exports in Progress
    static QString defaultFolder();

    explicit ExportJournal(QString folder = defaultFolder());

    // Writes the note of an export of this process atomically; its path, or the reason when
    // that fails.
    std::expected<QString, QString> write(const ExportJournalEntry& entry) const;
    static void remove(const QString& notePath);

    struct Interrupted {
        QString notePath;
        std::expected<ExportJournalEntry, QString> entry;
    };
    // Takes the notes no export of this process is writing: each is removed and returned, by
    // name. Notes of this process's own exports stay.
    std::vector<Interrupted> takeInterrupted() const;

private:
    QString m_folder;
};

// "The export of “<file name>” of the project “<project>” did not finish." (a note that
// cannot be read: "An export did not finish.")
QString interruptedExportMessage(const ExportJournal::Interrupted& interrupted);

} // namespace frambolt
