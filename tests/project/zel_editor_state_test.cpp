/*
 * Checks how the editor state record is read from JSON, written back and compared. The tests start
 * from one of two objects: a complete fixture read from disk, or a reduced one that holds just the
 * required keys. They alter that object or the decoded state, then look at the decode result, the
 * written JSON or equality. Keys fall into three groups: 15 required, 30 that take a default when
 * missing, and the remaining 65 of 110, which stay absent. The key tables below feed several
 * tests, so moving a key between groups changes expectations in more than one place.
 */
#include "project/zel_editor_state.h"

#include "zel_json_test_helpers.h"

#include "core/atomic_file.h"

#include <QDir>

#include <gtest/gtest.h>

#include <limits>

using namespace frambolt;
using namespace frambolt::test;

namespace {

// Every one of the 110 keys set to an in-range value.
Json fullStateJson()
{
    // With FRAMBOLT_FIXTURES unset the directory is empty and QDir falls back to the working
    // directory, so the fixture is then looked up relative to where the test runs.
    const QString path = QDir(qEnvironmentVariable("FRAMBOLT_FIXTURES"))
                             .filePath(QStringLiteral("zel/editor_state_full.json"));
    auto bytes = readWholeFile(path);
    // A helper that returns a value cannot use the ASSERT macros, so a missing file records a
    // failure and execution goes on with an empty object. The calling test then fails on its own
    // checks as well.
    if (!bytes)
        ADD_FAILURE() << "missing fixture " << path.toStdString();
    return bytes ? Json::parse(bytes->toStdString()) : Json::object();
}

// Decoding fails when one of these 15 keys is missing or null. The set drives both the reduced
// object and the test that removes the keys one at a time.
const std::set<std::string> kRequiredKeys = {"canvasRatioRawValue",
                                             "backgroundModeRawValue",
                                             "backgroundColor",
                                             "backgroundBlur",
                                             "paddingAmount",
                                             "cornerRadius",
                                             "insetAmount",
                                             "shadowStrength",
                                             "selectedWallpaperPresetID",
                                             "selectedGradientPresetID",
                                             "activeToolRawValue",
                                             "annotationColor",
                                             "annotationLineWidth",
                                             "textAnnotationContent",
                                             "annotations"};

// Builds the smallest object that decodes, taking its values from the full fixture so that the two
// starting points agree.
Json requiredOnly()
{
    const Json full = fullStateJson();
    Json object = Json::object();
    for (const auto& key : kRequiredKeys)
        object[key] = full[key];
    // Emptying the list keeps nested annotation records out of the tests that use this object. The
    // comparison with a state built in code relies on it, because that test copies the other 14
    // required fields and leaves annotations at its initial empty value.
    object["annotations"] = Json::array();
    return object;
}

// The 30 defaulted keys with the values they take when missing.
const std::map<std::string, Json> kDefaults = {{"layerBlur", 0.0},
                                               {"layerMotionBlurEnabled", false},
                                               {"mediaZoomPercent", 100.0},
                                               {"mediaZoomAnchorX", 0.5},
                                               {"mediaZoomAnchorY", 0.5},
                                               {"mediaZoomTransitionInEndNormalized", 0.0},
                                               {"mediaZoomTransitionOutStartNormalized", 1.0},
                                               {"mediaZoomAnimationDuration", 0.8},
                                               {"mediaZoomAnimationTimingRawValue", "easeInOut"},
                                               {"mediaZoomOffsetX", 0.0},
                                               {"mediaZoomOffsetY", 0.0},
                                               {"mediaZoomRotationXDegrees", 0.0},
                                               {"mediaZoomRotationYDegrees", 0.0},
                                               {"mediaZoomRotationZDegrees", 0.0},
                                               {"mediaZoomPerspectiveAmount", 0.5},
                                               {"cameraAutoScalesDuringZoom", true},
                                               {"mediaZoomDefaultPercent", 150.0},
                                               {"mediaZoomKeyframes", Json::array()},
                                               {"selectedGradientStyleRawValue", "linear"},
                                               {"gradientLinearStartX", 0.0},
                                               {"gradientLinearStartY", 0.0},
                                               {"gradientLinearEndX", 1.0},
                                               {"gradientLinearEndY", 1.0},
                                               {"gradientRadialCenterX", 0.5},
                                               {"gradientRadialCenterY", 0.5},
                                               {"gradientRadialRadiusX", 1.0},
                                               {"gradientRadialRadiusY", 0.5},
                                               {"gradientAngularCenterX", 0.5},
                                               {"gradientAngularCenterY", 0.5},
                                               {"gradientAngularRotationDegrees", 0.0}};

} // namespace

