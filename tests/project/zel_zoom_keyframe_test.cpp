/*
 * Checks how a zoom keyframe is read from and written to JSON. Reading is lenient about missing
 * keys, which take defaults, and pulls numbers into range, but a value of the wrong type fails the
 * whole keyframe. Writing does not limit anything, so the table of clamp cases can look at the
 * decoded value through the encoded object.
 */
#include "project/zel_zoom_keyframe.h"

#include "zel_json_test_helpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace frambolt;
using namespace frambolt::test;

TEST(ZelZoomKeyframe, EmptyObjectTakesEveryDefaultAndAFreshId)
{
    auto first = decodeText<ZelZoomKeyframe>("{}");
    auto second = decodeText<ZelZoomKeyframe>("{}");
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_FALSE(first->id.isNull());
    // The id is made per decode, so reading the same text twice gives two different keyframes.
    EXPECT_NE(first->id, second->id);

    EXPECT_EQ(first->time, 0);
    EXPECT_EQ(first->zoomPercent, 100);
    EXPECT_EQ(first->anchorX, 0.5);
    EXPECT_EQ(first->anchorY, 0.5);
    EXPECT_EQ(first->animationDuration, 0.8);
    EXPECT_EQ(first->animationTimingRawValue, "easeInOut");
    EXPECT_EQ(first->offsetX, 0);
    EXPECT_EQ(first->offsetY, 0);
    EXPECT_EQ(first->rotationXDegrees, 0);
    EXPECT_EQ(first->rotationYDegrees, 0);
    EXPECT_EQ(first->rotationZDegrees, 0);
    EXPECT_EQ(first->perspectiveAmount, 0.5);

    // Equal in everything but the id: unequal.
    ZelZoomKeyframe sameButId = *second;
    sameButId.id = first->id;
    EXPECT_EQ(sameButId, *first);
    // Equal keyframes must hash alike, or lookups in hashed containers would miss them.
    EXPECT_EQ(qHash(sameButId), qHash(*first));
    EXPECT_NE(*first, *second);

    // A keyframe built in code matches the read defaults.
    ZelZoomKeyframe built;
    // The id takes part in equality, so it is taken over before the other fields can be compared
    // as a whole.
    built.id = first->id;
    EXPECT_EQ(built, *first);
}

// One row of the table: the JSON key, the number stored under it, and the number expected after
// reading.
struct ClampCase {
    const char* key;
    double stored;
    double expected;
};

class ZelZoomKeyframeClamp : public testing::TestWithParam<ClampCase> {};

TEST_P(ZelZoomKeyframeClamp, ReadsInRange)
{
    const ClampCase c = GetParam();
    Json object = Json::object();
    object[c.key] = c.stored;
    auto keyframe = decodeJsonValue<ZelZoomKeyframe>(object);
    ASSERT_TRUE(keyframe);
    // Looking the field up by its key lets one test body serve every row. This proves clamping on
    // reading only because encoding writes values as held; see
    // OutOfRangeValuesAreWrittenAsHeldButNaNFails.
    EXPECT_EQ(encodedObject(*keyframe)[c.key].get<double>(), c.expected);
}

// Rows go past a limit or stay within it: a zoom of 50 rises to 100, 1000 falls to 300 and 150
// stays. Time and animation duration are stopped at 0 below, while 10000 and 12 pass unchanged.
// The rotation limits differ by axis: 60 about Z gives 45, but 71 about Y gives 70.
INSTANTIATE_TEST_SUITE_P(
    Table, ZelZoomKeyframeClamp,
    testing::Values(ClampCase{"zoomPercent", 50, 100}, ClampCase{"zoomPercent", 1000, 300},
                    ClampCase{"zoomPercent", 150, 150}, ClampCase{"time", -3, 0},
                    ClampCase{"time", 10000, 10000}, ClampCase{"anchorX", 1.4, 1},
                    ClampCase{"anchorY", -0.2, 0}, ClampCase{"offsetX", 900, 800},
                    ClampCase{"offsetY", -1200, -800}, ClampCase{"rotationZDegrees", 60, 45},
                    ClampCase{"rotationXDegrees", -90, -70}, ClampCase{"rotationYDegrees", 71, 70},
                    ClampCase{"animationDuration", -1, 0}, ClampCase{"animationDuration", 12, 12},
                    ClampCase{"perspectiveAmount", 2, 1}));

TEST(ZelZoomKeyframe, TimingStringIsKeptAsGivenAndNullReadsAsDefault)
{
    // An empty string is a given value and stays; only null, like a missing key, takes the
    // default. A null id likewise gets a fresh one.
    auto empty = decodeText<ZelZoomKeyframe>(R"({"animationTimingRawValue": ""})");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->animationTimingRawValue, "");
    auto null = decodeText<ZelZoomKeyframe>(R"({"animationTimingRawValue": null, "id": null})");
    ASSERT_TRUE(null);
    EXPECT_EQ(null->animationTimingRawValue, "easeInOut");
    EXPECT_FALSE(null->id.isNull());
}

TEST(ZelZoomKeyframe, WrongTypesAndBadIdFail)
{
    // A bad optional field is not replaced by its default: a numeric string, a boolean as time, a
    // number as timing or a malformed id each fail the decode.
    const char* bad[] = {
        R"({"zoomPercent": "150"})",
        R"({"time": true})",
        R"({"animationTimingRawValue": 3})",
        R"({"id": "not-a-uuid"})",
    };
    for (const char* text : bad)
        EXPECT_FALSE(decodeText<ZelZoomKeyframe>(text)) << text;
}

TEST(ZelZoomKeyframe, WritesAllThirteenKeysAndRoundTrips)
{
    auto keyframe = decodeText<ZelZoomKeyframe>(
        R"({"id": "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", "zoomPercent": 220, "unknown": 1})");
    ASSERT_TRUE(keyframe);
    const Json written = encodedObject(*keyframe);
    EXPECT_EQ(keysOf(written),
              (std::set<std::string>{"id", "time", "zoomPercent", "anchorX", "anchorY",
                                     "animationDuration", "animationTimingRawValue", "offsetX",
                                     "offsetY", "rotationXDegrees", "rotationYDegrees",
                                     "rotationZDegrees", "perspectiveAmount"}));
    // The id was read in lower case and is written in upper case; the round trip below still
    // compares equal because QUuid compares the value, not the text.
    EXPECT_EQ(written["id"], "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    EXPECT_EQ(decodeJsonValue<ZelZoomKeyframe>(written), keyframe);
}

TEST(ZelZoomKeyframe, OutOfRangeValuesAreWrittenAsHeldButNaNFails)
{
    ZelZoomKeyframe keyframe;
    // A value set in code is not limited on writing. 900 goes out as 900, and would come down to
    // 300 when read again.
    keyframe.zoomPercent = 900;
    EXPECT_EQ(encodedObject(keyframe)["zoomPercent"], 900.0);
    keyframe.anchorY = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(encodeJsonRecord(keyframe));
}
