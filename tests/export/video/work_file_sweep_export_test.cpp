// An export whose temporary files another copy's start-up clean-up sweeps again and again while
// it runs (as a second primary copy sharing the temporary folder does): the clean-up takes only
// what no live process claims, and the export keeps every file it is still writing or about to
// read, across every stage that starts a file over.
#include "export/video/video_export.h"

#include "core/file_claim.h"
#include "media/media_probe.h"

#include "support/media_generator.h"
#include "../video_export_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace frambolt {
namespace {

// Removes every unclaimed "frambolt-export-*" file of `folder` until stopped, as the start-up
// clean-up of another copy does; counts the files it saw.
class Sweeper {
public:
    explicit Sweeper(QString folder)
        : m_thread([this, folder = std::move(folder)](std::stop_token stop) {
              while (!stop.stop_requested()) {
                  const QStringList names =
                      QDir(folder).entryList({QStringLiteral("frambolt-export-*")}, QDir::Files);
                  m_seen += names.size();
                  for (const QString& name : names)
                      if (removeUnclaimedFile(QDir(folder).filePath(name)))
                          ++m_removed;
              }
          })
    {
    }
    int seen() const { return m_seen; }
    int removed() const { return m_removed; }

private:
    std::atomic<int> m_seen = 0;
    std::atomic<int> m_removed = 0;
    std::jthread m_thread;
};

TEST(WorkFileSweepExportTest, AnotherCopysCleanUpTakesNoFileOfARunningExport)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("screen.mp4");
    ASSERT_TRUE(test::generateVideo(source, {640, 360, 30, 2, true}));
    test::TemporaryFolderOverride temporaries(dir.path());
    const QString temporary = QDir(dir.path()).filePath("tmp");

    TimelineProject timeline = TimelineProject::empty(QStringLiteral("swept"));
    timeline.append(test::videoClip(source, 0, 2), TimelineTrackKind::screen);
    const auto snapshot = test::exportSnapshot(timeline, QSize(640, 360), test::fullStageLook());
    ExportPictureServices pictures;
    pictures.backgroundPictures = test::shippedBackgroundPictures();
    // MP4 goes through an intermediate movie and a mixed sound file, both in the temporary
    // folder, each started over (emptied) before it is written.
    const QString output = dir.filePath("export.mp4");
    test::RecordedRun recorded;
    VideoExportRun exportRun = recorded.makeRun();
    std::optional<Sweeper> sweeper(std::in_place, temporary);
    const auto exported =
        exportVideo(snapshot, pictures, test::videoJob(snapshot), output, exportRun);
    const int seen = sweeper->seen();
    const int removed = sweeper->removed();
    sweeper.reset();

    ASSERT_TRUE(exported) << exported.error().message.toStdString() << "\n"
                          << recorded.lines().join('\n').toStdString();
    EXPECT_GT(seen, 0) << "the sweep never ran while the export's files were there";
    EXPECT_EQ(removed, 0);
    const auto probed = MediaProbe::probe(output);
    ASSERT_TRUE(probed);
    EXPECT_TRUE(probed->hasVideo);
    EXPECT_TRUE(probed->hasAudio);
    EXPECT_TRUE(temporaries.exportTemporaries().isEmpty());
}

// A claimed file is emptied and stays claimed; anything else is removed; a missing one is fine.
TEST(WorkFileSweepExportTest, DiscardingEmptiesAClaimedFileAndRemovesAnyOther)
{
    QTemporaryDir dir;
    const QString claimedPath = dir.filePath("frambolt-export-claimed.mov");
    const QString loosePath = dir.filePath("frambolt-export-loose.mov");
    {
        const FileClaim claim(claimedPath);
        ASSERT_TRUE(claim.isHeld());
        QFile claimed(claimedPath);
        ASSERT_TRUE(claimed.open(QIODevice::WriteOnly));
        claimed.write("written");
        claimed.close();
        QFile loose(loosePath);
        ASSERT_TRUE(loose.open(QIODevice::WriteOnly));
        loose.write("left");
        loose.close();

        EXPECT_TRUE(discardWorkFile(claimedPath));
        EXPECT_TRUE(QFile::exists(claimedPath));
        EXPECT_EQ(QFileInfo(claimedPath).size(), 0);
        EXPECT_FALSE(removeUnclaimedFile(claimedPath)); // still claimed
        EXPECT_TRUE(discardWorkFile(loosePath));
        EXPECT_FALSE(QFile::exists(loosePath));
        EXPECT_TRUE(discardWorkFile(loosePath)); // gone already
    }
    // Once the claim goes the file is any other file.
    EXPECT_TRUE(discardWorkFile(claimedPath));
    EXPECT_FALSE(QFile::exists(claimedPath));
}

} // namespace
} // namespace frambolt
