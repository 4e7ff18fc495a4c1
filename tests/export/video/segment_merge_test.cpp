/*
 * Joins small generated clips with mergeExportedSegments and checks the picture, the progress
 * reports, the log lines and the errors that come back. The fixture builds one 64 by 36 MP4 job at
 * 30 fps without sound, and merge() runs it over segment files in a temporary folder. What a merge
 * did is read from the probed output and from the updates and lines that m_recorded collected. The
 * last test is separate from the fixture: it gives exportAtFreeName callbacks that write plain
 * bytes, and checks which names and contents end up in the folder.
 */
#include "export/video/video_export.h"

#include "export/reporting/export_errors.h"
#include "export/jobs/export_output_file.h"
#include "media/media_probe.h"

#include "support/media_generator.h"
#include "../video_export_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Merges of generated segments without sound: the picture joined, reports and errors.
class SegmentMerge : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_temporaries.emplace(m_dir.path());
        m_context.job =
            VideoExportJob(VideoExportFormat::mp4, ExportFrameRate::perSecond(30), QSize(64, 36),
                           EditorExportQuality::high, EditorExportSoundQuality::off);
        // The stage size and the base presets are both read from the job, so the job has to be set
        // before these two lines.
        m_context.planning.frames.settings.stageSize = m_context.job.size();
        m_context.basePresets = m_context.job.basePresets();
    }
    QString segment(const QString& name, double seconds)
    {
        const QString path = m_dir.filePath(name);
        test::GeneratedVideo video;
        video.width = 64;
        video.height = 36;
        video.seconds = seconds;
        video.withAudio = false;
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function
        // returning QString does not allow.
        EXPECT_TRUE(test::generateVideo(path, video));
        return path;
    }
    std::expected<void, FeatureError> merge(const QStringList& segments, const QString& output)
    {
        VideoExportRun run = m_recorded.makeRun();
        return mergeExportedSegments(m_context, run, segments, output, {});
    }

    // Declared before m_temporaries, so it is destroyed after it: the override ends while the
    // folder still exists.
    QTemporaryDir m_dir;
    std::optional<test::TemporaryFolderOverride> m_temporaries;
    VideoExportContext m_context;
    test::RecordedRun m_recorded;
};

TEST_F(SegmentMerge, JoinsThePicturesAndReportsEachSegment)
{
    const QStringList segments{segment("a.mp4", 1), segment("b.mp4", 1), segment("c.mp4", 0.4)};
    const QString output = m_dir.filePath("out.mp4");
    ASSERT_TRUE(merge(segments, output));
    auto info = MediaProbe::probe(output);
    ASSERT_TRUE(info);
    // 1 + 1 + 0.4 = 2.4 s, with one frame at 30 fps as the tolerance.
    EXPECT_NEAR(info->durationSeconds, 2.4, 1.0 / 30);
    EXPECT_FALSE(info->hasAudio);
    std::vector<double> added;
    QStringList details;
    for (const auto& u : m_recorded.updates()) {
        // Updates of other phases are skipped. The detail is dereferenced unchecked, so an update
        // of this phase has to carry one.
        if (u.phase == "Preparing final merge") {
            added.push_back(u.progress);
            details << *u.detail;
        }
    }
    ASSERT_EQ(added.size(), 3u);
    // The three values are 0.92 + 0.02 * i / 3 for i = 0, 1, 2. The first is still 0.92, so the
    // share already done counts the segments before the one being added.
    EXPECT_NEAR(added[0], 0.92, 1e-5);
    EXPECT_NEAR(added[1], 0.92667, 1e-5);
    EXPECT_NEAR(added[2], 0.93333, 1e-5);
    EXPECT_EQ(details.back(), "Adding segment 3 of 3 to the final video.");
    // The merge's own last report stays just short of 1.
    EXPECT_EQ(m_recorded.updates().back().progress, 0.995);
    EXPECT_EQ(m_recorded.updates().back().phase, "Merging segments");
    EXPECT_TRUE(m_recorded.linesStartingWith("Editor: Merged one mixed audio").isEmpty());
    EXPECT_TRUE(m_temporaries->exportTemporaries().isEmpty());
}

