/*
 * Checks the steps between an annotation and its laid-out text: font and colours, line breaking,
 * box measurement and the shadow settings. attributedTextForRendering() turns the annotation into
 * styled text, and TextLayoutSnapshot breaks that text into lines and reports rectangles for
 * ranges. Box measurement keeps its results in a cache that outlives a single test, so its test
 * compares layout counts before and after. Fonts come from the test resolver, not from the app's
 * catalog.
 */
#include "render/text/text_box_measure.h"
#include "render/text/text_container_shadow.h"
#include "render/text/text_layout.h"
#include "text_test_fonts.h"

#include <QFontInfo>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Leaves the font size and all colours unset, so tests see the derived values: line width 4 gives
// a font size of 13.
ZelAnnotation plainText(const QString& text)
{
    ZelAnnotation a;
    a.toolRawValue = QStringLiteral("text");
    a.geometry = ZelAnnotationGeometry::text({0.5, 0.5}, text);
    a.lineWidth = 4;
    return a;
}

TEST(TextLayout, PointSizesAndFonts)
{
    ZelAnnotation a = plainText("Hi");
    a.fontSize = 0.01;
    a.lineWidth = 10;
    EXPECT_EQ(resolvedTextPointSize(a, 1), 26);
    a.fontSize = 24;
    // 24 × 0.2 would be 4.8, but scaled text does not get smaller than 8 points.
    EXPECT_EQ(resolvedTextPointSize(a, 0.2), 8); // not 4.8

    const auto resolver = test::testFontResolver();
    a.fontName = QStringLiteral("Oswald");
    const AttributedText oswald = attributedTextForRendering(a, "Hi", 1, false, 0, resolver);
    // QFontInfo names the font that was really matched. The family of a QFont is just the
    // requested name and would read Oswald even if that font were missing.
    EXPECT_EQ(QFontInfo(oswald.font).family(), QStringLiteral("Oswald"));
    // A family nobody knows falls back to the system font of the same size.
    a.fontName = QStringLiteral("No Such Family 42");
    const AttributedText fallback = attributedTextForRendering(a, "Hi", 1, false, 0, resolver);
    EXPECT_EQ(fallback.font.family(), systemTextFont(24, 0).family());
    EXPECT_DOUBLE_EQ(fallback.font.pointSizeF(), 24);
    // With no line height multiple set, the line height equals the point size.
    EXPECT_DOUBLE_EQ(fallback.lineHeight, 24);
}

TEST(TextLayout, TextShadowByStrength)
{
    ZelAnnotation a = plainText("Hi");
    a.textShadowStrength = 0;
    EXPECT_FALSE(resolvedTextShadow(a, 2, true));
    a.textShadowStrength = 50;
    const auto shadow = resolvedTextShadow(a, 2, true);
    ASSERT_TRUE(shadow);
    EXPECT_NEAR(shadow->color.alphaF(), 0.36, 0.002);
    // Blur and offset grow with the scale, here 2, while the colour's alpha does not take part in
    // it. The alpha is compared with a tolerance because QColor rounds its components.
    EXPECT_DOUBLE_EQ(shadow->blurRadius, 2.3 * 2);
    EXPECT_DOUBLE_EQ(shadow->offset.y(), 1.25 * 2); // downward
    EXPECT_FALSE(resolvedTextShadow(a, 2, false));
    // Strengths above 100 act like 100, so 250 gives the same blur as full strength.
    a.textShadowStrength = 250;
    ZelAnnotation full = plainText("Hi");
    full.textShadowStrength = 100;
    EXPECT_DOUBLE_EQ(resolvedTextShadow(a, 1, true)->blurRadius,
                     resolvedTextShadow(full, 1, true)->blurRadius);
}

