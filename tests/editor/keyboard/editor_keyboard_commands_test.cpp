/*
 * Compares timelineZoomStepPercent exactly with a table of zoom percents, steps and durations.
 */
#include "editor/model/keyboard/editor_keyboard_commands.h"

#include <gtest/gtest.h>

#include <limits>

namespace frambolt {
namespace {

TEST(TimelineZoomStep, MovesInStepsOf25WithinTheTimelinesRange)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double zoom, step, duration, expected;
    };
    // 137 + 50 is 187, which lands on the multiple 175; 5000 on 120 s is first brought down to
    // 3200, then steps to 3150. A NaN zoom counts as 100.
    const Case cases[] = {
        {137, 50, 10, 175},       {137, -50, 10, 100},      {100, -50, 10, 100},
        {3150, 50, 120, 3200},    {3200, 50, 120, 3200},    {5000, -50, 120, 3150},
        {19990, 50, 3600, 20000}, {20000, 50, 3600, 20000}, {nan, 50, 10, 150},
        {150, 50, nan, 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timelineZoomStepPercent(c.zoom, c.step, c.duration), c.expected)
            << c.zoom << " " << c.step << " on " << c.duration << " s";
}

} // namespace
} // namespace frambolt