TEST_F(SegmentMerge, NothingToJoinAndSegmentsWithoutPictureAreErrors)
{
    const QString output = m_dir.filePath("out.mp4");
    auto empty = merge({}, output);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().code, int(ExportErrorCode::noSegmentsToMerge));
    EXPECT_EQ(empty.error().message, "No completed segments were available for final merge.");

    // The space in the name also shows that the message quotes the bare file name, not the full
    // path.
    const QString sound = m_dir.filePath("sound only.mp4");
    ASSERT_TRUE(test::generateTone(sound, 0.5));
    // A good segment comes first, so the error has to name the second one, and the output must
    // stay absent although one input was usable.
    auto soundOnly = merge({segment("a.mp4", 0.5), sound}, output);
    ASSERT_FALSE(soundOnly);
    EXPECT_EQ(soundOnly.error().code, int(ExportErrorCode::segmentWithoutVideo));
    EXPECT_EQ(soundOnly.error().message, "Unable to merge sound only.mp4: no video track found.");
    EXPECT_FALSE(QFile::exists(output));
}

TEST_F(SegmentMerge, AFailingStreamCopyFallsBackToTheNextProfile)
{
    // The hook stands in for the stream copy and refuses each time, so only a profile that encodes
    // can finish the merge.
    m_context.hooks.copyStreams = [](const QString&, const std::optional<QString>&, const QString&,
                                     ContainerFormat) -> std::expected<void, MediaError> {
        return std::unexpected(MediaError{MediaErrorCode::notMedia, "copy refused"});
    };
    const QString output = m_dir.filePath("out.mp4");
    ASSERT_TRUE(merge({segment("a.mp4", 0.5), segment("b.mp4", 0.5)}, output));
    // Exactly one failure line: the copy is not tried again, and the hook's own text reaches the
    // log.
    const QStringList failed =
        m_recorded.linesStartingWith("Editor: Merge segments: Preset Passthrough failed -> ");
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().contains("copy refused"));
    const QStringList fallback =
        m_recorded.linesStartingWith("Editor: Merge segments: Export succeeded with fallback ");
    ASSERT_EQ(fallback.size(), 1);
    auto info = MediaProbe::probe(output);
    ASSERT_TRUE(info);
    EXPECT_NEAR(info->durationSeconds, 1.0, 1.0 / 30);
}

// The output appears under a free name only after the export succeeded.
TEST(ExportOutputFile, FreeNamesPartialsAndFailures)
{
    QTemporaryDir dir;
    // The file is closed, and so written out, when the local QFile goes out of scope.
    auto touch = [&](const QString& name, const QByteArray& data = "x") {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    };
    touch("Demo.mp4", "one");
    touch("Demo-2.mp4", "two");
    touch(".frambolt-partial-left-by-a-killed-run.mp4");
    const QString desired = dir.filePath("Demo.mp4");
    auto saved =
        exportAtFreeName(desired, [&](const QString& partial) -> std::expected<void, FeatureError> {
            EXPECT_TRUE(QFileInfo(partial).fileName().startsWith(".frambolt-partial-"));
            EXPECT_TRUE(partial.endsWith(".mp4"));
            // The stale partial is gone; this one is not removed by another job meanwhile.
            EXPECT_EQ(QDir(dir.path())
                          .entryList({".frambolt-partial-*"}, QDir::Files | QDir::Hidden)
                          .size(),
                      0);
            // The partial path does not exist yet when the callback starts; creating the file is
            // the callback's work.
            QFile file(partial);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("three");
            file.close();
            // The partial now exists and carries the stale prefix, yet 0 are removed, because its
            // export is still running.
            EXPECT_EQ(removeStalePartialExports(dir.path()), 0);
            return {};
        });
    ASSERT_TRUE(saved);
    // Demo.mp4 and Demo-2.mp4 are taken, so the next free number is 3; neither existing file is
    // overwritten.
    EXPECT_EQ(*saved, dir.filePath("Demo-3.mp4"));
    auto content = [&](const QString& name) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_EQ(content("Demo.mp4"), "one");
    EXPECT_EQ(content("Demo-2.mp4"), "two");
    EXPECT_EQ(content("Demo-3.mp4"), "three");

    auto failed =
        exportAtFreeName(desired, [](const QString& partial) -> std::expected<void, FeatureError> {
            QFile file(partial);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("half");
            // The 8 is the numeric value of ExportErrorCode::cancelled, as the check on the
            // returned error shows.
            return std::unexpected(FeatureError{"Frambolt.Export", 8, "Video export cancelled."});
        });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, int(ExportErrorCode::cancelled));
    // Demo, Demo-2 and Demo-3 make three. Hidden files are listed too, so a half-written partial
    // left behind would make four.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

} // namespace
} // namespace frambolt
