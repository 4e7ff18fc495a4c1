/*
 * Checks how stored annotation fields turn into the values that text drawing uses. Each test fills
 * in a few fields on a fresh annotation and asks the resolving functions for the result. Three
 * rules recur: an absent value takes a default that can depend on the caption role, an
 * out-of-range value is limited, and an unknown or practically invisible value counts as absent.
 * The grid test also runs the way back, from a cell to a centre and from that centre to the cell.
 */
#include "render/text/text_defaults.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// The role is the one difference between the two variants, so differing results can be put down to
// it alone.
ZelAnnotation textAnnotation(bool caption = false)
{
    ZelAnnotation a;
    a.toolRawValue = QStringLiteral("text");
    a.geometry = ZelAnnotationGeometry::text({0.5, 0.8}, QStringLiteral("Hello world"));
    a.lineWidth = 4;
    if (caption)
        a.roleRawValue = QStringLiteral("caption");
    return a;
}

// With nothing stored, the role picks the default: a caption gets a bottom margin of 40 measured
// from the canvas, while plain text gets 0 measured from its layer.
TEST(TextDefaults, CaptionsAndPlainTextResolveTheirOwnDefaults)
{
    const ZelAnnotation caption = textAnnotation(true);
    EXPECT_EQ(resolvedTextBottomMargin(caption), 40);
    EXPECT_EQ(resolvedTextBottomMarginAnchor(caption), TextBottomMarginAnchor::canvas);
    EXPECT_EQ(resolvedTextActiveWordBackgroundColor(caption), (RGBAColorData{1, 1, 1, 0.3}));
    EXPECT_EQ(resolvedTextActiveWordOffsetY(caption), 3);

    const ZelAnnotation text = textAnnotation();
    EXPECT_EQ(resolvedTextBottomMargin(text), 0);
    EXPECT_EQ(resolvedTextBottomMarginAnchor(text), TextBottomMarginAnchor::layer);
    EXPECT_FALSE(resolvedTextActiveWordBackgroundColor(text));
    EXPECT_EQ(resolvedTextActiveWordOffsetY(text), 50);
}

TEST(TextDefaults, StoredValuesAreLimited)
{
    struct Case {
        double stored;
        double expected;
    };
    // Bottom margins are limited to the range from -240 to 240, so 500 becomes 240 and 12 passes
    // unchanged.
    for (const Case c : {Case{500, 240}, Case{-500, -240}, Case{12, 12}}) {
        ZelAnnotation a = textAnnotation(true);
        a.textBottomMargin = c.stored;
        EXPECT_EQ(resolvedTextBottomMargin(a), c.expected) << c.stored;
    }
    ZelAnnotation middle = textAnnotation(true);
    // "middle" is not a known anchor, so the caption default applies as if nothing had been
    // stored.
    middle.textBottomMarginAnchorRawValue = QStringLiteral("middle");
    EXPECT_EQ(resolvedTextBottomMarginAnchor(middle), TextBottomMarginAnchor::canvas);

    ZelAnnotation padded = textAnnotation(true);
    // For a caption the horizontal padding comes out smaller than the stored value and stops at 0,
    // while the vertical padding keeps the 2. Once the role is removed, the same stored value
    // applies horizontally too.
    padded.textPadding = 2;
    EXPECT_EQ(resolvedTextHorizontalPadding(padded), 0);
    EXPECT_EQ(resolvedTextVerticalPadding(padded), 2);
    padded.roleRawValue.reset();
    EXPECT_EQ(resolvedTextHorizontalPadding(padded), 2);
}

// Which stored offset reads as the default 0 depends on the font: -60 does for Inter and -50 for
// Bricolage Grotesque, where -60 is kept as a real offset. The last case shows the upper limit,
// 150 becoming 100.
TEST(TextDefaults, LegacyContentOffsetsReadAsTheCurrentDefault)
{
    struct Case {
        const char* font;
        double stored;
        double expected;
    };
    for (const Case c : {Case{"Inter", -60, 0}, Case{"Bricolage Grotesque", -60, -60},
                         Case{"Bricolage Grotesque", -50, 0}, Case{"Inter", 150, 100}}) {
        ZelAnnotation a = textAnnotation();
        a.fontName = QString::fromLatin1(c.font);
        a.textContentOffsetY = c.stored;
        EXPECT_EQ(resolvedTextContentOffsetY(a), c.expected) << c.font << " " << c.stored;
    }
}

