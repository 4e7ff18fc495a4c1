/*
 * Reads generated tones back and checks the amount of data, its level and its format. AudioReader
 * converts to the format it was opened with and answers for a range of time, whereas
 * readAudioTrackPcm16 hands a whole track to callbacks, chunk by chunk, in the stream's own rate
 * and channels.
 */
#include "media/audio_reader.h"

#include "support/media_generator.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace frambolt;

namespace {

// Root mean square; for a sine it is the amplitude / √2. No samples give 0 instead of a division
// by zero.
double rms(const float* samples, int64_t count)
{
    double sum = 0;
    for (int64_t i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return count ? std::sqrt(sum / count) : 0;
}

} // namespace

TEST(AudioReader, ResamplesARangeAndFillsOutsideWithSilence)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tone.m4a");
    ASSERT_TRUE(frambolt::test::generateTone(path, 2.0, 1000, 44100, 2));
    auto reader = AudioReader::open(path, AudioFormat{48000, 1, AudioSampleFormat::float32});
    ASSERT_TRUE(reader) << reader.error().message.toStdString();

    // 0.5 s from 1.75 s: half tone, half after the end.
    auto pcm = (*reader)->read(MediaTime(1750, 1000), MediaTime(1, 2));
    ASSERT_TRUE(pcm);
    ASSERT_EQ(pcm->size(), 24000 * 4);
    const auto* samples = reinterpret_cast<const float*>(pcm->constData());
    // ffmpeg's sine source has amplitude 1/8: RMS 0.0884.
    EXPECT_NEAR(rms(samples, 10000), 0.125 / std::sqrt(2.0), 0.01);
    // The tone ends at sample 12000, 0.25 s into the range. The two checks leave 2000 samples free
    // on either side of it, and the filling must be exact zeros, not merely quiet.
    EXPECT_EQ(rms(samples + 14000, 10000), 0.0);

    // Reading earlier after a later read seeks back.
    auto early = (*reader)->read(MediaTime(1, 10), MediaTime(1, 10));
    ASSERT_TRUE(early);
    EXPECT_NEAR(rms(reinterpret_cast<const float*>(early->constData()), 4800), 0.0884, 0.01);
}

TEST(AudioReader, SixteenBitStereoAndEmptyRanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tone.wav");
    ASSERT_TRUE(frambolt::test::generateTone(path, 1.0, 440, 48000, 1));
    auto reader = AudioReader::open(path, AudioFormat{48000, 2, AudioSampleFormat::int16});
    ASSERT_TRUE(reader);
    auto pcm = (*reader)->read(MediaTime::zero(), MediaTime(1, 4));
    ASSERT_TRUE(pcm);
    // A quarter second is 12000 frames, each holding two channels of 2 bytes.
    ASSERT_EQ(pcm->size(), 12000 * 4);
    const auto* samples = reinterpret_cast<const int16_t*>(pcm->constData());
    int peak = 0;
    for (int i = 0; i < 12000; ++i) {
        EXPECT_EQ(samples[2 * i], samples[2 * i + 1]); // mono spread to both channels
        peak = std::max(peak, std::abs(int(samples[2 * i])));
    }
    EXPECT_GT(peak, 2000);
    // An empty range is a valid request answered with no bytes; a negative length and a sample
    // rate of 0 are errors.
    EXPECT_TRUE((*reader)->read(MediaTime::zero(), MediaTime::zero())->isEmpty());
    EXPECT_FALSE((*reader)->read(MediaTime::zero(), MediaTime(-1, 1)));
    EXPECT_FALSE(AudioReader::open(path, AudioFormat{0, 2}));
}

TEST(AudioReader, WholeTrackPcmForWaveformsKeepsTheStreamFormat)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tone.m4a");
    ASSERT_TRUE(frambolt::test::generateTone(path, 3.0, 440, 44100, 1));
    AudioTrackSpan span;
    int64_t frames = 0;
    // Below any real start time, so a first chunk at 0 passes the check that times strictly
    // increase.
    double lastTime = -1;
    bool formatSteady = true;
    ASSERT_TRUE(readAudioTrackPcm16(
        path, [&](const AudioTrackSpan& s) { span = s; },
        [&](double time, int rate, int channels, const int16_t*, int64_t count) {
            formatSteady = formatSteady && rate == 44100 && channels == 1;
            EXPECT_GT(time, lastTime);
            lastTime = time;
            frames += count;
        }));
    EXPECT_TRUE(formatSteady);
    EXPECT_NEAR(span.trackStart, 0, 0.001);
    EXPECT_NEAR(span.trackDuration, 3.0, 0.05);
    EXPECT_NEAR(span.fileDuration, 3.0, 0.05);
    // 3 s are 132300 frames; the 0.05 s allowed either way are 2205 of them, room for the padding
    // of whole AAC frames.
    EXPECT_NEAR(double(frames) / 44100, 3.0, 0.05);
}