// Two words share 2 seconds, so "one" is active at 0.5. Without a time the text keeps a single
// colour span and has no active range, even though the annotation is word by word.
TEST(TextLayout, WordByWordColoursOnlyWithATime)
{
    ZelAnnotation a = plainText("one two");
    a.animationTimingRawValue = QStringLiteral("wordByWord");
    a.startTime = 0;
    a.duration = 2;
    a.color = RGBAColorData{1, 1, 1, 1};
    a.textActiveWordTextColor = RGBAColorData{1, 0, 0, 1};
    const auto resolver = test::testFontResolver();

    const AttributedText still =
        attributedTextForRendering(a, "one two", 1, false, std::nullopt, resolver);
    ASSERT_EQ(still.colorSpans.size(), 1u);
    EXPECT_FALSE(still.activeWordRange);

    const AttributedText first = attributedTextForRendering(a, "one two", 1, false, 0.5, resolver);
    ASSERT_TRUE(first.activeWordRange);
    EXPECT_EQ(*first.activeWordRange, (TextRange{0, 3}));
    // The spans are the active word, the space and the waiting word. That last one keeps the text
    // colour at an opacity of 0.7.
    ASSERT_EQ(first.colorSpans.size(), 3u);
    EXPECT_EQ(first.colorSpans[0].color, QColor(255, 0, 0));
    EXPECT_NEAR(first.colorSpans[2].color.alphaF(), 0.7, 0.01); // "two" not yet spoken
}

TEST(TextLayout, WrapsAtWordsAndReportsEnclosingRects)
{
    ZelAnnotation a = plainText("alpha beta gamma");
    a.fontSize = 20;
    const AttributedText text = attributedTextForRendering(a, a.geometry.asText()->value, 1, false,
                                                           std::nullopt, test::testFontResolver());
    // Without a width limit the text stays on one line, whose width then serves as the measure for
    // the narrow layout. Taking 60 % of it keeps the test independent of exact glyph widths.
    const TextLayoutSnapshot wide(text, std::nullopt);
    ASSERT_EQ(wide.lines().size(), 1u);
    EXPECT_DOUBLE_EQ(wide.usedRect().height(), 20);

    const TextLayoutSnapshot narrow(text, wide.usedRect().width() * 0.6);
    ASSERT_EQ(narrow.lines().size(), 2u);
    EXPECT_DOUBLE_EQ(narrow.usedRect().height(), 40);
    EXPECT_EQ(narrow.lines()[1].range.location, 11); // "gamma" moved down whole
    // The range starts at 6 and is 10 long, so it covers "beta gamma" across the line break. One
    // rectangle per line comes back, and the second starts at 20, one line height down.
    const auto rects = narrow.enclosingRects({6, 10});
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_DOUBLE_EQ(rects[1].top(), 20);
    EXPECT_GT(rects[0].width(), 10);
}

TEST(TextMeasurement, KeysAndTheCache)
{
    ZelAnnotation a = plainText("measure me once");
    a.textBoxWidthNormalized = 0.5;
    a.textPadding = 10;
    const QString value = a.geometry.asText()->value;
    // 940 is the room for text: half of 1920 less a padding of 10 on both sides. The key writes it
    // with four decimals, and "nil" when there is no width limit.
    EXPECT_TRUE(textMeasurementCacheKey(a, value, 1, 940, std::nullopt)
                    .endsWith(QStringLiteral("|940.0000|active-word:none")));
    EXPECT_TRUE(textMeasurementCacheKey(a, value, 1, std::nullopt, std::nullopt)
                    .contains(QStringLiteral("|nil|active-word:none")));

    const auto resolver = test::testFontResolver();
    // Other tests may already have measured text in this process, so the difference matters and
    // not the count itself. The first call lays the text out and the second is answered from the
    // cache. The text must not have been measured with the same settings before, or the count
    // would not rise.
    const auto before = textMeasurementLayoutCount();
    const QSizeF box = resolvedTextBoxSize(a, value, {1920, 1080}, 1, std::nullopt, resolver);
    EXPECT_EQ(resolvedTextBoxSize(a, value, {1920, 1080}, 1, std::nullopt, resolver), box);
    EXPECT_EQ(textMeasurementLayoutCount(), before + 1);
    EXPECT_DOUBLE_EQ(box.width(), 960);

    // Box widths are limited to 1 %…100 % of the media.
    a.textBoxWidthNormalized = 0.001;
    EXPECT_DOUBLE_EQ(resolvedTextBoxSize(a, value, {1000, 1000}, 1, std::nullopt, resolver).width(),
                     10);
    a.textBoxWidthNormalized = 3;
    EXPECT_DOUBLE_EQ(resolvedTextBoxSize(a, value, {1000, 1000}, 1, std::nullopt, resolver).width(),
                     1000);

    // A fit-to-text box: padding around the measured text.
    ZelAnnotation fit = plainText("fit");
    fit.textPadding = 10;
    const QSizeF fitted = resolvedTextBoxSize(fit, "fit", {1920, 1080}, 1, std::nullopt, resolver);
    // The 20 is the padding of 10 above and below. The 13 is the height of the single line.
    EXPECT_DOUBLE_EQ(fitted.height(), 20 + 13); // 2.6 × line width 4, at least 13
}

