// The room a recording needs: the estimate follows the recorder's bit rates, and the warning
// before a start comes only when the disk has less than five minutes' worth.
#include "capture/recording/recording_disk_space.h"

#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace frambolt;

TEST(RecordingDiskSpace, TheEstimateIsThePictureAndSoundBitRatesOverTheTime)
{
    struct Case {
        QSize size;
        int fps;
        RecordingQuality quality;
        int audioTracks;
        double seconds;
        std::int64_t bytes;
    } cases[] = {
        // 1920 × 1080 × 60 × 0.07 bit + 160 kbit of sound, for a minute.
        {{1920, 1080}, 60, RecordingQuality::balanced, 1, 60, 66'518'400},
        {{3840, 2160}, 30, RecordingQuality::best, 2, 1, 3'772'480},
        {{1280, 720}, 30, RecordingQuality::compact, 0, 10, 1'555'200},
        {{1280, 720}, 30, RecordingQuality::high, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(estimatedRecordingBytes(c.size, c.fps, c.quality, c.audioTracks, c.seconds),
                  c.bytes)
            << c.size.width() << "x" << c.size.height() << "@" << c.fps;
}

TEST(RecordingDiskSpace, AStartIsWarnedOnlyWhenFiveMinutesDoNotFit)
{
    QTemporaryDir dir;
    ASSERT_GT(QStorageInfo(dir.path()).bytesAvailable(), 1'000'000);
    // A few pixels fit on any disk; 65535 × 65535 at 240 fps for five minutes (petabytes) on
    // none.
    EXPECT_FALSE(lowDiskSpaceWarning(dir.path(), {2, 2}, 30, RecordingQuality::compact, 0));
    const auto warning =
        lowDiskSpaceWarning(dir.path(), {65535, 65535}, 240, RecordingQuality::best, 2);
    ASSERT_TRUE(warning);
    EXPECT_TRUE(warning->contains(dir.path())) << warning->toStdString();
    EXPECT_TRUE(warning->contains(QStringLiteral("five minutes"))) << warning->toStdString();
    EXPECT_EQ(diskFullStopTitle(dir.path()),
              QStringLiteral("Recording stopped: the disk holding %1 is full").arg(dir.path()));
}