// The tolerance around 0.5 lies between the two caption cases: a distance of 0.00005 still counts
// as centred and 0.0002 does not. Plain text is not centred this way even at exactly 0.5.
TEST(TextDefaults, OnlyCanvasCaptionsAtTheCentreAreCentredOnTheCanvas)
{
    struct Case {
        double x;
        bool caption;
        bool centred;
    };
    for (const Case c :
         {Case{0.50005, true, true}, Case{0.5002, true, false}, Case{0.5, false, false}}) {
        ZelAnnotation a = textAnnotation(c.caption);
        a.geometry = ZelAnnotationGeometry::text({c.x, 0.9}, QStringLiteral("Hi"));
        EXPECT_EQ(centersTextHorizontallyOnCanvas(a), c.centred) << c.x;
    }
}

TEST(TextDefaults, FontSizesWeightsAndBlurRadii)
{
    ZelAnnotation a = textAnnotation();
    // A size as small as 0.01 counts as not set, and the size then comes from the line width: 2.6
    // × 10 = 26. With line width 4 the product is 10.4, so the minimum of 13 applies. A real size
    // such as 30 is taken as it is.
    a.fontSize = 0.01;
    a.lineWidth = 10;
    EXPECT_EQ(resolvedBaseFontSize(a), 26);
    a.lineWidth = 4;
    EXPECT_EQ(resolvedBaseFontSize(a), 13);
    a.fontSize = 30;
    EXPECT_EQ(resolvedBaseFontSize(a), 30);

    // Half-way between regular (0) and medium (0.23): the lighter option.
    EXPECT_EQ(fontWeightOption(0.115).id, QStringLiteral("regular"));
    // Weights between two options go to the nearest one, and a value below the scale goes to its
    // lightest option.
    EXPECT_EQ(fontWeightOption(0.4).id, QStringLiteral("bold"));
    EXPECT_EQ(fontWeightOption(-1).id, QStringLiteral("ultra_light"));

    // From 0.1 to 2 the second argument grows twentyfold but the radius only tenfold, so the
    // radius is not simply proportional to it. Without a material the radius is 0 whatever the
    // argument.
    EXPECT_DOUBLE_EQ(backdropBlurRadius(TextBackgroundMaterial::regular, 0.1), 4);
    EXPECT_DOUBLE_EQ(backdropBlurRadius(TextBackgroundMaterial::regular, 2), 40);
    EXPECT_DOUBLE_EQ(backdropBlurRadius(TextBackgroundMaterial::none, 2), 0);
}

TEST(TextDefaults, TransparentColoursCountAsNone)
{
    ZelAnnotation a = textAnnotation();
    // An alpha of 0.001 is treated like no colour at all, so callers can skip the background by
    // testing the optional.
    a.textBackgroundColor = RGBAColorData{0, 0, 0, 0.001};
    a.textStrokeColor = RGBAColorData{0, 0, 0, 0.5};
    EXPECT_FALSE(resolvedTextBackgroundColor(a));
    EXPECT_EQ(resolvedTextStrokeColor(a), (RGBAColorData{0, 0, 0, 0.5}));
    a.color = RGBAColorData{1, 0, 0, 1};
    // No active word colour is stored, so the annotation's own text colour is used.
    EXPECT_EQ(resolvedTextActiveWordTextColor(a), (RGBAColorData{1, 0, 0, 1}));
}

TEST(TextDefaults, GridCellsAndTheirCentresRoundTrip)
{
    const QSizeF reference(1920, 1080);
    const QSizeF box(400, 100);
    // A box in the top left cell touches both edges, so its centre is half its size from them: 200
    // of 1920 across and 50 of 1080 down.
    const QPointF topLeft =
        textPositionDisplayedCenter(PositionGridPlacement::topLeft, box, reference);
    EXPECT_DOUBLE_EQ(topLeft.x(), 200.0 / 1920);
    EXPECT_DOUBLE_EQ(topLeft.y(), 50.0 / 1080);
    for (const auto cell :
         {PositionGridPlacement::topLeft, PositionGridPlacement::center,
          PositionGridPlacement::lowerMidRight, PositionGridPlacement::bottomRight}) {
        ZelAnnotation a = textAnnotation();
        const QPointF centre = textPositionDisplayedCenter(cell, box, reference);
        a.geometry = ZelAnnotationGeometry::text({centre.x(), centre.y()}, QStringLiteral("Hi"));
        // The centre has to be read back with the same reference and box size it was made with,
        // since the box size shifts the centre of an edge cell.
        EXPECT_EQ(resolvedTextPosition(a, {reference, box, box}), cell)
            << rawValue(cell).toStdString();
    }
    // A rectangle has no text position to read, so the answer is the center cell.
    ZelAnnotation rect = textAnnotation();
    rect.geometry = ZelAnnotationGeometry::rect({0, 0, 1, 1});
    EXPECT_EQ(resolvedTextPosition(rect, {reference, box, box}), PositionGridPlacement::center);
}

} // namespace
} // namespace frambolt
