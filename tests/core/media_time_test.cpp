/*
 * Pins down times held as a count of ticks over a timescale, so that 1/2 and 300/600 are one
 * instant. Comparison and exact sums come first, then the conversions that must round, and last
 * the frame numbers that have to survive that rounding.
 */
#include "core/media_time.h"

#include <gtest/gtest.h>

#include <cmath>

using frambolt::MediaTime;
using frambolt::MediaTimeRounding;

TEST(MediaTime, ComparesInstantsAcrossTimescales)
{
    EXPECT_EQ(MediaTime(1, 2), MediaTime(300, 600));
    EXPECT_LT(MediaTime(1001, 30000), MediaTime(1, 29));
    EXPECT_GT(MediaTime(1, 30), MediaTime(19, 600));
    // An invalid time sorts before even a negative one and, unlike a NaN, equals itself.
    EXPECT_LT(MediaTime::invalid(), MediaTime(-1000, 600));
    EXPECT_EQ(MediaTime::invalid(), MediaTime::invalid());
}

TEST(MediaTime, ArithmeticIsExactInACommonTimescale)
{
    // 1/30 + 1/25 = 11/150 exactly; in seconds floating point would drift.
    const MediaTime sum = MediaTime(1, 30) + MediaTime(1, 25);
    EXPECT_EQ(sum, MediaTime(11, 150));
    MediaTime t = MediaTime::zero();
    for (int i = 0; i < 30000; ++i)
        t += MediaTime(1001, 30000);
    EXPECT_EQ(t, MediaTime(1001, 1));
    EXPECT_EQ(MediaTime(5, 600) - MediaTime(1, 60), MediaTime(-5, 600));
    EXPECT_FALSE((MediaTime(1, 600) + MediaTime::invalid()).isValid());
}

TEST(MediaTime, ConversionAndRounding)
{
    // Seconds times 600 gives the ticks to round: 0.0025 is 1.5, a tie that goes away from zero to
    // 2, and -0.0019 is -1.14, which down takes to -2 and towardZero to -1.
    struct Case {
        double seconds;
        MediaTimeRounding rounding;
        int64_t value;
    } cases[] = {
        {1.0 / 3, MediaTimeRounding::nearest, 200},   {0.0025, MediaTimeRounding::nearest, 2},
        {-0.0025, MediaTimeRounding::nearest, -2},    {0.0019, MediaTimeRounding::down, 1},
        {-0.0019, MediaTimeRounding::down, -2},       {0.0011, MediaTimeRounding::up, 1},
        {-0.0019, MediaTimeRounding::towardZero, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaTime::fromSeconds(c.seconds, 600, c.rounding).value, c.value) << c.seconds;
    EXPECT_FALSE(MediaTime::fromSeconds(std::nan("")).isValid());
    EXPECT_FALSE(MediaTime::fromSeconds(INFINITY).isValid());
    EXPECT_EQ(MediaTime(7, 30).convertScale(600), MediaTime(140, 600));
    EXPECT_EQ(MediaTime(1, 7).convertScale(600, MediaTimeRounding::down).value, 85);
    EXPECT_EQ(MediaTime(1, 7).convertScale(600, MediaTimeRounding::up).value, 86);
}

TEST(MediaTime, FrameTimesAndIndices)
{
    EXPECT_EQ(MediaTime::ofFrame(3, 30000, 1001), MediaTime(3003, 30000));
    // Frame starts map back to their own index even after rounding to timescale 600.
    for (int64_t frame = 0; frame < 2000; ++frame) {
        EXPECT_EQ(MediaTime::ofFrame(frame, 60).convertScale(600).frameIndex(60), frame);
        // Frame 1 starts at 20.02 ticks; rounded to 20 it lies 0.999 of a frame in, where a plain
        // floor would give 0.
        EXPECT_EQ(MediaTime::ofFrame(frame, 30000, 1001).convertScale(600).frameIndex(30000, 1001),
                  frame)
            << frame;
    }
    EXPECT_EQ(MediaTime(599, 600).frameIndex(30), 29);
    // A time before zero counts as frame 0, where a floor of -0.25 would give -1.
    EXPECT_EQ(MediaTime(-5, 600).frameIndex(30), 0);
}
