#include "app/app_model_utilities.h"

#include <gtest/gtest.h>

#include <limits>

namespace frambolt {
namespace {

using namespace app_model_utilities;

TEST(AppModelUtilitiesTest, RecordingDurationSettles)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double latest, measured, expected;
    } cases[] = {{10, 10.2, 10.2}, {10, 10.3, 10}, {10, 9, 10}, {0, 4, 4},
                 {0, 0, 0.1},      {0.05, 0, 0.1}, {nan, 3, 3}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(resolvedScreenRecordingDuration(c.latest, c.measured), c.expected)
            << c.latest << " / " << c.measured;
}

TEST(AppModelUtilitiesTest, TraceIsExtendedOnceToTheEnd)
{
    MouseTraceSample last;
    last.timeOffsetSeconds = 4.99995;
    last.screenX = 12;
    last.cursorKindRawValue = QStringLiteral("arrow");
    EXPECT_EQ(extendedMouseTraceSamples({last}, 5.0).size(), 1u);
    const auto extended = extendedMouseTraceSamples({last}, 6.0);
    ASSERT_EQ(extended.size(), 2u);
    EXPECT_DOUBLE_EQ(extended.back().timeOffsetSeconds, 6.0);
    EXPECT_EQ(extended.back().screenX, 12);
    EXPECT_EQ(extended.back().cursorKindRawValue, "arrow");
    EXPECT_TRUE(extendedMouseTraceSamples({}, 6.0).empty());
    EXPECT_EQ(extendedMouseTraceSamples({last}, 0).size(), 1u);
}

TEST(AppModelUtilitiesTest, ProjectStems)
{
    EXPECT_EQ(sanitizeProjectStem(" a/b:c "), "a_b_c");
    EXPECT_EQ(sanitizeProjectStem("x\\?%*|\"<>y"), "x________y");
    EXPECT_EQ(projectFileStem("Edit-Demo"), "Edit-Demo");
    EXPECT_EQ(projectFileStem("demo"), "edit-demo");
    EXPECT_EQ(projectFileStem("   "), "edit-Untitled");
}

} // namespace
} // namespace frambolt
