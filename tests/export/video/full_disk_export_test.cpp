// An export onto a disk that fills up, on a real small file system (a tmpfs, mounted here as
// root): it fails saying which disk is full, leaves none of its own files behind and touches
// nothing that was there before.
#include "export/video/video_export.h"

#include "core/disk_space.h"
#include "export/reporting/export_errors.h"

#include "support/media_generator.h"
#include "support/small_disk.h"
#include "../video_export_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::SmallDisk;

class FullDiskExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_source = m_dir.filePath("screen.mp4");
        ASSERT_TRUE(test::generateVideo(m_source, {640, 360, 30, 3, true}));
    }

    QTemporaryDir m_dir;
    QString m_source;
};

// The output's own folder fills up, or the temporary folder the intermediate movie goes to.
TEST_F(FullDiskExportTest, FailsNamingTheFullDiskAndLeavesNothingOfItsOwn)
{
    for (const bool temporaryFull : {false, true}) {
        SCOPED_TRACE(temporaryFull ? "temporary folder full" : "output folder full");
        const QString small = m_dir.filePath(temporaryFull ? "small-tmp" : "small-out");
        SmallDisk disk(small, 2, 48 * 1024);
        if (!disk.mounted())
            GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.why().toStdString()
                         << "); run as root to test a full disk";
        const QString output =
            QDir(temporaryFull ? m_dir.filePath("out") : small).filePath("export.mp4");
        QDir().mkpath(QFileInfo(output).absolutePath());
        const QString temporary = temporaryFull ? small : m_dir.filePath("tmp");
        QDir().mkpath(temporary);
        // Finished work that lay on the disk before.
        const QString earlier = QDir(small).filePath("earlier.mp4");
        const QByteArray earlierBytes(16 * 1024, 'e');
        {
            QFile file(earlier);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(earlierBytes), earlierBytes.size());
        }
        const QByteArray oldTemporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", temporary.toUtf8());

        TimelineProject timeline = TimelineProject::empty(QStringLiteral("full"));
        timeline.append(test::videoClip(m_source, 0, 3), TimelineTrackKind::screen);
        const auto snapshot =
            test::exportSnapshot(timeline, QSize(640, 360), test::fullStageLook());
        ExportPictureServices pictures;
        pictures.backgroundPictures = test::shippedBackgroundPictures();
        test::RecordedRun recorded;
        VideoExportRun exportRun = recorded.makeRun();
        const auto exported =
            exportVideo(snapshot, pictures, test::videoJob(snapshot), output, exportRun);
        qputenv("TMPDIR", oldTemporary);

        ASSERT_FALSE(exported);
        EXPECT_EQ(exported.error().code, int(ExportErrorCode::diskFull))
            << exported.error().message.toStdString();
        EXPECT_EQ(exported.error().message, diskFullMessage(small));
        EXPECT_EQ(exported.error().message.toStdString(),
                  "the disk holding " + QDir::cleanPath(small).toStdString() + " is full");
        EXPECT_FALSE(QFile::exists(output));
        EXPECT_TRUE(QDir(temporary).entryList({"frambolt-export-*"}, QDir::Files).isEmpty());
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), earlierBytes);
        // A full disk is not tried again with every other encoder profile.
        EXPECT_LE(recorded.lines().filter(" failed -> ").size(), 1)
            << recorded.lines().join('\n').toStdString();
    }
}

} // namespace
} // namespace frambolt
