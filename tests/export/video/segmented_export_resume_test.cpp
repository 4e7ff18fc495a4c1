/*
 * Kills a segmented export partway, runs it again and checks that the finished segments are reused
 * and not rendered anew. Two tests run the export in a helper process, and runChild() reads its
 * log lines, which serve both as the trigger for the kill and as the evidence afterwards. File
 * stamps taken before and during the second run show whether a segment was touched. The third test
 * calls exportVideo in this process with a segment folder that cannot be created.
 */
#include "export/planning/segmented_export_plan.h"

#include "support/fixtures.h"
#include "support/ffprobe_json.h"
#include "support/media_generator.h"
#include "../video_export_fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace frambolt {
namespace {

// Tells whether a file is still the same untouched one: writing into it moves the time, and a new
// file put in its place normally has another inode.
struct FileStamp {
    ino_t inode = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// A file that cannot be read gives the zero stamp, so callers have to check the inode before they
// trust a comparison. Seconds and nanoseconds are joined into one number: 2 s and 5 ns become
// 2000000005.
FileStamp stampOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_ino, int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// A 13 s export in 2 s segments (7 of them) run in a child process that a test kills with
// SIGKILL and runs again.
class SegmentedExportResume : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_temporaries.emplace(m_dir.path());
        test::GeneratedVideo video;
        video.width = 64;
        video.height = 36;
        // Half a second longer than the 13 s exported, so the source does not run out at the last
        // frame.
        video.seconds = 13.5;
        ASSERT_TRUE(test::generateVideo(m_dir.filePath("source.mp4"), video));
        QDir().mkpath(m_dir.filePath("out"));
    }
    QString output() const { return m_dir.filePath("out/Demo.mp4"); }
    QString root() const { return m_dir.filePath("Temp"); }
    // Gives an empty list when the root does not exist yet.
    QStringList segmentFolders() const
    {
        return QDir(root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // Runs the child to its end, or kills it once it printed `killAfter`. `onLine` sees each
    // line as it comes. Gives every line printed.
    QStringList runChild(int fps, const QString& killAfter = {},
                         const std::function<void(const QString&)>& onLine = {})
    {
        QProcess child;
        child.setProgram(test::helperProgram(QStringLiteral("segmented_export_child")));
        child.setArguments({m_dir.filePath("source.mp4"), output(), root(), QString::number(fps)});
        // Errors go straight to the test's own output, so the lines parsed below come from
        // standard output alone.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        EXPECT_TRUE(child.waitForStarted());
        QStringList lines;
        // One limit of three minutes for the whole run. A child that hangs ends the loop and fails
        // the deadline check below.
        const QDeadlineTimer deadline(180'000);
        bool killed = false;
        while (child.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            // Returns after at most a second even when nothing is printed, so the deadline and the
            // child's state are looked at again.
            child.waitForReadyRead(1000);
            // Only complete lines are taken; the start of an unfinished line stays buffered until
            // its end arrives.
            while (child.canReadLine()) {
                const QString line = QString::fromUtf8(child.readLine()).trimmed();
                lines << line;
                if (onLine)
                    onLine(line);
                // Lines already buffered are still read after the kill, and the flag keeps a
                // second match from killing again.
                if (!killAfter.isEmpty() && !killed && line.startsWith(killAfter)) {
                    child.kill(); // SIGKILL
                    killed = true;
                }
            }
        }
        child.waitForFinished(10'000);
        // Collects what arrived after the loop's last read, including a last line without a line
        // break. These lines do not go to onLine.
        for (const QString& line : QString::fromUtf8(child.readAll()).split('\n'))
            if (!line.isEmpty())
                lines << line;
        EXPECT_FALSE(deadline.hasExpired());
        // A killed child has no useful exit code. What matters there is that the awaited line came
        // at all, since otherwise the export simply ran through.
        if (killAfter.isEmpty())
            EXPECT_EQ(child.exitCode(), 0) << lines.join('\n').toStdString();
        else
            EXPECT_TRUE(killed);
        return lines;
    }
    static QStringList matching(const QStringList& lines, const QString& prefix)
    {
        QStringList found;
        for (const QString& line : lines)
            if (line.startsWith(prefix))
                found << line;
        return found;
    }

    QTemporaryDir m_dir;
    std::optional<test::TemporaryFolderOverride> m_temporaries;
};

TEST_F(SegmentedExportResume, AKilledExportResumesWithItsFinishedSegmentsUntouched)
{
    // 13 s in steps of 2 s gives six full segments and one of 1 s. The kill comes once three are
    // reported as saved.
    runChild(30, QStringLiteral("Editor: Saved export segment 3/7"));
    EXPECT_FALSE(QFileInfo::exists(output()));
    ASSERT_EQ(segmentFolders().size(), 1);
    const QString folder = QDir(root()).filePath(segmentFolders().first());
    std::vector<FileStamp> before;
    for (int i = 1; i <= 3; ++i) {
        before.push_back(
            stampOf(segmentOutputPath(output(), folder, i, 7, VideoExportFormat::mp4)));
        // Without this check, files missing in both runs would give equal zero stamps and the
        // comparison below would pass.
        ASSERT_NE(before.back().inode, 0u) << i;
    }

    std::vector<FileStamp> during;
    // The stamps are taken while the child still runs, because a successful export removes its
    // segment folder at the end.
    const QStringList lines = runChild(30, {}, [&](const QString& line) {
        if (line.startsWith("Editor: Saved export segment 4/7"))
            for (int i = 1; i <= 3; ++i)
                during.push_back(
                    stampOf(segmentOutputPath(output(), folder, i, 7, VideoExportFormat::mp4)));
    });
    const QStringList reused = matching(lines, "Editor: Reusing existing export segment ");
    ASSERT_EQ(reused.size(), 3) << lines.join('\n').toStdString();
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(reused[i - 1].startsWith(
            QStringLiteral("Editor: Reusing existing export segment %1/7: ").arg(i)));
    // Also fails when the line for segment 4 never came, since the list would then be empty.
    EXPECT_EQ(during, before);
    const QStringList saved = matching(lines, "Editor: Saved export segment ");
    // 7 segments less the 3 reused leaves 4, starting with number 4.
    ASSERT_EQ(saved.size(), 4);
    EXPECT_TRUE(saved.first().startsWith("Editor: Saved export segment 4/7"));

    ASSERT_TRUE(QFileInfo::exists(output()));
    EXPECT_TRUE(segmentFolders().isEmpty());
    EXPECT_TRUE(QDir(m_dir.filePath("out"))
                    .entryList({".frambolt-partial-*"}, QDir::Files | QDir::Hidden)
                    .isEmpty());
    const QJsonObject probe = test::probeWithFfprobe(output());
    int video = 0;
    int audio = 0;
    for (const auto& stream : probe["streams"].toArray()) {
        const QString type = stream.toObject()["codec_type"].toString();
        // The comparison adds 1 for a match and 0 otherwise.
        video += type == "video";
        audio += type == "audio";
    }
    EXPECT_EQ(video, 1);
    EXPECT_EQ(audio, 1);
    EXPECT_EQ(test::ffprobeStream(probe, "video")["codec_name"].toString(), "h264");
    EXPECT_EQ(test::ffprobeStream(probe, "audio")["codec_name"].toString(), "aac");
    EXPECT_NEAR(probe["format"].toObject()["duration"].toString().toDouble(), 13.0, 1.0 / 30);
    // Frame times step one frame at a time across every join.
    const auto frames = test::decodedFrames(output());
    // 13 s at 30 fps is 390 frames.
    ASSERT_EQ(frames.size(), 390u);
    // Segment 2 starts at frame 60, due at 2.0 s. A frame lost or doubled at a join would shift
    // the later ones by about 33 ms, far beyond the 2 ms allowed.
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_NEAR(frames[i].time.seconds(), double(i) / 30, 0.002) << i;
}

TEST_F(SegmentedExportResume, AChangedFrameRateReusesNothing)
{
    runChild(30, QStringLiteral("Editor: Saved export segment 3/7"));
    ASSERT_EQ(segmentFolders().size(), 1);
    const QStringList lines = runChild(24);
    EXPECT_TRUE(matching(lines, "Editor: Reusing existing export segment ").isEmpty());
    // All seven are rendered again, although three segments of the same source and output were on
    // disk at 30 fps.
    EXPECT_EQ(matching(lines, "Editor: Saved export segment ").size(), 7);
    ASSERT_TRUE(QFileInfo::exists(output()));
    // The other export's folder stays for its own resume.
    EXPECT_EQ(segmentFolders().size(), 1);
}

// A segment folder that cannot be made ends the export before anything is rendered.
TEST_F(SegmentedExportResume, AFolderThatCannotBeMadeFailsTheExport)
{
    // A plain file stands where a parent folder is needed, so creating the folder fails whatever
    // rights the user has.
    QFile blocker(m_dir.filePath("not a folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("blocked"));
    timeline.append(test::videoClip(m_dir.filePath("source.mp4"), 0, 3), TimelineTrackKind::screen);
    ExportPictureServices pictures;
    pictures.backgroundPictures = test::shippedBackgroundPictures();
    SegmentedExportOptions segmentation;
    segmentation.plan = {1, 1};
    segmentation.tempRoot = m_dir.filePath("not a folder/Temp");
    test::RecordedRun recorded;
    VideoExportRun run = recorded.makeRun();
    const ExportPlanningSnapshot snapshot =
        test::exportSnapshot(timeline, QSize(128, 72), test::fullStageLook());
    auto exported =
        exportVideo(snapshot, pictures, test::videoJob(snapshot), output(), run, {}, segmentation);
    ASSERT_FALSE(exported);
    // The message carries the path that could not be made.
    EXPECT_TRUE(exported.error().message.contains("not a folder"));
    EXPECT_FALSE(QFileInfo::exists(output()));
    // Neither the compositor nor the segmentation has logged anything, so the failure comes ahead
    // of both.
    EXPECT_TRUE(recorded.linesStartingWith("Editor: Compositor").isEmpty());
    EXPECT_TRUE(recorded.linesStartingWith("Editor: Long export segmentation").isEmpty());
}

} // namespace
} // namespace frambolt
