/*
 * Probes small movies and tones generated into temporary directories, so the expected facts are
 * known beforehand. One test patches the track header of a finished file to get a rotated picture
 * without encoding one. The last two concern the probe's cache: a path whose file was replaced
 * must give the new facts, and threads asking at the same moment must each get the answer for
 * their own path.
 */
#include "media/media_probe.h"

#include "frame_stamp.h"
#include "support/media_generator.h"

#include <QFile>
#include <QTemporaryDir>

#include <future>
#include <vector>

#include <gtest/gtest.h>

using namespace frambolt;

namespace {

// Sets the display matrix of the first track header to a 90° clockwise turn.
bool rotateFirstTrack(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    const qsizetype tkhd = bytes.indexOf("tkhd");
    // A version 1 header stores its times in wider fields, which would push the matrix past the
    // offset used below.
    if (tkhd < 0 || bytes.at(tkhd + 4) != 0) // version 0 layout only
        return false;
    const qsizetype matrix = tkhd + 44;
    const unsigned char turned[36] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0,
                                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0x40, 0, 0, 0};
    // As many bytes go in as come out, so the file keeps its length and the offsets stored in it
    // stay right.
    bytes.replace(matrix, 36, QByteArray(reinterpret_cast<const char*>(turned), 36));
    // Reading left the position at the end, where the write would append a second copy.
    file.seek(0);
    return file.write(bytes) == bytes.size();
}

} // namespace

TEST(MediaProbe, ReportsTheFactsOfAVideo)
{
    QTemporaryDir dir;
    frambolt::test::GeneratedVideo video;
    video.width = 320;
    video.height = 240;
    video.fps = 25;
    video.seconds = 2;
    ASSERT_TRUE(frambolt::test::generateVideo(dir.filePath("a.mov"), video));
    auto info = MediaProbe::probe(dir.filePath("a.mov"));
    ASSERT_TRUE(info) << info.error().message.toStdString();
    EXPECT_TRUE(info->hasVideo);
    EXPECT_TRUE(info->hasAudio);
    EXPECT_EQ(info->videoSize, QSize(320, 240));
    EXPECT_EQ(info->rotation, 0);
    EXPECT_DOUBLE_EQ(info->frameRate(), 25);
    EXPECT_EQ(info->videoCodec, "h264");
    EXPECT_EQ(info->audioCodec, "aac");
    EXPECT_EQ(info->audioSampleRate, 48000);
    EXPECT_NEAR(info->durationSeconds, 2.0, 0.05);

    video.withAudio = false;
    ASSERT_TRUE(frambolt::test::generateVideo(dir.filePath("silent.mp4"), video));
    auto silent = MediaProbe::probe(dir.filePath("silent.mp4"));
    ASSERT_TRUE(silent);
    EXPECT_FALSE(silent->hasAudio);

    ASSERT_TRUE(frambolt::test::generateTone(dir.filePath("tone.m4a"), 1.5));
    auto tone = MediaProbe::probe(dir.filePath("tone.m4a"));
    ASSERT_TRUE(tone);
    EXPECT_FALSE(tone->hasVideo);
    EXPECT_TRUE(tone->hasAudio);
    EXPECT_EQ(tone->audioChannels, 2);
}

TEST(MediaProbe, SizeFollowsTheDisplayRotation)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("portrait.mp4");
    ASSERT_TRUE(frambolt::test::writeStampedClip(path, {320, 240}, 10, 30, false));
    ASSERT_TRUE(rotateFirstTrack(path));
    auto info = MediaProbe::probe(path);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->rotation, 90);
    // The encoded size stays as stored; only videoSize swaps its sides for the quarter turn.
    EXPECT_EQ(info->encodedSize, QSize(320, 240));
    EXPECT_EQ(info->videoSize, QSize(240, 320));
}

TEST(MediaProbe, AChangedFileIsReadAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.mp4");
    ASSERT_TRUE(frambolt::test::writeStampedClip(path, {320, 240}, 10, 30, false));
    // This first probe gives the cache an entry for the path, which the clip written next must not
    // be answered from.
    ASSERT_EQ(MediaProbe::probe(path)->videoSize, QSize(320, 240));
    QFile::remove(path);
    ASSERT_TRUE(frambolt::test::writeStampedClip(path, {160, 120}, 20, 30, false));
    EXPECT_EQ(MediaProbe::probe(path)->videoSize, QSize(160, 120));
}

TEST(MediaProbe, CallersProbingOneFileAtOnceAllGetItsFacts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.mp4");
    ASSERT_TRUE(frambolt::test::writeStampedClip(path, {320, 240}, 10, 30, false));
    const QString missing = dir.filePath("missing.mp4");
    for (int round = 0; round < 3; ++round) {
        // Without this, later rounds could be answered from the cache and the threads would not
        // meet in an unfinished probe.
        MediaProbe::clearCache();
        // A future from std::async waits for its thread when destroyed, and this vector goes
        // before the paths do, so a failed assertion leaves no thread reading a dead string.
        std::vector<std::future<std::expected<MediaInfo, MediaError>>> answers;
        for (int i = 0; i < 8; ++i)
            answers.push_back(std::async(std::launch::async, [&, i] {
                // Callers 3 and 7 ask for the missing file, the other six for the clip. The index
                // is captured by value because the loop goes on changing it.
                return MediaProbe::probe(i % 4 == 3 ? missing : path);
            }));
        for (int i = 0; i < 8; ++i) {
            const auto info = answers[size_t(i)].get();
            if (i % 4 == 3) {
                EXPECT_FALSE(info.has_value());
                continue;
            }
            ASSERT_TRUE(info.has_value()) << info.error().message.toStdString();
            EXPECT_EQ(info->videoSize, QSize(320, 240));
        }
    }
}
