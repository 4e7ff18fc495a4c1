/*
 * Checks the JSON form of annotations: which members are required, which values are refused, what
 * is written back and what counts as equal. Many of the tests start from one small valid record
 * and change a copy of it, so a failure can be traced to that change. Decoding is strict about
 * types and ids but lets unusual numbers through, and it drops members it does not know. Encoding
 * leaves out unset optionals and writes ids in upper case.
 */
#include "project/zel_annotation.h"

#include "zel_json_test_helpers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace frambolt;
using namespace frambolt::test;

namespace {

// The lower-case id makes the change to upper case on writing visible.
const char* kMinimal = R"({
    "id": "6f1c9a52-2b7e-4d0a-9c35-8e1f0b7a4d21",
    "toolRawValue": "rectangle",
    "geometry": {"kind": "rect", "rect": {"x": 0.1, "y": 0.2, "width": 0.3, "height": 0.4}},
    "color": {"red": 1, "green": 0, "blue": 0, "alpha": 1},
    "lineWidth": 4
})";

// Parses anew on each call, so a caller can erase or replace members without affecting another's
// copy.
Json minimalJson()
{
    return Json::parse(kMinimal);
}

} // namespace

TEST(ZelAnnotation, FiveRequiredKeysRoundTripToFiveKeys)
{
    auto annotation = decodeText<ZelAnnotation>(kMinimal);
    ASSERT_TRUE(annotation);
    EXPECT_FALSE(annotation->roleRawValue);
    EXPECT_FALSE(annotation->startTime);
    EXPECT_FALSE(annotation->wordAnimationTimings);
    EXPECT_FALSE(annotation->isHidden);

    const Json written = encodedObject(*annotation);
    EXPECT_EQ(keysOf(written),
              (std::set<std::string>{"color", "geometry", "id", "lineWidth", "toolRawValue"}));
    EXPECT_EQ(written["id"], "6F1C9A52-2B7E-4D0A-9C35-8E1F0B7A4D21");
    // The written id differs in case from the source text, yet it decodes to the same value.
    EXPECT_EQ(decodeJsonValue<ZelAnnotation>(written), annotation);
}

TEST(ZelAnnotation, EveryRequiredKeyIsNeeded)
{
    for (const char* key : {"id", "toolRawValue", "geometry", "color", "lineWidth"}) {
        Json missing = minimalJson();
        missing.erase(key);
        EXPECT_FALSE(decodeJsonValue<ZelAnnotation>(missing)) << key;
        Json null = minimalJson();
        // Null does not satisfy a required member, so it fails in the same way as the erased key.
        null[key] = nullptr;
        EXPECT_FALSE(decodeJsonValue<ZelAnnotation>(null)) << key;
    }
}

