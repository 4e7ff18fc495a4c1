/*
 * Checks the waveform cache at two levels: its static steps, from bucket sizing and file identity
 * to level maths and disk records, and then the whole service run on generated media. A request
 * turns a path into an identity and that into a record name; the answer comes from memory, from
 * the record on disk or from a decode, whose result is stored for next time. A counting wrapper
 * around the real decoder shows whether a decode happened. A media file has to exist before its
 * record name is computed, because size and modification time are part of it.
 */
#include "project/timeline_waveform_cache.h"

#include "media/audio_reader.h"

#include "support/media_generator.h"
#include "support/temp_home.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

using namespace frambolt;
using Cache = TimelineWaveformCacheService;

namespace {

// The media module's decoder, counting how many extractions reach it.
struct CountingSource {
    // Shared and atomic, so each copy of the returned callable adds to the same number from
    // whichever thread runs the load.
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    WaveformPcmSource source()
    {
        // Copies the pointer for the capture instead of using this, so the callable does not
        // depend on the CountingSource staying alive.
        auto counter = calls;
        auto reader = waveformPcmSource();
        return [counter, reader](const QString& path, const WaveformTrackHandler& onTrack,
                                 const WaveformBufferHandler& onBuffer) {
            // Counts before reading, so an extraction that fails is counted as well.
            ++*counter;
            return reader(path, onTrack, onBuffer);
        };
    }
};

// Blocks until the load ends. An empty optional is an ordinary outcome meaning that no waveform
// could be made, not an unfinished load.
std::optional<CachedTimelineWaveform> wait(QFuture<std::optional<CachedTimelineWaveform>> future)
{
    future.waitForFinished();
    return future.result();
}

// Gives names without folders. QDir returns an empty list for a folder that does not exist, so
// callers need no check first.
QStringList records(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.plist")}, QDir::Files);
}

} // namespace

TEST(TimelineWaveformCache, BucketCountFollowsTheSpan)
{
    // At 96 buckets a second, the count is rounded up to a multiple of 128 and kept between 2048
    // and 262144. 60 s gives 5760 = 45 × 128 exactly; 100.5 s gives 9648, raised to 76 × 128 =
    // 9728; 21.4 s gives 2054.4, raised to 2176. Zero, negative and NaN spans take the minimum,
    // infinity the maximum.
    struct Case {
        double seconds;
        int buckets;
    } cases[] = {
        {10, 2048},       {60, 5760},    {100.5, 9728},      {0, 2048},
        {-3, 2048},       {NAN, 2048},   {21.33, 2048},      {21.4, 2176},
        {2730.6, 262144}, {1e9, 262144}, {INFINITY, 262144},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cache::bucketCount(c.seconds), c.buckets) << c.seconds;
}

TEST(TimelineWaveformCache, IdentityAndRecordName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.mov");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(512, 'a'));
    // Pushes the bytes out before the time is set; a write left in the buffer until close would
    // move the modification time again.
    file.flush();
    ASSERT_TRUE(file.setFileTime(QDateTime::fromMSecsSinceEpoch(12500, Qt::UTC),
                                 QFileDevice::FileModificationTime));
    file.close();
    // The sampling settings are part of the identity, so changing one leads to a new record name
    // instead of levels made under other settings.
    const QString tail =
        QStringLiteral("|v=2|minSamples=2048|samplesPerSecond=96|maxSamples=262144");
    // The folder sub does not exist, so the path must be tidied as text. 12500 ms appears as
    // 12.500000 seconds.
    EXPECT_EQ(Cache::cacheIdentity(dir.filePath("sub/../clip.mov")).toStdString(),
              (path + QStringLiteral("|size=512|mtime=12.500000") + tail).toStdString());
    // A missing file still has an identity, with -1 for both size and time, which differs from the
    // one it gets once it exists.
    EXPECT_EQ(Cache::cacheIdentity(dir.filePath("gone.mov")).toStdString(),
              (dir.filePath("gone.mov") + QStringLiteral("|size=-1|mtime=-1.000000") + tail)
                  .toStdString());
    // Uses a fixed path, since the temporary folder differs between runs. If the naming changes,
    // records already on disk are no longer found.
    EXPECT_EQ(Cache::cacheFileName(QStringLiteral("/tmp/clip.mov|size=512|mtime=12.500000") + tail),
              "3dcf9d155ac93b325f95fdd6aa82daa407adeee3161b5808c11f17c71fe158e0.plist");
}

