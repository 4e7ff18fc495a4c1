// Recordings that survive: a recording process (the application's screen recorder with the
// microphone and the pointer trace, on a private Xvfb and sound server) killed with SIGKILL
// leaves a file that plays to within a second and a half of the kill with its sound, which the
// next start lays out as a finished recording with its trace and announces; and a recording
// into a small real disk (tmpfs) that fills stops at once, says so and keeps what it wrote.
#include "capture/recording/recording_journal.h"
#include "capture/recording/recording_recovery.h"
#include "capture/mouse/mouse_trace_reserve.h"

#include "capture/private_x_server.h"
#include "platform/file_trash.h"
#include "project/file_system.h"
#include "project/mouse_trace_file.h"
#include "project/mouse_trace_zoom_service.h"
#include "support/event_loop_waits.h"
#include "support/ffprobe_json.h"
#include "support/fixtures.h"
#include "support/private_sound_server.h"
#include "support/small_disk.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <map>

using namespace frambolt;
using frambolt::test::PrivateSoundServer;
using frambolt::test::PrivateXServer;

namespace {

QStringList sinkAndMicrophone()
{
    return PrivateSoundServer::nullSinkOnly()
           << QStringLiteral("module-sine-source source_name=capx_mic rate=48000 frequency=1000");
}

// The types of a movie file's top-level boxes, in file order.
QStringList topLevelBoxes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList boxes;
    while (!file.atEnd()) {
        const QByteArray header = file.read(16);
        if (header.size() < 8)
            break;
        quint64 size = 0;
        for (int i = 0; i < 4; ++i)
            size = (size << 8) | quint8(header[i]);
        if (size == 1 && header.size() == 16) {
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = (size << 8) | quint8(header[i]);
        }
        boxes << QString::fromLatin1(header.mid(4, 4));
        if (size < 8 || !file.seek(file.pos() - header.size() + qint64(size)))
            break;
    }
    return boxes;
}

double streamSeconds(const QJsonObject& probe, const QString& type)
{
    return test::ffprobeStream(probe, type).value("duration").toString().toDouble();
}

// The child's output, line by line, as it comes.
class ChildLines {
public:
    explicit ChildLines(QProcess& child) : m_child(child) {}

    // The next line starting with `prefix` (its rest), waiting up to `timeoutMs`.
    std::optional<QString> next(const QString& prefix, int timeoutMs = 60'000,
                                const std::function<void()>& meanwhile = {})
    {
        std::optional<QString> found;
        test::waitFor(
            [&] {
                if (found)
                    return true; // asked again after it was found
                if (meanwhile)
                    meanwhile();
                m_child.waitForReadyRead(20);
                while (m_child.canReadLine()) {
                    const QString line = QString::fromUtf8(m_child.readLine()).trimmed();
                    m_lines << line;
                    if (line.startsWith(prefix)) {
                        found = line.mid(prefix.size());
                        return true;
                    }
                }
                return m_child.state() == QProcess::NotRunning && !m_child.canReadLine();
            },
            timeoutMs);
        return found;
    }
    QString seen() const { return m_lines.join('\n'); }

private:
    QProcess& m_child;
    QStringList m_lines;
};

class RecordingSurvivalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!x.isRunning())
            GTEST_SKIP() << "Xvfb could not be started";
        if (!sound.isRunning())
            GTEST_SKIP() << "pulseaudio with a sine source could not be started";
    }

    test::TempHome home;
    PrivateXServer x{1280, 720};
    PrivateSoundServer sound{sinkAndMicrophone(), QStringLiteral("capx_mic")};
};