TEST(ZelEditorState, TableHoldsTheHundredAndTenKeysOnce)
{
    // The size alone would still be 110 if one key were listed twice and another forgotten.
    // Putting the keys in a set removes repeats, so both counts being 110 proves that they are
    // distinct.
    const auto keys = zelEditorStateKeys();
    EXPECT_EQ(keys.size(), 110u);
    EXPECT_EQ(std::set<std::string_view>(keys.begin(), keys.end()).size(), 110u);
    // This compares the count, not the names. The round trip test further down ties the names in
    // the fixture to what the record writes.
    EXPECT_EQ(fullStateJson().size(), 110u);
}

TEST(ZelEditorState, RequiredKeysAloneDecodeAndWriteBackWithTheDefaults)
{
    const Json input = requiredOnly();
    auto state = decodeJsonValue<ZelEditorState>(input);
    ASSERT_TRUE(state);
    // These three stand for the keys that have no default: absent in the input means an empty
    // optional in the state, not zero, false or an empty map.
    EXPECT_FALSE(state->mediaStrokeWidth);
    EXPECT_FALSE(state->cursorCustomImageURLsByKind);
    EXPECT_FALSE(state->captionFitsText);

    // encodedObject returns a null value when encoding fails, so a failed encode shows up as a
    // mismatch in the two checks below.
    const Json written = encodedObject(*state);
    Json expected = input;
    for (const auto& [key, value] : kDefaults)
        expected[key] = value;
    // 15 required keys plus 30 defaulted ones make 45. A larger number would mean that an absent
    // optional key was written, for example as null.
    EXPECT_EQ(written.size(), 45u);
    EXPECT_EQ(written, expected);

    // A state built in code holds the same defaults.
    ZelEditorState built = *state;
    // Default construction has to agree with decoding, or a state made in code would differ from
    // the same state after saving and loading. Only required fields are copied here, so the final
    // comparison rests on the member initialisers for the 30 defaults and on the optional fields
    // being empty. A new required field must be added to this list unless its initial value
    // already matches.
    ZelEditorState fresh;
    fresh.canvasRatioRawValue = built.canvasRatioRawValue;
    fresh.backgroundModeRawValue = built.backgroundModeRawValue;
    fresh.backgroundColor = built.backgroundColor;
    fresh.backgroundBlur = built.backgroundBlur;
    fresh.paddingAmount = built.paddingAmount;
    fresh.cornerRadius = built.cornerRadius;
    fresh.insetAmount = built.insetAmount;
    fresh.shadowStrength = built.shadowStrength;
    fresh.selectedWallpaperPresetID = built.selectedWallpaperPresetID;
    fresh.selectedGradientPresetID = built.selectedGradientPresetID;
    fresh.activeToolRawValue = built.activeToolRawValue;
    fresh.annotationColor = built.annotationColor;
    fresh.annotationLineWidth = built.annotationLineWidth;
    fresh.textAnnotationContent = built.textAnnotationContent;
    EXPECT_EQ(fresh, built);
}

TEST(ZelEditorState, MissingOrNullRequiredKeyFails)
{
    // Each pass starts again from a complete object, so exactly one key is wrong and it alone
    // explains the failure.
    for (const auto& key : kRequiredKeys) {
        Json missing = requiredOnly();
        missing.erase(key);
        EXPECT_FALSE(decodeJsonValue<ZelEditorState>(missing)) << key;
        Json null = requiredOnly();
        // Null counts as missing here. For a key with a default the same null is accepted and
        // gives the default, as the null rows of the read table show.
        null[key] = nullptr;
        EXPECT_FALSE(decodeJsonValue<ZelEditorState>(null)) << key;
    }
}

TEST(ZelEditorState, FullStateRoundTripsEveryKeyAndUnknownKeysAreDropped)
{
    Json input = fullStateJson();
    // A document with a key this record does not know must still load. The key is taken out of the
    // input again before comparing because the record has no place to keep it.
    input["keyFromANewerVersion"] = 1;
    auto state = decodeJsonValue<ZelEditorState>(input);
    ASSERT_TRUE(state);
    input.erase("keyFromANewerVersion");
    EXPECT_EQ(encodedObject(*state), input);

    auto bytes = encodeJsonRecord(*state);
    ASSERT_TRUE(bytes);
    // Compares whole results rather than their contents. Since state is known to hold a value, a
    // failed decode cannot pass as equal.
    EXPECT_EQ(decodeJsonRecord<ZelEditorState>(*bytes), state);
    // Encoding the decoded record again must give the same bytes, so loading and saving an
    // unchanged state does not alter the stored text.
    EXPECT_EQ(encodeJsonRecord(*decodeJsonRecord<ZelEditorState>(*bytes)), bytes);
}