TEST(TimelineWaveformCache, LevelsAreNormalisedToTheFile)
{
    // Bucket 0: peak 1, RMS 0.5; bucket 1: peak 0.5, RMS 0.25; bucket 2: no frames.
    const auto levels =
        Cache::finalizedWaveformLevels({1.0, 0.5, 0.0}, {0.25 * 4, 0.0625 * 4, 0}, {4, 4, 0});
    // The second argument holds sums of squares, so bucket 0 has RMS sqrt(1.0 / 4) = 0.5. Bucket 1
    // is half of that in both peak and RMS, and 0.5 to the power 0.9 is about 0.536. The bucket
    // without frames must come out as 0, not as 0 / 0.
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_DOUBLE_EQ(levels[0], 1.0);
    EXPECT_NEAR(levels[1], std::pow(0.5, 0.9), 1e-12);
    EXPECT_EQ(levels[2], 0.0);

    // Frames land in the bucket of their time; frames at or after the span are dropped.
    std::vector<double> peaks(4), squares(4);
    std::vector<int64_t> counts(4);
    // Four stereo frames at 2 Hz from 10.5 s lie 0.5, 1.0, 1.5 and 2.0 s into a segment that
    // starts at 10 s and spans 1.5 s. With four buckets, 0.5 / 1.5 × 4 = 1.33 lands in bucket 1
    // and 2.67 in bucket 2; the last two frames are out.
    const int16_t stereo[] = {16384, -32768, 0, 0, 8192, 8192, 100, 100};
    Cache::accumulateWaveformLevels(stereo, 4, 2, 2, 10.5, 10.0, 1.5, peaks, squares, counts);
    EXPECT_EQ(counts, (std::vector<int64_t>{0, 1, 1, 0}));
    EXPECT_DOUBLE_EQ(peaks[1], 1.0);
    // A frame adds the mean of its channels' squares, here from 0.5 and full scale, while the peak
    // takes the louder channel.
    EXPECT_DOUBLE_EQ(squares[1], (0.25 + 1.0) / 2);
    EXPECT_DOUBLE_EQ(peaks[2], 0.0);
    // A buffer that starts before the segment counts from the segment's start.
    Cache::accumulateWaveformLevels(stereo + 4, 1, 2, 2, 3.0, 10.0, 1.5, peaks, squares, counts);
    // Totals add to what the arrays already hold. The frame passed is the third one, 8192 / 32768
    // = 0.25.
    EXPECT_EQ(counts[0], 1);
    EXPECT_DOUBLE_EQ(peaks[0], 0.25);
}