TEST_F(RecordingSurvivalTest, AKilledRecordingPlaysAndTheNextStartFinishesItWithItsTrace)
{
    QProcess child;
    child.start(test::helperProgram(QStringLiteral("frambolt_recording_child")),
                {QStringLiteral("record"), QStringLiteral("30")});
    ChildLines lines(child);
    const auto path = lines.next(QStringLiteral("started "));
    ASSERT_TRUE(path) << lines.seen().toStdString() << child.readAllStandardError().toStdString();

    // Three seconds of picture and sound written; the running process holds its recording.
    double picture = 0;
    double sound = 0;
    while (picture < 3.0 || sound < 3.0) {
        const auto progress = lines.next(QStringLiteral("progress "));
        ASSERT_TRUE(progress) << "the recording did not get going: " << lines.seen().toStdString();
        const QStringList values = progress->split(' ');
        picture = values.value(0).toDouble();
        sound = values.value(1).toDouble();
    }
    const RecordingJournal journal;
    ASSERT_EQ(journal.notes().size(), 1u);
    EXPECT_EQ(recoverInterruptedRecordings(journal), InterruptedRecordingsRecovery{})
        << "a live recording was taken";

    // A child that already ended has no process id, and kill(0) would signal this test's own
    // process group.
    const pid_t recorder = pid_t(child.processId());
    ASSERT_GT(recorder, 0) << "the recording ended before it was killed";
    ASSERT_EQ(::kill(recorder, SIGKILL), 0);
    ASSERT_TRUE(child.waitForFinished(10'000));

    // What the kill left plays, with its sound, to within 1.5 s of the last word written.
    const QJsonObject killed = test::probeWithFfprobe(*path);
    ASSERT_FALSE(killed.isEmpty()) << "the killed recording does not open";
    EXPECT_GE(streamSeconds(killed, "video"), picture - 1.5);
    EXPECT_GE(streamSeconds(killed, "audio"), std::min(picture, sound) - 1.5);
    EXPECT_TRUE(MouseTraceZoomService::exactSidecarURL(QUrl::fromLocalFile(*path)).has_value())
        << "no pointer trace was saved while recording";
    // The room kept for the trace's last save is on the disk, in blocks of its own.
    const QString reserve = MouseTraceReserve::pathFor(*path);
    EXPECT_GE(test::allocatedDiskBytes(reserve), MouseTraceReserve::minimumHeadroomBytes);

    // The next start: laid out as a finished recording, with its trace, and said so.
    const std::vector<RecoveredRecording> recovered =
        recoverInterruptedRecordings(journal).recovered;
    ASSERT_EQ(recovered.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(reserve)) << "the killed recording's reserve is left";
    const RecoveredRecording& take = recovered.front();
    EXPECT_EQ(take.path, *path);
    EXPECT_NEAR(take.durationSeconds, streamSeconds(killed, "video"), 0.1)
        << "the sound is cut where the picture ends";
    const QStringList boxes = topLevelBoxes(take.path);
    EXPECT_FALSE(boxes.contains("moof")) << boxes.join(' ').toStdString();
    EXPECT_LT(boxes.indexOf("moov"), boxes.indexOf("mdat")) << "the index is not in front";
    const QJsonObject finished = test::probeWithFfprobe(take.path);
    EXPECT_EQ(test::ffprobeStream(finished, "audio").value("codec_name").toString(), "aac");
    EXPECT_EQ(test::ffprobeStream(finished, "audio")
                  .value("tags")
                  .toObject()
                  .value("handler_name")
                  .toString(),
              "Microphone");
    const QRegularExpression message(
        QStringLiteral("^Recovered an interrupted recording: %1, [0-9]+\\.[0-9] s$")
            .arg(QRegularExpression::escape(QFileInfo(*path).fileName())));
    EXPECT_TRUE(message.match(recoveredRecordingMessage(take)).hasMatch())
        << recoveredRecordingMessage(take).toStdString();
    ASSERT_TRUE(take.mouseTracePath);
    const auto trace = MouseTraceZoomService::load(QUrl::fromLocalFile(*take.mouseTracePath));
    ASSERT_TRUE(trace) << trace.error().description().toStdString();
    EXPECT_NEAR(trace->recordedDurationSeconds, take.durationSeconds, 0.05);
    EXPECT_FALSE(trace->samples.empty());
    // Stored once, so listed once among the recent captures.
    int copies = 0;
    for (const QUrl& folder : FileSystem::recentCaptureSearchDirectories())
        for (const QFileInfo& file :
             QDir(folder.toLocalFile()).entryInfoList(QDir::Files | QDir::Hidden))
            copies += file.fileName() == QFileInfo(take.path).fileName() ? 1 : 0;
    EXPECT_EQ(copies, 1);

    // Recovered once: its note is gone, and once it was announced its announcement is too.
    EXPECT_TRUE(journal.notes().empty());
    forgetAnnouncedRecoveries(recovered);
    EXPECT_EQ(recoverInterruptedRecordings(journal), InterruptedRecordingsRecovery{});
}

// Killed early, as the application records (the pointer trace saved at the start, a second
// later and then every two seconds). At 0.5 s no whole picture is on the disk: the next start
// says so and the take goes to the Trash (restorable, never deleted) instead of staying as a
// dead entry among the captures. At 1.5 s the trace holds its first second; the take keeps it
// over what plays of its picture, or, where the picture had not reached the disk yet (it
// follows the screen by up to a second and a half: the encoder's delay and half-second
// fragments), goes to the Trash with it.
TEST_F(RecordingSurvivalTest, ATakeKilledInItsFirstSecondsIsTrashedOrKeepsItsTrace)
{
    const QString trash = FileTrash::homeTrashDirectory();
    const RecordingJournal journal;
    for (const double killAt : {0.5, 1.5}) {
        SCOPED_TRACE(killAt);
        QProcess child;
        child.start(test::helperProgram(QStringLiteral("frambolt_recording_child")),
                    {QStringLiteral("record"), QStringLiteral("30"), QStringLiteral("2000")});
        ChildLines lines(child);
        const auto path = lines.next(QStringLiteral("started "));
        ASSERT_TRUE(path) << lines.seen().toStdString()
                          << child.readAllStandardError().toStdString();
        double since = 0; // a progress line's third figure: seconds since the first frame
        while (since < killAt) {
            const auto progress = lines.next(QStringLiteral("progress "));
            ASSERT_TRUE(progress) << "the recording did not get going: "
                                  << lines.seen().toStdString();
            since = progress->section(' ', 2, 2).toDouble();
        }
        const pid_t recorder = pid_t(child.processId());
        ASSERT_GT(recorder, 0) << "the recording ended before it was killed";
        ASSERT_EQ(::kill(recorder, SIGKILL), 0);
        ASSERT_TRUE(child.waitForFinished(10'000));
        const QString name = QFileInfo(*path).fileName();
        const auto sidecar = MouseTraceZoomService::exactSidecarURL(QUrl::fromLocalFile(*path));
        ASSERT_TRUE(sidecar) << "no pointer trace was saved at the start";
        // Read from the disk, past the trace service's cache: the takes of two rounds started
        // within one second share a name, and the cache would give the first round's trace.
        QFile saved(sidecar->toLocalFile());
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const auto killedTrace = decodeMouseTraceFile(saved.readAll());
        ASSERT_TRUE(killedTrace) << "the saved pointer trace does not decode";
        ASSERT_TRUE(killedTrace->cursorSamples && !killedTrace->cursorSamples->empty());
        const double traceSeconds = killedTrace->cursorSamples->back().timeOffsetSeconds;
        if (killAt > 1.0) {
            EXPECT_GE(traceSeconds, 0.8) << "only the trace's first sample was kept";
        }
        const qint64 bytes = QFileInfo(*path).size();

        const InterruptedRecordingsRecovery next = recoverInterruptedRecordings(journal);
        forgetAnnouncedRecoveries(next.recovered); // as the start does once it said so
        EXPECT_TRUE(journal.notes().empty());
        int listed = 0;
        for (const QUrl& folder : FileSystem::recentCaptureSearchDirectories())
            listed += QDir(folder.toLocalFile()).entryList({name}, QDir::Files).size();
        std::printf("killed %.2f s after the first frame: %lld bytes, trace %.2f s; next start: "
                    "%s\n",
                    since, static_cast<long long>(bytes), traceSeconds,
                    next.recovered.empty()
                        ? next.empty.empty() ? "nothing"
                                             : qPrintable(emptyRecordingMessage(next.empty[0]))
                        : qPrintable(recoveredRecordingMessage(next.recovered[0])));
        if (killAt < 1.0 || next.recovered.empty()) {
            ASSERT_EQ(next.recovered.size(), 0u) << "a take of " << bytes << " bytes played";
            ASSERT_EQ(next.empty.size(), 1u);
            const EmptyInterruptedRecording& take = next.empty.front();
            EXPECT_EQ(take.path, *path);
            ASSERT_TRUE(take.trashed) << take.trashed.error().toStdString();
            // Takes started within one second share a name: the Trash then gives the later
            // one a number of its own ("recording-….2.mp4").
            const QFileInfo trashed(*take.trashed);
            EXPECT_EQ(trashed.absolutePath(), trash + "/files");
            EXPECT_TRUE(trashed.fileName().startsWith(QFileInfo(name).completeBaseName()))
                << trashed.fileName().toStdString();
            EXPECT_TRUE(QFileInfo::exists(trash + "/info/" + trashed.fileName() + ".trashinfo"));
            EXPECT_TRUE(QFileInfo::exists(trash + "/files/" + sidecar->fileName()));
            EXPECT_FALSE(QFileInfo::exists(*path));
            EXPECT_FALSE(QFileInfo::exists(sidecar->toLocalFile()));
            EXPECT_EQ(listed, 0) << "the dead take is still listed among the captures";
            EXPECT_EQ(emptyRecordingMessage(take),
                      "An interrupted recording held no picture and was moved to the Trash: " +
                          name);
            continue;
        }
        ASSERT_EQ(next.recovered.size(), 1u);
        EXPECT_TRUE(next.empty.empty());
        const RecoveredRecording& take = next.recovered.front();
        EXPECT_EQ(listed, 1);
        ASSERT_TRUE(take.mouseTracePath);
        const auto trace = MouseTraceZoomService::load(QUrl::fromLocalFile(*take.mouseTracePath));
        ASSERT_TRUE(trace) << trace.error().description().toStdString();
        ASSERT_TRUE(trace->cursorSamples && !trace->cursorSamples->empty());
        EXPECT_GE(trace->cursorSamples->back().timeOffsetSeconds,
                  std::min(traceSeconds, take.durationSeconds) - 0.1)
            << "the trace does not cover the picture that plays";
    }
}

TEST_F(RecordingSurvivalTest, AFullDiskStopsTheRecordingAtOnceAndKeepsWhatItWrote)
{
    const QString folder = home.filePath(QStringLiteral("small-disk"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QProcess child;
    child.start(
        test::helperProgram(QStringLiteral("frambolt_recording_child")),
        {QStringLiteral("full-disk"), folder, QStringLiteral("1536"), QStringLiteral("30")});
    // Changing pictures fill the small disk in a few seconds.
    auto* random = QRandomGenerator::global();
    const auto paint = [&] {
        for (int i = 0; i < 200; ++i)
            x.fill(0, QRect(int(random->bounded(1240)), int(random->bounded(680)), 40, 40),
                   QColor::fromRgb(random->generate()));
        x.sync();
    };
    ChildLines lines(child);
    const auto started = lines.next(QStringLiteral("started "), 60'000, paint);
    if (!started && child.state() == QProcess::NotRunning && child.exitCode() == 77)
        GTEST_SKIP() << "no tmpfs can be mounted here (no mount namespace)";
    ASSERT_TRUE(started) << lines.seen().toStdString()
                         << child.readAllStandardError().toStdString();
    const auto told = lines.next(QStringLiteral("disk-full "), 90'000, paint);
    ASSERT_TRUE(told) << "the full disk was not told: " << lines.seen().toStdString();
    // Told at once: the word was posted to the owner at the failed write, ahead of anything
    // posted there after it. The milliseconds it took depend on how busy the machine is.
    EXPECT_EQ(told->section(' ', 1), QStringLiteral("1"))
        << "the full disk was told only after further work, "
        << told->section(' ', 0, 0).toStdString() << " ms after the failed write";
    const auto title = lines.next(QStringLiteral("title "));
    ASSERT_TRUE(title) << lines.seen().toStdString() << child.readAllStandardError().toStdString();
    EXPECT_EQ(*title, QStringLiteral("Recording stopped: the disk holding %1 is full").arg(folder));
    const auto written = lines.next(QStringLiteral("written "));
    ASSERT_TRUE(written);
    // Room for the trace's last save was kept on the small disk, in blocks of its own.
    const auto reserve = lines.next(QStringLiteral("reserve "));
    ASSERT_TRUE(reserve);
    EXPECT_GE(reserve->toLongLong(), MouseTraceReserve::minimumHeadroomBytes);
    const auto stopped = lines.next(QStringLiteral("stopped "));
    ASSERT_TRUE(stopped) << "the stop did not hand the take over: " << lines.seen().toStdString();
    EXPECT_EQ(*stopped, *started);
    // The small disk lives in the child's mount namespace: the child read the take there, as
    // the stop left it and again after room came back and the next start's recovery ran.
    ASSERT_TRUE(lines.next(QStringLiteral("end"), 180'000)) << lines.seen().toStdString();
    const QStringList all = lines.seen().split('\n');
    const qsizetype stop = all.indexOf(QStringLiteral("stopped ") + *stopped);
    const qsizetype recovery = all.indexOf(QRegularExpression(QStringLiteral("recovered [0-9]+")));
    ASSERT_GT(recovery, stop) << lines.seen().toStdString();
    // Every line of the take, as it was (0) and after the recovery (1).
    const auto take = [&](int when, const QString& prefix) {
        QStringList found;
        for (qsizetype i = when == 0 ? stop : recovery; i < (when == 0 ? recovery : all.size());
             ++i)
            if (all[i].startsWith(prefix))
                found << all[i].mid(prefix.size());
        return found;
    };
    std::map<QString, double> streams;
    for (const QString& stream : take(0, QStringLiteral("stream "))) {
        const QStringList fields = stream.split(',');
        streams[fields.value(0)] = fields.value(1).toDouble();
    }
    ASSERT_TRUE(streams.contains("video")) << lines.seen().toStdString();
    ASSERT_TRUE(streams.contains("audio")) << lines.seen().toStdString();
    // What the encoder still held (most of a second), the half-second fragment the failed
    // write cut and the one being gathered are gone; the rest plays.
    EXPECT_GE(streams["video"], written->toDouble() - 2.5);
    EXPECT_GT(streams["audio"], 0.0);
    // Cut back to its last whole fragment: it reads to its end without an error.
    EXPECT_EQ(take(0, QStringLiteral("strict ")), QStringList{"1"}) << lines.seen().toStdString();
    // The stop saved the whole pointer trace on the full disk, for the take as it was kept:
    // its last sample reaches the picture's end and its length is the take's. (A trace left at
    // its last checkpoint, 0.5 s before the disk filled, reaches the end only when the cut-back
    // happens to drop more than that, and its length is the picture written, not the take's.)
    EXPECT_EQ(take(0, QStringLiteral("trace-save ")).join('\n').toStdString(), "ok")
        << lines.seen().toStdString();
    const QStringList trace = take(0, QStringLiteral("trace "));
    ASSERT_EQ(trace.size(), 1) << lines.seen().toStdString();
    ASSERT_NE(trace.front(), QStringLiteral("none")) << lines.seen().toStdString();
    EXPECT_GE(trace.front().section(' ', 0, 0).toDouble(), streams["video"])
        << lines.seen().toStdString();
    EXPECT_NEAR(trace.front().section(' ', 1, 1).toDouble(), streams["video"], 0.05)
        << lines.seen().toStdString();
    // The room kept for it is gone with the stop, and nothing is left for the recovery.
    EXPECT_EQ(take(0, QStringLiteral("reserves ")), QStringList{"0"});
    EXPECT_EQ(take(1, QStringLiteral("reserves ")), QStringList{"0"});
    // With room, the next start lays it out in its final form, saying nothing (it was no lost
    // recording), and leaves no note.
    EXPECT_EQ(take(1, QStringLiteral("recovered ")), QStringList{"0"});
    EXPECT_EQ(take(1, QStringLiteral("notes ")), QStringList{"0"});
    const QStringList boxes = take(1, QStringLiteral("boxes ")).value(0).split(' ');
    EXPECT_FALSE(boxes.contains("moof")) << boxes.join(' ').toStdString();
    EXPECT_LT(boxes.indexOf("moov"), boxes.indexOf("mdat")) << boxes.join(' ').toStdString();
    EXPECT_EQ(take(1, QStringLiteral("strict ")), QStringList{"1"});
    EXPECT_FALSE(take(1, QStringLiteral("stream ")).isEmpty());
    ASSERT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(30'000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    EXPECT_TRUE(RecordingJournal().notes().empty()) << "a handed-over take is left to recover";
}

} // namespace