// One row of the read table: a single key is put into the reduced object, and the row says what is
// written for it after decoding.
struct ReadCase {
    const char* key;
    // Null here is an explicit null in the input, which is a different case from leaving the key
    // out.
    Json stored;
    Json expected; // null: the key is absent after reading
};

class ZelEditorStateRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ZelEditorStateRead, DefaultsAndClamps)
{
    const ReadCase c = GetParam();
    Json input = requiredOnly();
    // Adds the key, or replaces its value when it is a required one, as in the canvasRatioRawValue
    // row.
    input[c.key] = c.stored;
    auto state = decodeJsonValue<ZelEditorState>(input);
    ASSERT_TRUE(state);
    // Clamping is observed through the written JSON, so a row checks both that the value was
    // corrected while reading and that the corrected value is what gets saved.
    const Json written = encodedObject(*state);
    if (c.expected.is_null())
        EXPECT_FALSE(written.contains(c.key));
    else
        EXPECT_EQ(written[c.key], c.expected);
}

// Out-of-range numbers are pulled to the nearest limit instead of failing the decode: for
// mediaZoomDefaultPercent 50 becomes 100, 120 stays, and 1000 becomes 300. Not every number has a
// limit: captionStrokeWidth keeps 30 although mediaStrokeWidth stops at 24, and mediaZoomPercent
// keeps 1000. Raw strings such as "Plasma" pass through unchanged, so a value unknown to this
// program survives a load and save. Whole and fractional JSON numbers compare by value, so 100
// equals 100.0.
INSTANTIATE_TEST_SUITE_P(
    Table, ZelEditorStateRead,
    testing::Values(
        ReadCase{"mediaZoomDefaultPercent", 50, 100.0},
        ReadCase{"mediaZoomDefaultPercent", 120, 120.0},
        ReadCase{"mediaZoomDefaultPercent", 1000, 300.0},
        ReadCase{"mediaZoomDefaultPercent", nullptr, 150.0},
        ReadCase{"mediaZoomRotationZDegrees", -60, -45.0},
        ReadCase{"mediaZoomRotationXDegrees", 80, 70.0},
        ReadCase{"mediaZoomRotationYDegrees", -75, -70.0}, ReadCase{"mediaZoomOffsetX", 900, 800.0},
        ReadCase{"mediaZoomOffsetY", -1000, -800.0},
        ReadCase{"mediaZoomPerspectiveAmount", 1.5, 1.0},
        ReadCase{"mediaZoomPerspectiveAmount", -1, 0.0}, ReadCase{"layerBlur", -3, 0.0},
        ReadCase{"layerBlur", 250, 100.0}, ReadCase{"mediaStrokeWidth", 30, 24.0},
        ReadCase{"mediaStrokeWidth", -1, 0.0}, ReadCase{"mediaStrokeWidth", nullptr, nullptr},
        ReadCase{"mediaStrokeOpacity", 1.5, 1.0}, ReadCase{"cameraPiPStrokeWidth", 25, 24.0},
        ReadCase{"cameraPiPStrokeOpacity", -0.5, 0.0}, ReadCase{"captionStrokeWidth", 30, 30.0},
        ReadCase{"mediaZoomPercent", 1000, 1000.0},
        ReadCase{"mediaZoomKeyframes", nullptr, Json::array()},
        ReadCase{"layerMotionBlurEnabled", nullptr, false},
        ReadCase{"cameraAutoScalesDuringZoom", nullptr, true},
        ReadCase{"canvasRatioRawValue", "7:5", "7:5"},
        ReadCase{"backgroundModeRawValue", "Plasma", "Plasma"}));

TEST(ZelEditorState, WrongTypesAndBadNestedRecordsFail)
{
    // Clamping and defaults do not extend to values of the wrong type: a quoted number is not
    // converted and 0 is not taken as false. One bad entry in a nested map, colour or list fails
    // the whole state. In these initialisers a brace list of pairs that start with a string
    // becomes a JSON object, which is why real lists are spelled Json::array.
    const std::vector<std::pair<std::string, Json>> cases = {
        {"mediaZoomPercent", "150"},
        {"mediaZoomDefaultPercent", "150"},
        {"layerMotionBlurEnabled", 0},
        {"uploadedBackgroundURL", ""},
        {"cursorCustomImageURLsByKind", Json::array()},
        {"cursorCustomImageURLsByKind", {{"arrow", 3}}},
        {"backgroundColor", {{"red", 1}, {"green", 1}, {"blue", 1}}},
        {"mediaZoomKeyframes", Json::array({{{"zoomPercent", "150"}}})},
        {"annotations", Json::array({{{"id", "x"}}})},
        {"annotations", Json::object()},
    };
    for (const auto& [key, value] : cases) {
        Json input = requiredOnly();
        input[key] = value;
        EXPECT_FALSE(decodeJsonValue<ZelEditorState>(input)) << key << " = " << value.dump();
    }
}

