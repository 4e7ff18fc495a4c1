/*
 * Checks how a long export is cut into time ranges, how the segment files and their temporary
 * folder are named, and when earlier work may be picked up again. Ranges come first, because the
 * manifest stores them and a folder is resumed only if its stored manifest equals the wanted one.
 * Single segment files are then judged by their real duration and audio tracks, using short clips
 * that ffmpeg generates once for the whole SegmentReuse suite.
 */
#include "export/planning/segmented_export_plan.h"

#include "support/media_generator.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

ExportTimeRange secondsRange(double start, double duration)
{
    return {MediaTime::fromSeconds(start), MediaTime::fromSeconds(duration)};
}

// One input range with the full list of segments it must give. A list with a single entry means
// the range was left whole.
struct RangesCase {
    double start;
    double duration;
    int fps;
    std::vector<std::pair<double, double>> expected; // start, duration in seconds
};

// Up to and including 600 s a range stays in one piece; beyond that it is cut every 120 s, with
// the rest as the last segment. 600.5 s gives five full segments and one of 0.5 s. 600.01 s is
// also split, but its extra 0.01 s is less than half a frame at 30 fps (about 0.033 s), so no
// sixth segment appears and the plan ends at 600 s.
TEST(SegmentRanges, SplitLongRangesOnWholeFrames)
{
    const std::vector<RangesCase> cases = {
        {0, 600, 30, {{0, 600}}},
        {0, 600.5, 30, {{0, 120}, {120, 120}, {240, 120}, {360, 120}, {480, 120}, {600, 0.5}}},
        {0, 610, 30, {{0, 120}, {120, 120}, {240, 120}, {360, 120}, {480, 120}, {600, 10}}},
        {0, 600.01, 30, {{0, 120}, {120, 120}, {240, 120}, {360, 120}, {480, 120}}},
        {5, 700, 30, {{5, 120}, {125, 120}, {245, 120}, {365, 120}, {485, 120}, {605, 100}}},
        {0,
         1000,
         30,
         {{0, 120},
          {120, 120},
          {240, 120},
          {360, 120},
          {480, 120},
          {600, 120},
          {720, 120},
          {840, 120},
          {960, 40}}},
    };
    for (const RangesCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.duration);
        const auto ranges =
            segmentRanges(secondsRange(c.start, c.duration), ExportFrameRate::perSecond(c.fps));
        // Fatal on purpose of indexing: the loop reads c.expected[i] for each returned range, so a
        // longer result would run past the table.
        ASSERT_EQ(ranges.size(), c.expected.size());
        for (size_t i = 0; i < ranges.size(); ++i) {
            EXPECT_NEAR(ranges[i].start.seconds(), c.expected[i].first, 1e-9) << i;
            // Only split plans must have starts counted in frames, with the frame rate as
            // timescale. The exact comparison with the previous end then rules out a gap or an
            // overlap of even a fraction of a frame, which the 1e-9 check on seconds could let
            // through.
            if (c.expected.size() > 1) {
                EXPECT_EQ(ranges[i].start.timescale, c.fps);
                if (i > 0) {
                    EXPECT_EQ(ranges[i].start, ranges[i - 1].end()) << i;
                }
            }
        }
        // Each range covers the plan up to the next; the last ends on or after the input end.
        EXPECT_NEAR(ranges.back().end().seconds(),
                    c.expected.back().first + c.expected.back().second, 1e-9);
    }
    // 1200 s is an exact multiple of 120 s, so the last segment is a full one and no empty
    // eleventh segment follows.
    const auto tenOfThem = segmentRanges(secondsRange(0, 1200), ExportFrameRate::perSecond(30));
    ASSERT_EQ(tenOfThem.size(), 10u);
    EXPECT_DOUBLE_EQ(tenOfThem.back().duration.seconds(), 120);
    // The plan options shrink the segments for short test media.
    EXPECT_EQ(segmentRanges(secondsRange(0, 13), ExportFrameRate::perSecond(30), {5, 2}).size(),
              7u);
    // Exactly at the limit the range is still left whole.
    EXPECT_EQ(segmentRanges(secondsRange(0, 5), ExportFrameRate::perSecond(30), {5, 2}).size(), 1u);
}

