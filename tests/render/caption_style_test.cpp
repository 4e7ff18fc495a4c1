/*
 * Checks how caption style passes between a look's optional stored fields and a complete settings
 * value. Reading fills gaps with defaults and limits or repairs what is stored; writing puts
 * settings back into the look and leaves some values absent. The layer stroke colour has a similar
 * pair of functions, with white standing for absent.
 */
#include "render/caption_style.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// A look with only its canvas ratio set, so that every caption field is still absent.
ZelEditorState emptyLook()
{
    ZelEditorState s;
    s.canvasRatioRawValue = QStringLiteral("16:9");
    return s;
}

TEST(CaptionStyle, DefaultsWithoutALook)
{
    const CaptionStyleSettings d = resolvedCaptionStyle(std::nullopt);
    EXPECT_EQ(d.fontName, std::nullopt);
    EXPECT_EQ(d.fontSize, 24);
    EXPECT_EQ(d.backgroundColor, (RGBAColorData{0, 0, 0, 0.62}));
    EXPECT_EQ(d.bottomMarginAnchor, TextBottomMarginAnchor::canvas);
    EXPECT_EQ(d.activeWordBackgroundColor, (RGBAColorData{1, 1, 1, 0.3}));
    EXPECT_EQ(d.activeWordOffsetY, 3);
    // A look without caption fields must read the same as no look at all.
    EXPECT_EQ(resolvedCaptionStyle(emptyLook()), d);
}

TEST(CaptionStyle, ReadingClampsAndRepairs)
{
    // Each number lies beyond a limit: size 4 becomes 12, line height 9 becomes 2.4, margin -500
    // becomes -240 and shadow 150 becomes 100. Raw strings are matched exactly, so "Layer" falls
    // back to canvas.
    ZelEditorState s = emptyLook();
    s.captionFontSize = 4;
    s.captionFontWeight = 3;
    s.captionLineHeightMultiple = 9;
    s.captionTextColor = RGBAColorData{2, -1, 0.5, 1};
    s.captionBottomMargin = -500;
    s.captionBottomMarginAnchorRawValue = QStringLiteral("Layer"); // wrong case
    s.captionBackgroundMaterialRawValue = QStringLiteral("thick");
    s.captionShadowStrength = 150;
    // The font decides what a stored -50 means: with this one it reads as 0, with Inter below it
    // stays -50.
    s.captionFontName = QStringLiteral("DM Sans");
    s.captionTextContentOffsetY = -50; // the legacy default of an elevated font
    const CaptionStyleSettings r = resolvedCaptionStyle(s);
    EXPECT_EQ(r.fontSize, 12);
    EXPECT_EQ(r.fontWeight, 1);
    EXPECT_EQ(r.lineHeightMultiple, 2.4);
    EXPECT_EQ(r.textColor, (RGBAColorData{1, 0, 0.5, 1}));
    EXPECT_EQ(r.bottomMargin, -240);
    EXPECT_EQ(r.bottomMarginAnchor, TextBottomMarginAnchor::canvas);
    EXPECT_EQ(r.backgroundMaterial, TextBackgroundMaterial::thick);
    EXPECT_EQ(r.shadowStrength, 100);
    EXPECT_EQ(r.textContentOffsetY, 0);

    s.captionFontName = QStringLiteral("Inter"); // not elevated: -50 is a real offset
    EXPECT_EQ(resolvedCaptionStyle(s).textContentOffsetY, -50);
}

TEST(CaptionStyle, WritingLeavesNearZeroAndNoneAbsent)
{
    ZelEditorState s = emptyLook();
    CaptionStyleSettings style;
    // 0.00005 is close enough to zero to be left out, like the padding of exactly 0. Font size and
    // margin anchor, by contrast, are written even at their defaults.
    style.activeWordOffsetY = 0.00005;
    style.activeWordHorizontalPadding = 0;
    style.activeWordBackgroundColor.reset();
    updateCaptionStyleState(s, style);
    EXPECT_EQ(s.captionFontSize, 24);
    EXPECT_EQ(s.captionBottomMarginAnchorRawValue, QStringLiteral("canvas"));
    EXPECT_EQ(s.captionActiveWordOffsetY, std::nullopt);
    EXPECT_EQ(s.captionActiveWordHorizontalPadding, std::nullopt);
    EXPECT_EQ(s.captionActiveWordBackgroundColor, std::nullopt);
    EXPECT_EQ(s.captionBackgroundMaterialRawValue, std::nullopt);
    EXPECT_EQ(s.captionFitsText, true);

    style.backgroundMaterial = TextBackgroundMaterial::ultraThin;
    updateCaptionStyleState(s, style);
    EXPECT_EQ(s.captionBackgroundMaterialRawValue, QStringLiteral("ultraThin"));
}

TEST(CaptionStyle, LayerStrokeColour)
{
    EXPECT_EQ(resolvedLayerStrokeColor(std::nullopt), (RGBAColorData{1, 1, 1, 1}));
    // Red and blue are clamped, and alpha is set to 1 whatever was given, here 0.2.
    EXPECT_EQ(resolvedLayerStrokeColor(RGBAColorData{1.4, 0.5, -1, 0.2}),
              (RGBAColorData{1, 0.5, 0, 1}));
    // 0.9995 counts as white, so nothing is stored; the alpha of 0.3 does not prevent that.
    EXPECT_EQ(storedLayerStrokeColor({0.9995, 1, 1, 0.3}), std::nullopt);
    EXPECT_EQ(storedLayerStrokeColor({0.2, 0.4, 0.6, 0.3}), (RGBAColorData{0.2, 0.4, 0.6, 1}));
}

} // namespace
} // namespace frambolt
