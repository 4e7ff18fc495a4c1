/*
 * Checks the plain value records of a project (colour, point, rectangle, word timing) by decoding
 * JSON text, encoding the result and comparing. Decoding is strict about required keys and their
 * types but keeps odd numbers as they are. Range limits come in only when a colour is turned into
 * a QColor. Equality and hashing are tested too, since an optional field has to count in both.
 */
#include "project/zel_records.h"

#include "zel_json_test_helpers.h"

#include <QColor>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace frambolt;
using namespace frambolt::test;

TEST(ZelRecords, ColourOutsideUnitRangeRoundTripsUnchangedAndClampsOnlyForQColor)
{
    auto colour = decodeText<RGBAColorData>(
        R"({"red": 1.5, "green": -0.25, "blue": 0.5, "alpha": 2, "extra": "ignored"})");
    // ASSERT rather than EXPECT, because the lines below dereference the optional.
    ASSERT_TRUE(colour);
    EXPECT_EQ(*colour, (RGBAColorData{1.5, -0.25, 0.5, 2.0}));

    const Json written = encodedObject(*colour);
    // The unknown key "extra" is accepted on reading but not carried along, so it is missing from
    // what is written.
    EXPECT_EQ(keysOf(written), (std::set<std::string>{"alpha", "blue", "green", "red"}));
    EXPECT_EQ(decodeJsonValue<RGBAColorData>(written), colour);

    const QColor q = colour->qColor();
    EXPECT_DOUBLE_EQ(q.redF(), 1.0);
    EXPECT_DOUBLE_EQ(q.greenF(), 0.0);
    // QColor holds components as 16-bit integers: 0.5 becomes 32768/65535, about 0.500008, hence
    // the tolerance. The ends 0 and 1 are exact.
    EXPECT_NEAR(q.blueF(), 0.5, 1e-4);
    EXPECT_DOUBLE_EQ(q.alphaF(), 1.0);

    // NaN compares false with both bounds, so an ordinary clamp would let it through; it has to
    // come out as 0.
    const RGBAColorData nan{std::numeric_limits<double>::quiet_NaN(), 0.2, 0.4, 1.0};
    EXPECT_DOUBLE_EQ(nan.qColor().redF(), 0.0);
}

TEST(ZelRecords, QColorConversionKeepsComponentsAndFallsBackToWhite)
{
    // Hue 0 at full saturation and value is pure red. The colour is held as HSV, so its components
    // have to be converted before they are read as red, green and blue.
    const auto fromHsv = RGBAColorData::fromQColor(QColor::fromHsvF(0.0f, 1.0f, 1.0f, 0.5f));
    EXPECT_NEAR(fromHsv.red, 1.0, 1e-4);
    EXPECT_NEAR(fromHsv.green, 0.0, 1e-4);
    EXPECT_NEAR(fromHsv.blue, 0.0, 1e-4);
    EXPECT_NEAR(fromHsv.alpha, 0.5, 1e-4);

    // A default QColor is invalid, yet its components read as opaque black; white shows that
    // validity is checked first.
    EXPECT_EQ(RGBAColorData::fromQColor(QColor()), (RGBAColorData{1.0, 1.0, 1.0, 1.0}));
}

TEST(ZelRecords, MissingOrMistypedRequiredKeysFail)
{
    // One key absent, one null, one holding a string that looks like a number: none of them may be
    // defaulted or converted.
    const char* bad[] = {
        R"({"red": 1, "green": 1, "blue": 1})",
        R"({"red": 1, "green": 1, "blue": 1, "alpha": null})",
        R"({"red": "1", "green": 1, "blue": 1, "alpha": 1})",
    };
    for (const char* text : bad)
        EXPECT_FALSE(decodeText<RGBAColorData>(text)) << text;
    EXPECT_FALSE(decodeText<ZelPoint>(R"({"x": 1})"));
    EXPECT_FALSE(decodeText<ZelRect>(R"({"x": 0, "y": 0, "width": 1})"));
    EXPECT_FALSE(decodeText<CaptionWordTiming>(R"({"startSeconds": 1})"));
    EXPECT_FALSE(
        decodeText<CaptionWordTiming>(R"({"word": "a", "startSeconds": 1, "endSeconds": "2"})"));
}

TEST(ZelRecords, RectKeepsNegativeSize)
{
    auto rect = decodeText<ZelRect>(R"({"x": 0.1, "y": 0.2, "width": -40, "height": 3})");
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->width, -40);
    EXPECT_EQ(encodedObject(*rect)["width"], -40.0);
}

TEST(ZelRecords, WordTimingEndIsWrittenOnlyWhenPresent)
{
    auto withNull =
        decodeText<CaptionWordTiming>(R"({"word": "hi", "startSeconds": 0.5, "endSeconds": null})");
    ASSERT_TRUE(withNull);
    EXPECT_FALSE(withNull->endSeconds);
    EXPECT_EQ(keysOf(encodedObject(*withNull)), (std::set<std::string>{"startSeconds", "word"}));

    auto withEnd =
        decodeText<CaptionWordTiming>(R"({"word": "hi", "startSeconds": 0.5, "endSeconds": 0.9})");
    ASSERT_TRUE(withEnd);
    EXPECT_EQ(withEnd->endSeconds, 0.9);
    EXPECT_NE(*withNull, *withEnd);
    EXPECT_NE(qHash(*withNull), qHash(*withEnd));

    // An end at 0 is not the same as no end. A hash or comparison that read a missing end as 0
    // would merge the two.
    CaptionWordTiming zeroEnd = *withNull;
    zeroEnd.endSeconds = 0.0;
    EXPECT_NE(zeroEnd, *withNull);
    EXPECT_NE(qHash(zeroEnd), qHash(*withNull));
    EXPECT_EQ(qHash(*withEnd), qHash(CaptionWordTiming(*withEnd)));
}

TEST(ZelRecords, EqualityIsExactOnNumbers)
{
    // Numbers are compared as IEEE values, not as bytes: 0.0 equals -0.0, and NaN differs even
    // from itself.
    EXPECT_EQ((ZelPoint{0.0, 1.0}), (ZelPoint{-0.0, 1.0}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE((ZelPoint{nan, 1.0}), (ZelPoint{nan, 1.0}));
    EXPECT_NE((RGBAColorData{1, 1, 1, 1}), (RGBAColorData{1, 1, 1, 0.999}));
}

TEST(ZelRecords, NonFiniteNumberFailsEncoding)
{
    // JSON has no notation for infinity or NaN, so the whole record fails instead of being written
    // with a substitute.
    EXPECT_FALSE(encodeJsonRecord(ZelPoint{std::numeric_limits<double>::infinity(), 0}));
    EXPECT_FALSE(
        encodeJsonRecord(CaptionWordTiming{"a", 0, std::numeric_limits<double>::quiet_NaN()}));
}