TEST(TimelineWaveformCache, DiskRecordsAreCheckedOnRead)
{
    QTemporaryDir dir;
    const CachedTimelineWaveform waveform{2.5, {0.f, 0.25f, 1.f}};
    const QString path = dir.filePath("record.plist");
    ASSERT_TRUE(Cache::persistWaveform(waveform, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("bplist00"));
    EXPECT_EQ(Cache::readDiskRecord(path), waveform);

    // Writing does not check the content, so both records are stored without error and the refusal
    // has to come from the reader.
    const auto rejected = {
        CachedTimelineWaveform{0.00005, {0.5f}}, // span too short
        CachedTimelineWaveform{3.0, {}},         // no levels
    };
    for (const auto& bad : rejected) {
        ASSERT_TRUE(Cache::persistWaveform(bad, path));
        EXPECT_FALSE(Cache::readDiskRecord(path));
    }
    QFile junk(path);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("<plist>not binary</plist>");
    junk.close();
    EXPECT_FALSE(Cache::readDiskRecord(path));
    EXPECT_FALSE(Cache::readDiskRecord(dir.filePath("missing.plist")));
}

class TimelineWaveformCacheFiles : public frambolt::test::TempHomeTest {
protected:
    QString cacheFolder() const { return home.filePath("caches/Waveforms"); }
};

TEST_F(TimelineWaveformCacheFiles, ToneGetsLevelsOnceSharedAndStored)
{
    const QString tone = home.filePath("tone.m4a");
    ASSERT_TRUE(frambolt::test::generateTone(tone, 10.0));
    CountingSource counting;
    std::optional<CachedTimelineWaveform> first;
    {
        // The enclosing block ends this cache's life, so the second cache further down starts with
        // no memory of the tone.
        Cache cache(cacheFolder(), counting.source());
        auto a = cache.waveform(tone);
        // Asked for before the first load is waited on, and with another spelling of the path:
        // both must resolve to one identity and share one extraction.
        auto b = cache.waveform(home.filePath("./tone.m4a"));
        first = wait(a);
        EXPECT_EQ(wait(b), first);
        EXPECT_EQ(wait(cache.waveform(tone)), first); // from memory
        EXPECT_EQ(counting.calls->load(), 1);
    }
    ASSERT_TRUE(first);
    // 10 s × 96 = 960 is under the minimum, hence 2048.
    ASSERT_EQ(first->levels.size(), 2048u);
    EXPECT_NEAR(first->sourceDuration, 10.0, 0.05);
    const auto loud = std::count_if(first->levels.begin(), first->levels.end(),
                                    [](float v) { return v > 0.5f && v <= 1.f; });
    EXPECT_GT(loud, 2000);

    const QString record =
        QDir(cacheFolder()).filePath(Cache::cacheFileName(Cache::cacheIdentity(tone)));
    EXPECT_EQ(records(cacheFolder()), QStringList{QFileInfo(record).fileName()});

    // A later run reads the record instead of decoding.
    Cache again(cacheFolder(), counting.source());
    EXPECT_EQ(wait(again.waveform(tone)), first);
    EXPECT_EQ(counting.calls->load(), 1);
}

TEST_F(TimelineWaveformCacheFiles, OutdatedRecordIsReplaced)
{
    const QString tone = home.filePath("tone.wav");
    ASSERT_TRUE(frambolt::test::generateTone(tone, 1.0));
    const QString record =
        QDir(cacheFolder()).filePath(Cache::cacheFileName(Cache::cacheIdentity(tone)));
    // A damaged record under the same name is ignored and rewritten.
    QDir().mkpath(cacheFolder());
    QFile stale(record);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // Starts with the right signature, so the reader has to notice the damage further in.
    stale.write("bplist00 broken");
    stale.close();
    CountingSource counting;
    Cache cache(cacheFolder(), counting.source());
    auto waveform = wait(cache.waveform(tone));
    ASSERT_TRUE(waveform);
    EXPECT_EQ(counting.calls->load(), 1);
    // Nothing waits between the future and this read, so the record has to be complete on disk
    // when the future finishes.
    EXPECT_EQ(Cache::readDiskRecord(record), waveform);
}

TEST_F(TimelineWaveformCacheFiles, SilenceMissingAudioAndMissingFiles)
{
    CountingSource counting;
    Cache cache(cacheFolder(), counting.source());

    const QString silence = home.filePath("silence.wav");
    ASSERT_TRUE(frambolt::test::runFfmpeg(
        {"-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo", "-t", "3", silence}));
    auto quiet = wait(cache.waveform(silence));
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->levels.size(), 2048u);
    // Silence has no peak to normalise by; a 0 / 0 would give NaN, which fails this comparison
    // with 0.
    EXPECT_TRUE(
        std::all_of(quiet->levels.begin(), quiet->levels.end(), [](float v) { return v == 0.f; }));

    frambolt::test::GeneratedVideo mute;
    mute.withAudio = false;
    mute.seconds = 1;
    const QString video = home.filePath("mute.mp4");
    ASSERT_TRUE(frambolt::test::generateVideo(video, mute));
    EXPECT_FALSE(wait(cache.waveform(video)));
    EXPECT_EQ(records(cacheFolder()).size(), 1); // only the silence

    // A failed load is not remembered: once the file exists it is loaded.
    const QString later = home.filePath("later.wav");
    EXPECT_FALSE(wait(cache.waveform(later)));
    ASSERT_TRUE(frambolt::test::generateTone(later, 0.5));
    auto found = wait(cache.waveform(later));
    ASSERT_TRUE(found);
    EXPECT_GE(found->sourceDuration, 0.5);
}

TEST_F(TimelineWaveformCacheFiles, ChangedFileGetsANewRecordBesideTheOld)
{
    CountingSource counting;
    Cache cache(cacheFolder(), counting.source());
    const QString tone = home.filePath("voice.wav");
    ASSERT_TRUE(frambolt::test::generateTone(tone, 1.0));
    auto before = wait(cache.waveform(tone));
    // The longer tone changes the file's size, so the identity changes even if both writes share a
    // timestamp. The old record stays in place, hence two at the end.
    ASSERT_TRUE(frambolt::test::generateTone(tone, 2.0));
    auto after = wait(cache.waveform(tone));
    ASSERT_TRUE(before && after);
    EXPECT_NEAR(after->sourceDuration, 2.0, 0.05);
    EXPECT_EQ(counting.calls->load(), 2);
    EXPECT_EQ(records(cacheFolder()).size(), 2);
}