// Guards the equality operator against a forgotten field by changing one key of the full fixture
// at a time and expecting the decoded state to differ.
TEST(ZelEditorState, ChangingAnySingleFieldMakesStatesUnequal)
{
    const Json full = fullStateJson();
    auto base = decodeJsonValue<ZelEditorState>(full);
    ASSERT_TRUE(base);
    EXPECT_EQ(*base, ZelEditorState(*base));

    for (auto it = full.begin(); it != full.end(); ++it) {
        // Starting from a fresh copy keeps the change to a single key. With changes piling up, a
        // field left out of the comparison would be hidden by earlier ones.
        Json changed = full;
        // The kind of change depends on the JSON type, since the result must still decode. Adding
        // 0.125 works only if the fixture value is not at an upper limit: a
        // mediaZoomDefaultPercent of 300 would become 300.125, be clamped back to 300 and compare
        // equal. Lists lose their last entry, so they must not be empty in the fixture. Colours
        // are told apart from other objects by their "red" member, and the remaining case gains a
        // new entry.
        Json& v = changed[it.key()];
        if (v.is_boolean())
            v = !v.get<bool>();
        else if (v.is_number())
            v = v.get<double>() + 0.125;
        else if (v.is_string())
            v = v.get<std::string>() + "x";
        else if (v.is_array())
            v.erase(v.size() - 1);
        else if (v.contains("red"))
            v["red"] = v["red"].get<double>() + 0.125;
        else
            v["other"] = "file:///other.png";
        auto other = decodeJsonValue<ZelEditorState>(changed);
        // Stops here if the altered object no longer decodes, because the next line reads the
        // value.
        ASSERT_TRUE(other) << it.key();
        EXPECT_NE(*other, *base) << it.key();
    }

    // From absent to present is a change too.
    auto sparse = decodeJsonValue<ZelEditorState>(requiredOnly());
    ASSERT_TRUE(sparse);
    ZelEditorState withCaption = *sparse;
    // False is stored deliberately: an optional that holds false must not equal an empty one.
    withCaption.captionFitsText = false;
    EXPECT_NE(withCaption, *sparse);
}

TEST(ZelEditorState, MapsCompareByContentAndListsByOrder)
{
    Json a = fullStateJson();
    Json b = a;
    // The same two entries as in the fixture, written with pointer before arrow. If the cursor
    // entries in the fixture change, this text must change with them.
    b["cursorCustomImageURLsByKind"] = Json::parse(
        R"({"pointer": "file:///home/user/cursors/hand%20point.png", "arrow": "file:///home/user/cursors/arrow.png"})");
    EXPECT_EQ(decodeJsonValue<ZelEditorState>(a), decodeJsonValue<ZelEditorState>(b));

    Json reordered = a;
    // Needs at least two annotations in the fixture, and they must differ, otherwise swapping them
    // would change nothing.
    std::swap(reordered["annotations"][0], reordered["annotations"][1]);
    EXPECT_NE(decodeJsonValue<ZelEditorState>(a), decodeJsonValue<ZelEditorState>(reordered));
}

TEST(ZelEditorState, NonFiniteNumberAnywhereFailsEncoding)
{
    auto state = decodeJsonValue<ZelEditorState>(fullStateJson());
    ASSERT_TRUE(state);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    // Each entry puts one bad number at a different depth: a required field, an optional field, a
    // keyframe in a list, a point inside an annotation's geometry, and an optional colour. The
    // fixture therefore needs a keyframe, a gradientPrimaryColor and a second annotation with text
    // geometry.
    std::vector<std::function<void(ZelEditorState&)>> spoilers = {
        [&](ZelEditorState& s) { s.backgroundBlur = nan; },
        [&](ZelEditorState& s) { s.captionFontSize = inf; },
        [&](ZelEditorState& s) { s.mediaZoomKeyframes[0].anchorX = nan; },
        [&](ZelEditorState& s) { s.annotations[1].geometry.asText()->point.y = nan; },
        [&](ZelEditorState& s) { s.gradientPrimaryColor->alpha = -inf; },
    };
    for (std::size_t i = 0; i < spoilers.size(); ++i) {
        // Works on a copy so that the earlier bad numbers do not carry over and each index proves
        // its own case.
        ZelEditorState spoiled = *state;
        spoilers[i](spoiled);
        // JSON has no notation for NaN or infinity, and the JSON library writes null for them.
        // Encoding has to refuse, since a null in a required key such as backgroundBlur would make
        // the saved state impossible to decode.
        auto bytes = encodeJsonRecord(spoiled);
        EXPECT_FALSE(bytes) << i;
    }
}