// The stem drops the folder and the extension, and each character that is unsuitable in a file
// name, here the colon and the question mark, becomes one underscore.
TEST(SegmentNames, StemsFolderAndFileNames)
{
    EXPECT_EQ(segmentStem("/x/My: Demo?.mp4"), "My_ Demo_");
    EXPECT_EQ(segmentStem("/x/a:b?.mp4"), "a_b_");
    // A name made of spaces leaves nothing to use, so the fixed fallback name takes over.
    EXPECT_EQ(segmentStem("/x/   .mov"), "Frambolt export");
    EXPECT_EQ(segmentOutputPath("/x/My: Demo?.mp4", "/f", 1, 6, VideoExportFormat::mp4),
              "/f/My_ Demo_ segment 01 of 06.mp4");
    // Numbers are padded to two digits, not to the width of the total: 7 of 120 is written 07
    // while 101 keeps three digits. Sorting such names as text would put 101 before 11, so the
    // order of segments must come from their index.
    EXPECT_EQ(segmentOutputPath("/x/T.mp4", "/f", 7, 120, VideoExportFormat::mp4),
              "/f/T segment 07 of 120.mp4");
    EXPECT_EQ(segmentOutputPath("/x/T.mov", "/f", 101, 120, VideoExportFormat::mov),
              "/f/T segment 101 of 120.mov");
}

TEST(SegmentFolder, TakenNamesGetANumberAndUnwritableRootsFail)
{
    QTemporaryDir dir;
    const QString root = dir.filePath("Documents/Frambolt/Temp");
    const QDateTime now(QDate(2025, 3, 7), QTime(14, 5, 9));
    // The same output and the same moment are used three times, so the wanted name is already
    // taken on the second and third call. Counting starts at 2, and the first folder carries no
    // number.
    auto first = temporarySegmentDirectory("/out/My: Demo?.mp4", root, now);
    auto second = temporarySegmentDirectory("/out/My: Demo?.mp4", root, now);
    auto third = temporarySegmentDirectory("/out/My: Demo?.mp4", root, now);
    // The optionals are dereferenced below, so an empty one has to stop the test here.
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(QFileInfo(*first).fileName(), "My_ Demo_ segments 2025-03-07 14.05.09");
    EXPECT_EQ(QFileInfo(*second).fileName(), "My_ Demo_ segments 2025-03-07 14.05.09 2");
    EXPECT_EQ(QFileInfo(*third).fileName(), "My_ Demo_ segments 2025-03-07 14.05.09 3");
    EXPECT_TRUE(QDir(*third).isEmpty());

    // A plain file stands where a parent folder would be needed, so the folder cannot be created
    // and the result must be empty.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(temporarySegmentDirectory("/out/a.mp4", dir.filePath("file/Temp"), now));
}

