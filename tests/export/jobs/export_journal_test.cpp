// The notes of running exports: read back at the next start, a note of another (ended)
// process is taken and named, a note of this process's own running export stays.
#include "export/jobs/export_journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// The folder gets three notes: one under another process number, one of this process and one that
// is cut off. Taking must return the first and the third.
TEST(ExportJournal, TakesOnlyNotesOfEndedProcessesAndNamesTheirExport)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const ExportJournal journal(folder.filePath(QStringLiteral("Exports in Progress")));
    const qint64 self = QCoreApplication::applicationPid();
    const ExportJournalEntry cutOff{self + 100000, QStringLiteral("Launch Demo"),
                                    QStringLiteral("/home/ada/Exports/Launch Demo.mp4"),
                                    QDateTime::currentDateTimeUtc()};
    const auto cutOffNote = journal.write(cutOff);
    const auto runningNote =
        journal.write({self, QStringLiteral("Other"), QStringLiteral("/tmp/other.mp4"), {}});
    ASSERT_TRUE(cutOffNote && runningNote);
    const QString brokenNote = QDir(folder.filePath(QStringLiteral("Exports in Progress")))
                                   .filePath(QStringLiteral("export-broken.json"));
    {
        // The JSON lacks its closing brace, as after a write that was cut short. The inner block
        // closes the file, so the text is on disk before the journal reads the folder.
        QFile broken(brokenNote);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("{\"processID\": 1");
    }

    const auto taken = journal.takeInterrupted();
    ASSERT_EQ(taken.size(), 2u);
    QStringList messages;
    for (const auto& interrupted : taken) {
        messages << interruptedExportMessage(interrupted);
        // Taking a note deletes it, so an export is named once and not again at each start.
        EXPECT_FALSE(QFile::exists(interrupted.notePath));
        // The broken note comes back without an entry, which leads to the message that names
        // neither file nor project.
        if (interrupted.entry) {
            EXPECT_EQ(*interrupted.entry, cutOff);
        }
    }
    // No order of the returned notes is assumed; once sorted, “An export” stands before “The
    // export”.
    messages.sort();
    EXPECT_EQ(messages, QStringList({QStringLiteral("An export did not finish."),
                                     QStringLiteral(
                                         "The export of \u201cLaunch Demo.mp4\u201d of the project "
                                         "\u201cLaunch Demo\u201d did not finish.")}));
    EXPECT_TRUE(QFile::exists(*runningNote)); // this process's own export still runs
    EXPECT_TRUE(journal.takeInterrupted().empty());
    ExportJournal::remove(*runningNote);
    EXPECT_FALSE(QFile::exists(*runningNote));
}

TEST(ExportJournal, DecodeRefusesNotesWithoutProcessOrFile)
{
    // In turn: no text, no object, no process, a negative process, no output, an empty output, and
    // a project that is not a string.
    for (const char* text :
         {"", "[]", "{\"output\":\"/a.mp4\"}", "{\"processID\":-1,\"output\":\"/a\"}",
          "{\"processID\":5}", "{\"processID\":5,\"output\":\"\"}",
          "{\"processID\":5,\"output\":\"/a\",\"project\":3}"})
        EXPECT_FALSE(decodeExportJournal(QByteArray(text))) << text;
    // Project and start time may be missing; a missing time reads as an invalid date.
    const auto minimal = decodeExportJournal(R"({"processID":5,"output":"/a.mp4"})");
    ASSERT_TRUE(minimal);
    EXPECT_EQ(minimal->output, QStringLiteral("/a.mp4"));
    EXPECT_FALSE(minimal->startedAt.isValid());
}

} // namespace
} // namespace frambolt
