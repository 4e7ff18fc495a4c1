// What the next start says about the recordings a kill interrupted: a take that holds nothing
// that plays (killed before its first picture reached the disk) is not kept among the captures
// but moved to the Trash with its trace, and the alert and the log say so; a take whose
// recovery was killed before it was announced is announced by the next start, once.
#include "app/flows/recording/interrupted_recordings.h"

#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "app/model/log/app_log.h"
#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"
#include "capture/recording/recording_journal.h"
#include "capture/recording/recording_recovery.h"
#include "platform/file_trash.h"
#include "project/file_system.h"

#include "support/event_loop_waits.h"
#include "support/media_generator.h"
#include "support/temp_home.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

class InterruptedRecordingsTest : public test::TempHomeTest {
protected:
    // A file of the captures folder holding `bytes` that are no movie, as a kill leaves the
    // header of a take whose first fragment was never written.
    QString captured(const QString& name, const QByteArray& bytes)
    {
        const QString path = FileSystem::framboltOutputDirectory()->toLocalFile() + "/" + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // One start's recovery, waited for: what it said is in the model's alert and log.
    void startAndWait()
    {
        QObject context;
        recoverInterruptedRecordingsInBackground(
            model.appLog(), [&](FramboltAlert alert) { model.setActiveAlert(std::move(alert)); },
            &context);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<test::ModelAndFlows> app = std::make_unique<test::ModelAndFlows>(
        test::modelOptions(std::make_shared<MemorySecretStore>()));
    AppModel& model = app->model();
};

TEST_F(InterruptedRecordingsTest, ATakeWithNoPictureIsTrashedAndSaid)
{
    const QString take = captured("recording-early.mp4", QByteArray(1300, '\0'));
    const QString trace = captured("recording-early.mouse-trace.json", "{}");
    RecordingJournalEntry entry;
    entry.processID = 0; // no process holds it any more
    entry.container = "mp4";
    entry.files = {take};
    entry.startedAt = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(RecordingJournal().write(entry));

    QObject context;
    recoverInterruptedRecordingsInBackground(
        model.appLog(), [&](FramboltAlert alert) { model.setActiveAlert(std::move(alert)); },
        &context);
    ASSERT_TRUE(test::waitFor([&] { return model.activeAlert().has_value(); }));
    const QString said =
        "An interrupted recording held no picture and was moved to the Trash: recording-early.mp4";
    EXPECT_EQ(model.activeAlert()->title, "Interrupted Recording Not Kept");
    EXPECT_EQ(model.activeAlert()->message, said);
    EXPECT_EQ(model.appLog().logs().filter(said).size(), 1);

    const QString trash = FileTrash::homeTrashDirectory();
    EXPECT_FALSE(QFileInfo::exists(take));
    EXPECT_FALSE(QFileInfo::exists(trace));
    EXPECT_EQ(QFileInfo(trash + "/files/recording-early.mp4").size(), 1300);
    EXPECT_TRUE(QFileInfo::exists(trash + "/files/recording-early.mouse-trace.json"));
    EXPECT_TRUE(RecordingJournal().notes().empty());
}

// The recovery laid the take out and let go of its note, and then the process was killed
// before it could say so (the worker's outcome never reached the main thread): the next start
// announces the take, whole, from the kept file, and the start after it says nothing.
TEST_F(InterruptedRecordingsTest, ATakeRecoveredByAKilledStartIsAnnouncedOnceByTheNext)
{
    const QString take = captured("recording-killed.mp4", {});
    ASSERT_TRUE(test::generateVideo(take, {.width = 160, .height = 90, .seconds = 2}));
    RecordingJournalEntry entry;
    entry.processID = 0; // no process holds it any more
    entry.container = "mp4";
    entry.files = {take};
    entry.startedAt = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(RecordingJournal().write(entry));
    // The killed start: its recovery ran to the end, its outcome went nowhere.
    ASSERT_EQ(recoverInterruptedRecordings().recovered.size(), 1u);
    ASSERT_TRUE(RecordingJournal().notes().empty());
    const qint64 bytes = QFileInfo(take).size();

    startAndWait();
    ASSERT_TRUE(model.activeAlert().has_value());
    const QString said = "Recovered an interrupted recording: recording-killed.mp4, 2.0 s";
    EXPECT_EQ(model.activeAlert()->title, "Recording Recovered");
    EXPECT_EQ(model.activeAlert()->message, said);
    EXPECT_EQ(model.appLog().logs().filter("Recovered an interrupted recording").size(), 1);
    EXPECT_EQ(QFileInfo(take).size(), bytes); // announced as the killed start left it

    // The following start: nothing more to say.
    model.setActiveAlert(std::nullopt);
    startAndWait();
    EXPECT_FALSE(model.activeAlert().has_value());
    EXPECT_EQ(model.appLog().logs().filter("Recovered an interrupted recording").size(), 1);
    EXPECT_TRUE(QFileInfo::exists(take));
}

} // namespace
} // namespace frambolt