TEST(SegmentManifest, OnlyAnEqualManifestResumesAFolder)
{
    QTemporaryDir dir;
    const QDateTime now(QDate(2025, 3, 7), QTime(14, 5, 9));
    // The fields not set here keep their defaults. The changes below switch format to mov and both
    // qualities to low, so each default has to be something else for those cases to mean anything.
    SegmentManifest manifest;
    manifest.rate = ExportFrameRate::perSecond(30);
    manifest.stageSize = QSize(320, 180);
    manifest.withSound = true;
    manifest.ranges = segmentRanges(secondsRange(0, 13), ExportFrameRate::perSecond(30), {5, 2});
    manifest.snapshotHash = "abc";
    auto folder = temporarySegmentDirectory("/out/Demo.mp4", dir.path(), now);
    ASSERT_TRUE(folder);
    ASSERT_TRUE(writeSegmentManifest(*folder, manifest));
    EXPECT_EQ(readSegmentManifest(*folder), manifest);
    // The match uses the output's file name and not its folder: /elsewhere/Demo.mp4 finds the
    // folder made for /out/Demo.mp4, while Other.mp4 in the original folder does not.
    EXPECT_EQ(findResumableSegmentDirectory(dir.path(), "/elsewhere/Demo.mp4", manifest), *folder);
    EXPECT_FALSE(findResumableSegmentDirectory(dir.path(), "/out/Other.mp4", manifest));

    // Each entry alters one field, so a field left out of the comparison shows up as its own
    // failing index. A new manifest field that affects the rendered segments needs an entry here
    // too.
    std::vector<std::function<void(SegmentManifest&)>> changes = {
        [](SegmentManifest& m) { m.rate = ExportFrameRate::perSecond(24); },
        [](SegmentManifest& m) { m.format = VideoExportFormat::mov; },
        [](SegmentManifest& m) { m.stageSize = QSize(640, 360); },
        [](SegmentManifest& m) { m.quality = EditorExportQuality::low; },
        [](SegmentManifest& m) { m.soundQuality = EditorExportSoundQuality::low; },
        [](SegmentManifest& m) { m.withSound = false; },
        [](SegmentManifest& m) { m.ranges.pop_back(); },
        [](SegmentManifest& m) { m.snapshotHash = "abd"; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        // Works on a fresh copy, so the changes do not add up and each rejection has a single
        // cause.
        SegmentManifest changed = manifest;
        changes[i](changed);
        EXPECT_FALSE(findResumableSegmentDirectory(dir.path(), "/out/Demo.mp4", changed)) << i;
    }
    // A folder without a manifest, or with a damaged one, is never resumed.
    QFile damaged(QDir(*folder).filePath(kSegmentManifestFileName));
    // Overwrites the valid manifest in the same folder with an unfinished JSON object. The folder
    // name and the wanted manifest still match, so the unreadable content alone must prevent
    // resuming.
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("{\"fps\": ");
    damaged.close();
    EXPECT_FALSE(findResumableSegmentDirectory(dir.path(), "/out/Demo.mp4", manifest));
}

// Segment files of known lengths; 50 fps makes each frame 0.02 s.
class SegmentReuse : public ::testing::Test {
protected:
    // Runs once before the suite's tests, which share the files through s_dir and only read them.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        // Input 0 is the video and the sine inputs follow in order, so audio entry i is ffmpeg
        // input i + 1.
        auto make = [](const QString& name, double video, std::vector<double> audio) {
            QStringList args{"-f", "lavfi", "-i",
                             QStringLiteral("testsrc2=size=64x36:rate=50:duration=%1").arg(video)};
            for (double seconds : audio)
                args << "-f"
                     << "lavfi"
                     << "-i" << QStringLiteral("sine=frequency=440:duration=%1").arg(seconds);
            // The streams are mapped one by one because ffmpeg by default keeps just one audio
            // stream, and a2x.mp4 would then lose its second track.
            args << "-map"
                 << "0:v";
            for (size_t i = 0; i < audio.size(); ++i)
                args << "-map" << QStringLiteral("%1:a").arg(i + 1);
            args << "-c:v"
                 << "libx264"
                 << "-c:a"
                 << "aac" << s_dir->filePath(name);
            ASSERT_TRUE(test::runFfmpeg(args));
        };
        // At 50 fps these are 52 and 53 frames, one on each side of the 0.05 s tolerance around an
        // expected second.
        make("v104.mp4", 1.04, {});
        make("v106.mp4", 1.06, {});
        make("a12.mp4", 2, {1.2});
        make("a09.mp4", 2, {0.9});
        make("a2x.mp4", 2, {2, 2});
        test::runFfmpeg({"-f", "lavfi", "-i", "sine=duration=1", s_dir->filePath("sound.m4a")});
    }
    static void TearDownTestSuite() { delete s_dir; }
    static QTemporaryDir* s_dir;
};
QTemporaryDir* SegmentReuse::s_dir = nullptr;

TEST_F(SegmentReuse, ToleranceTableWithItsLogLines)
{
    struct Case {
        QString file;
        double expected;
        bool withSound;
        bool usable;
        QString line; // the rejection line, empty when none
    };
    // Video may be off by 0.05 s here: 1.04 s against 1 s passes and 1.06 s fails. Audio may be
    // off by a full second: 1.2 s against 2 s is 0.8 s short and passes, 0.9 s is 1.1 s short and
    // fails. With sound there must be exactly one audio track, so none and two are both rejected;
    // without sound the tracks are not held against the file. A missing file or one without video
    // is refused with no log line.
    const std::vector<Case> cases = {
        {"v104.mp4", 1.0, false, true, {}},
        {"v106.mp4", 1.0, false, false,
         "Rejected reusable segment v106.mp4 expectedDuration=1.000s "
         "actualDuration=1.060s tolerance=0.050s"},
        {"a12.mp4", 2.0, true, true, {}},
        {"a09.mp4", 2.0, true, false,
         "Rejected reusable segment a09.mp4 expectedAudioDuration=2.000s "
         "actualAudioDuration=0.900s tolerance=1.000s"},
        {"a2x.mp4", 2.0, true, false,
         "Rejected reusable segment a2x.mp4: expected one mixed audio track"},
        {"v104.mp4", 1.0, true, false,
         "Rejected reusable segment v104.mp4: expected one mixed audio track"},
        {"a2x.mp4", 2.0, false, true, {}},
        {"missing.mp4", 1.0, false, false, {}},
        {"sound.m4a", 1.0, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QStringList lines;
        const bool usable = existingSegmentIsUsable(
            s_dir->filePath(c.file), secondsRange(0, c.expected), ExportFrameRate::perSecond(30),
            c.withSound, [&](const QString& l) { lines << l; });
        EXPECT_EQ(usable, c.usable);
        // Compares the whole list, so an accepted segment must log nothing and a rejected one no
        // more than its one line.
        EXPECT_EQ(lines, c.line.isEmpty() ? QStringList{} : QStringList{c.line});
    }
}

} // namespace
} // namespace frambolt