TEST(ZelAnnotation, BadValuesFailTheAnnotation)
{
    // Each entry adds or replaces one member of the valid record. Optional members are as strict
    // as required ones: a bad value fails the whole annotation instead of reading as unset. The
    // word timing lacks its start, and the three geometries have an unknown kind, a text without a
    // value and a path without points.
    const std::vector<std::pair<std::string, Json>> cases = {
        {"id", "not-a-uuid"},
        {"sourceClipID", "123"},
        {"fontSize", "12"},
        {"isHidden", 1},
        {"rectFillMediaURL", ""},
        {"wordAnimationTimings", Json::array({{{"word", "a"}}})},
        {"geometry",
         {{"kind", "circle"}, {"rect", {{"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}}}}},
        {"geometry", {{"kind", "text"}, {"point", {{"x", 0.5}, {"y", 0.5}}}}},
        {"geometry", {{"kind", "path"}}},
    };
    for (const auto& [key, value] : cases) {
        Json object = minimalJson();
        object[key] = value;
        EXPECT_FALSE(decodeJsonValue<ZelAnnotation>(object)) << key << " = " << value.dump();
    }
}

TEST(ZelAnnotation, GeometryReadsOnlyThePayloadOfItsKind)
{
    // Payloads of other kinds are not even type checked: the points array is ignored here, and the
    // text further down decodes despite a rect of 3. Writing then drops them.
    auto rect = decodeText<ZelAnnotationGeometry>(
        R"({"kind": "rect", "rect": {"x": 0, "y": 0, "width": 1, "height": 1}, "points": []})");
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->kind(), ZelAnnotationGeometry::Kind::rect);
    EXPECT_EQ(keysOf(encodedObject(*rect)), (std::set<std::string>{"kind", "rect"}));

    // An empty list is a valid path, unlike a missing one, so it must be written as [] to stay
    // readable.
    auto emptyPath = decodeText<ZelAnnotationGeometry>(R"({"kind": "path", "points": []})");
    ASSERT_TRUE(emptyPath);
    EXPECT_TRUE(emptyPath->asPath()->points.empty());
    EXPECT_EQ(encodedObject(*emptyPath)["points"], Json::array());

    auto text = decodeText<ZelAnnotationGeometry>(
        R"({"kind": "text", "point": {"x": 0.5, "y": 0.9}, "value": "Hello", "rect": 3})");
    ASSERT_TRUE(text);
    ASSERT_TRUE(text->asText());
    EXPECT_EQ(text->asText()->value, "Hello");
    EXPECT_EQ(keysOf(encodedObject(*text)), (std::set<std::string>{"kind", "point", "value"}));

    // A path is a sequence, so the same points in reverse order make a different one.
    const auto pathA = ZelAnnotationGeometry::path({{0, 0}, {1, 1}});
    const auto pathB = ZelAnnotationGeometry::path({{1, 1}, {0, 0}});
    EXPECT_NE(pathA, pathB);
    // The kind takes part in equality, so a rect of zeros is not the same as an empty path.
    EXPECT_NE(ZelAnnotationGeometry::rect({0, 0, 0, 0}), ZelAnnotationGeometry::path({}));
}

TEST(ZelAnnotation, FullRecordRoundTripsWithValuesOutsideUsualRanges)
{
    Json object = minimalJson();
    object["roleRawValue"] = "caption";
    object["sourceClipID"] = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
    object["geometry"] = {
        {"kind", "text"}, {"point", {{"x", 0.5}, {"y", 0.97}}}, {"value", "Hi there"}};
    // Alpha 3, a start time of -2 and an unrecognised timing name pass through unchanged, neither
    // clamped nor refused.
    object["color"]["alpha"] = 3;
    object["startTime"] = -2;
    object["rectFillMediaURL"] = "file:///tmp/my%20clip.mov";
    object["animationTimingRawValue"] = "notACurve";
    // The first word has no end, which is allowed, whereas a missing start fails the annotation.
    object["wordAnimationTimings"] =
        Json::array({{{"word", "Hi"}, {"startSeconds", 0}},
                     {{"word", "there"}, {"startSeconds", 0.4}, {"endSeconds", 0.9}}});
    object["isHidden"] = false;
    object["futureKey"] = "dropped";

    auto annotation = decodeJsonValue<ZelAnnotation>(object);
    ASSERT_TRUE(annotation);
    EXPECT_EQ(annotation->color.alpha, 3);
    EXPECT_EQ(annotation->startTime, -2);
    EXPECT_EQ(annotation->isHidden, false);
    EXPECT_EQ(annotation->rectFillMediaURL->toLocalFile(), "/tmp/my clip.mov");

    Json written = encodedObject(*annotation);
    EXPECT_FALSE(written.contains("futureKey"));
    EXPECT_EQ(written["rectFillMediaURL"], "file:///tmp/my%20clip.mov");
    EXPECT_EQ(written["sourceClipID"], "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    // Brings the input in line with the changes expected of a round trip, the dropped member and
    // the upper-case ids. The comparison then covers the rest, including the escaped URL and the
    // explicit false.
    object.erase("futureKey");
    object["sourceClipID"] = written["sourceClipID"];
    object["id"] = written["id"];
    EXPECT_EQ(written, object);
}

TEST(ZelAnnotation, EqualityFollowsFieldsNotKeyOrder)
{
    auto a = decodeText<ZelAnnotation>(kMinimal);
    auto b = decodeText<ZelAnnotation>(R"({"lineWidth": 4,
        "color": {"alpha": 1, "blue": 0, "green": 0, "red": 1},
        "geometry": {"rect": {"height": 0.4, "width": 0.3, "y": 0.2, "x": 0.1}, "kind": "rect"},
        "toolRawValue": "rectangle", "id": "6F1C9A52-2B7E-4D0A-9C35-8E1F0B7A4D21"})");
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(*a, *b);

    b->color.blue = 0.001;
    EXPECT_NE(*a, *b);
    // Restores the colour first, so the next difference comes from isHidden alone: false and unset
    // are distinct values.
    b->color = a->color;
    b->isHidden = false;
    EXPECT_NE(*a, *b);
}

TEST(ZelAnnotation, NaNFailsEncodingWithNoBytes)
{
    auto annotation = decodeText<ZelAnnotation>(kMinimal);
    ASSERT_TRUE(annotation);
    // The NaN sits inside a nested list, so the check has to reach below the top-level numbers.
    // JSON has no number form for NaN, and the encoder must report that instead of writing a
    // substitute.
    annotation->wordAnimationTimings =
        std::vector<CaptionWordTiming>{{"a", 0, std::numeric_limits<double>::quiet_NaN()}};
    auto bytes = encodeJsonRecord(*annotation);
    // Ends the test here if encoding succeeds, because a result that holds a value has no error to
    // read.
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error(), JsonCodecError::failedToEncode);
}
