// The level meters' scale and smoothing on buffers built here.
#include "capture/audio/audio_level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace frambolt {
namespace {

std::vector<float> sine(int samples, double amplitude)
{
    std::vector<float> out(samples);
    for (int i = 0; i < samples; ++i)
        out[i] = float(amplitude * std::sin(2 * std::numbers::pi * 440 * i / 48000.0));
    return out;
}

TEST(AudioLevelTest, MapsDecibelsOfTheRootMeanSquareOntoTheMeter)
{
    const std::vector<float> silence(960, 0.0f);
    std::vector<float> square(960);
    for (std::size_t i = 0; i < square.size(); ++i)
        square[i] = i % 2 ? 1.0f : -1.0f;
    // −30 dB and −60 dB root mean square as constant signals.
    const std::vector<float> minus30(960, float(std::pow(10.0, -30.0 / 20.0)));
    const std::vector<float> minus72(960, float(std::pow(10.0, -72.0 / 20.0)));
    EXPECT_EQ(normalizedAudioLevel(silence, 1), 0.0);
    EXPECT_DOUBLE_EQ(normalizedAudioLevel(square, 1), 1.0);
    EXPECT_NEAR(normalizedAudioLevel(sine(4800, 1.0), 1), 0.9498, 0.002);
    EXPECT_NEAR(normalizedAudioLevel(minus30, 2), 0.5, 1e-6);
    EXPECT_EQ(normalizedAudioLevel(minus72, 1), 0.0);
    EXPECT_EQ(normalizedAudioLevel(std::span<const float>(), 1), 0.0);
}

TEST(AudioLevelTest, ReadsIntegerSamplesAndRefusesOtherLayouts)
{
    const std::vector<std::int16_t> loud16(480, std::int16_t(-32768));
    const std::vector<std::int32_t> half32(480, 2147483647 / 2);
    const auto bytes16 = std::as_bytes(std::span(loud16));
    const auto bytes32 = std::as_bytes(std::span(half32));
    EXPECT_DOUBLE_EQ(normalizedAudioLevel(bytes16, {16, false, 2, 1}), 1.0);
    // Half of full scale is −6.02 dB.
    EXPECT_NEAR(normalizedAudioLevel(bytes32, {32, false, 4, 1}), 1 - 6.0206 / 60, 1e-4);
    EXPECT_EQ(normalizedAudioLevel(bytes16, {24, false, 3, 1}), 0.0);
    // A description claiming wider frames than the data holds reads nothing past the end.
    EXPECT_DOUBLE_EQ(normalizedAudioLevel(bytes16.first(2), {16, false, 2, 8}), 1.0);
    EXPECT_EQ(normalizedAudioLevel(bytes16.first(1), {16, false, 2, 1}), 0.0);
}

TEST(AudioLevelTest, LongBuffersAreSampledWithAStrideAcrossTheWholeBuffer)
{
    struct Case {
        std::size_t samples;
        int stride;
    };
    for (const Case c : {Case{2048, 1}, Case{4095, 1}, Case{4096, 2}, Case{10000, 4}})
        EXPECT_EQ(levelSampleStride(c.samples), c.stride) << c.samples;

    // Loud samples only where the stride skips them: a 4096-sample buffer reads every second
    // sample, so it shows silence; at 4095 every sample counts.
    std::vector<float> oddLoud(4096, 0.0f);
    for (std::size_t i = 1; i < oddLoud.size(); i += 2)
        oddLoud[i] = 1.0f;
    EXPECT_EQ(normalizedAudioLevel(oddLoud, 1), 0.0);
    EXPECT_GT(normalizedAudioLevel(std::span<const float>(oddLoud).first(4095), 1), 0.9);
    // The strided samples reach the end of the buffer, not only its beginning.
    std::vector<float> loudTail(10000, 0.0f);
    for (std::size_t i = 5000; i < loudTail.size(); ++i)
        loudTail[i] = 1.0f;
    EXPECT_NEAR(normalizedAudioLevel(loudTail, 1), 1 - 3.0103 / 60, 1e-3);
}

TEST(AudioLevelTest, BlocksGiveOneLevelPerBlockHoweverTheSoundWasCut)
{
    // Two seconds of stereo sound whose loudness changes every 700 frames, so each block's
    // level depends on exactly which frames it holds.
    constexpr int kBlock = 1920;
    std::vector<float> sound(2 * 96000);
    for (std::size_t frame = 0; frame < sound.size() / 2; ++frame) {
        const double amplitude = 0.01 + 0.9 * double((frame / 700) % 7) / 6;
        sound[2 * frame] = float(amplitude * ((frame % 2) ? 1 : -1));
        sound[2 * frame + 1] = float(-amplitude * ((frame % 2) ? 1 : -1));
    }
    std::vector<double> expected;
    for (std::size_t start = 0; start + 2 * kBlock <= sound.size(); start += 2 * kBlock)
        expected.push_back(
            normalizedAudioLevel(std::span<const float>(sound).subspan(start, 2 * kBlock), 2));
    ASSERT_EQ(expected.size(), 50u);

    // Chunks of one frame, of a server's 5 ms, just short of a block, a block, and longer.
    for (const std::size_t chunkFrames : {1u, 240u, 1919u, 1920u, 4999u}) {
        AudioLevelBlocks blocks(kBlock, 2);
        std::vector<double> levels;
        for (std::size_t start = 0; start < sound.size(); start += 2 * chunkFrames) {
            const std::size_t length = std::min(2 * chunkFrames, sound.size() - start);
            blocks.append(std::span<const float>(sound).subspan(start, length),
                          [&](double level) { levels.push_back(level); });
        }
        EXPECT_EQ(levels, expected) << chunkFrames << "-frame chunks";
    }

    // A part frame at a chunk's end is dropped, not carried into the next frame's channels;
    // a block still short of its frames gives nothing yet.
    AudioLevelBlocks blocks(4, 2);
    std::vector<double> levels;
    const auto keep = [&](double level) { levels.push_back(level); };
    const std::vector<float> loud(7, 1.0f);
    const std::vector<float> quiet(2, 0.001f);
    blocks.append(loud, keep); // three frames, the seventh sample dropped
    EXPECT_TRUE(levels.empty());
    blocks.append(quiet, keep);
    ASSERT_EQ(levels.size(), 1u);
    const std::vector<float> block{1, 1, 1, 1, 1, 1, 0.001f, 0.001f};
    EXPECT_EQ(levels.front(), normalizedAudioLevel(block, 2));
}

TEST(AudioLevelTest, SmoothingMovesAFifthOfTheWay)
{
    const double first = smoothedAudioLevel(0, 1.0);
    EXPECT_DOUBLE_EQ(first, 0.22);
    EXPECT_NEAR(smoothedAudioLevel(first, 1.0), 0.3916, 1e-12);
    EXPECT_NEAR(smoothedAudioLevel(0.5, 0), 0.39, 1e-12);
}

} // namespace
} // namespace frambolt
