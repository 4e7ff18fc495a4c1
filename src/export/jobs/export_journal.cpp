/*
 * Encodes, stores and collects the notes about running exports. write() puts a note into the
 * folder under a fresh name and returns its path, which remove() takes when the export ends.
 * takeInterrupted() goes through the folder, leaves this process's own notes and deletes the
 * others while returning what they said. The process ID inside the note, not the one in its file
 * name, decides which is which.
 */
#include "export/jobs/export_journal.h"

#include "core/atomic_file.h"
#include "core/process_note.h"
#include "project/file_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace frambolt {

namespace {

// Both the naming in write() and the filter in takeInterrupted() use this, so a written note is
// found again.
const QString kNoteSuffix = QStringLiteral(".json");
// A note is a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaximumNoteBytes = 64 * 1024;

} // namespace

QByteArray encodeExportJournal(const ExportJournalEntry& entry)
{
    QJsonObject fields;
    fields.insert(QStringLiteral("project"), entry.project);
    fields.insert(QStringLiteral("output"), entry.output);
    // The shared encoder adds the process ID and start time, so only the export's own fields are
    // set here.
    return encodeProcessNote(entry.processID, entry.startedAt, std::move(fields));
}

std::expected<ExportJournalEntry, QString> decodeExportJournal(const QByteArray& bytes)
{
    auto note = decodeProcessNote(bytes);
    if (!note)
        return std::unexpected(note.error());
    const QJsonObject& object = note->object;
    ExportJournalEntry entry;
    entry.processID = note->processID;
    entry.startedAt = note->startedAt;
    const QJsonValue output = object.value(QStringLiteral("output"));
    if (!output.isString() || output.toString().isEmpty())
        return std::unexpected(QStringLiteral("The note names no export file."));
    entry.output = output.toString();
    const QJsonValue project = object.value(QStringLiteral("project"));
    // An absent project is accepted and becomes an empty title, which the message below leaves
    // out. A JSON null counts as present and is refused like a number.
    if (!project.isUndefined() && !project.isString())
        return std::unexpected(QStringLiteral("The note's project is no text."));
    entry.project = project.toString();
    return entry;
}

QString ExportJournal::defaultFolder()
{
    // Beside the captures folder, in the application's own folder.
    const auto captures = FileSystem::framboltOutputDirectory();
    // absolutePath() drops the last component: captures in /data/Frambolt/Captures give the base
    // /data/Frambolt.
    const QString base = captures ? QFileInfo(captures->toLocalFile()).absolutePath()
                                  : QDir::homePath() + QStringLiteral("/.local/share/Frambolt");
    return QDir(base).filePath(QStringLiteral("Exports in Progress"));
}

ExportJournal::ExportJournal(QString folder) : m_folder(std::move(folder)) {}

std::expected<QString, QString> ExportJournal::write(const ExportJournalEntry& entry) const
{
    if (!QDir().mkpath(m_folder))
        return std::unexpected(QStringLiteral("The folder %1 could not be created.")
                                   .arg(QDir::toNativeSeparators(m_folder)));
    // The UUID keeps several exports of one process apart; process 4242 writes
    // export-4242-<UUID>.json.
    const QString path =
        QDir(m_folder).filePath(QStringLiteral("export-%1-%2")
                                    .arg(entry.processID)
                                    .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)) +
                                kNoteSuffix);
    if (auto written = writeFileAtomically(path, encodeExportJournal(entry)); !written)
        return std::unexpected(written.error());
    return path;
}

void ExportJournal::remove(const QString& notePath)
{
    // An empty path is accepted, so a caller that holds no note needs no check of its own.
    if (!notePath.isEmpty())
        QFile::remove(notePath);
}

std::vector<ExportJournal::Interrupted> ExportJournal::takeInterrupted() const
{
    std::vector<Interrupted> taken;
    const qint64 self = QCoreApplication::applicationPid();
    const QDir dir(m_folder);
    for (const QString& name :
         dir.entryList({QStringLiteral("*") + kNoteSuffix}, QDir::Files, QDir::Name)) {
        const QString path = dir.filePath(name);
        QFile file(path);
        // Starts out as an error, so a note that cannot be opened or is too large is still removed
        // and reported instead of being passed over.
        std::expected<ExportJournalEntry, QString> entry =
            std::unexpected(QStringLiteral("The note cannot be read."));
        if (file.open(QIODevice::ReadOnly) && file.size() <= kMaximumNoteBytes)
            entry = decodeExportJournal(file.read(kMaximumNoteBytes));
        // Closed before the removal below, because some platforms refuse to delete an open file.
        file.close();
        // The single instance leaves no other live writer: only this process's own exports
        // are still running.
        if (entry && entry->processID == self)
            continue;
        QFile::remove(path);
        taken.push_back({path, std::move(entry)});
    }
    return taken;
}

QString interruptedExportMessage(const ExportJournal::Interrupted& interrupted)
{
    if (!interrupted.entry)
        return QStringLiteral("An export did not finish.");
    const QString file = QFileInfo(interrupted.entry->output).fileName();
    if (interrupted.entry->project.isEmpty())
        return QStringLiteral("The export of \u201c%1\u201d did not finish.").arg(file);
    // The two-argument arg() fills both markers in one pass, so a %2 inside the file name is not
    // replaced by the project's title.
    return QStringLiteral("The export of \u201c%1\u201d of the project \u201c%2\u201d did not "
                          "finish.")
        .arg(file, interrupted.entry->project);
}

} // namespace frambolt