// Each of the four words lasts 0.5 seconds: 0.1 and 0.4 share the first word, and 0.6 is in the
// second. The measurement can therefore be reused for all frames within one word.
TEST(TextMeasurement, PlayheadChangesTheKeyOnlyWithTheActiveWord)
{
    ZelAnnotation a = plainText("one two three four");
    a.roleRawValue = QStringLiteral("caption");
    a.animationTimingRawValue = QStringLiteral("wordByWord");
    a.startTime = 0;
    a.duration = 2;
    const QString v = a.geometry.asText()->value;
    EXPECT_EQ(textMeasurementCacheKey(a, v, 1, std::nullopt, 0.1),
              textMeasurementCacheKey(a, v, 1, std::nullopt, 0.4));
    EXPECT_NE(textMeasurementCacheKey(a, v, 1, std::nullopt, 0.4),
              textMeasurementCacheKey(a, v, 1, std::nullopt, 0.6));
}

TEST(ContainerShadow, NeedsAVisibleContainer)
{
    ZelAnnotation a = plainText("box");
    a.textContainerShadowStrength = 100;
    EXPECT_FALSE(resolvedTextContainerShadowConfiguration(a, 1, true, true));
    a.textBackgroundColor = RGBAColorData{0, 0, 0, 0.6};
    const auto shadow = resolvedTextContainerShadowConfiguration(a, 1, true, true);
    ASSERT_TRUE(shadow);
    EXPECT_DOUBLE_EQ(shadow->blurRadius, 20.4);
    // This offset counts y upward, so a negative value moves the shadow down. The text shadow uses
    // the opposite sign, where a positive y is downward.
    EXPECT_DOUBLE_EQ(shadow->offset.y(), -11.424);
    EXPECT_NEAR(shadow->color.alphaF(), 0.36, 0.002);
    EXPECT_FALSE(resolvedTextContainerShadowConfiguration(a, 1, false, true));

    ZelAnnotation material = plainText("box");
    // A material background counts as a visible container on export but not in the preview, as the
    // last argument decides.
    material.textBackgroundMaterialRawValue = QStringLiteral("thin");
    EXPECT_FALSE(resolvedTextContainerShadowConfiguration(material, 1, true, false)); // preview
    EXPECT_TRUE(resolvedTextContainerShadowConfiguration(material, 1, true, true));   // export

    ZelAnnotation rectangle = plainText("box");
    rectangle.toolRawValue = QStringLiteral("rectangle");
    // With no outline and no fill there is nothing to cast a shadow. An image fill is enough to
    // bring it back, even with line width 0.
    rectangle.lineWidth = 0;
    rectangle.rectContainerShadowStrength = 50;
    EXPECT_FALSE(resolvedRectangleContainerShadowConfiguration(rectangle, 1, true));
    rectangle.rectFillStyleRawValue = QStringLiteral("image");
    EXPECT_TRUE(resolvedRectangleContainerShadowConfiguration(rectangle, 1, true));
}

} // namespace
} // namespace frambolt
