/*
 * Checks caption style presets in both directions: from a preset to concrete settings, and from an
 * annotation back to the preset or settings it shows. A helper turns settings into a text
 * annotation, and the matching tests then alter single fields, so that a changed result points to
 * one cause. The last test also goes through the editor state, where stored values are completed
 * with defaults and limited when they are read.
 */
#include "render/text/caption_style_presets.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Builds the annotation that the matcher is expected to recognise as these settings, so a setting
// newly added to the comparison needs a line here too. The active word's text colour is not
// copied; the annotation keeps its own default for it.
ZelAnnotation textShowing(const CaptionStyleSettings& s, bool caption)
{
    ZelAnnotation a;
    a.id = QUuid::createUuid();
    a.toolRawValue = "text";
    a.geometry = ZelAnnotationGeometry::text({0.5, 0.8}, "Words");
    if (caption)
        a.roleRawValue = "caption";
    a.color = s.textColor;
    // The inverse of the fallback in captionStyle, which takes 2.6 times the line width when the
    // font size is unusable.
    a.lineWidth = s.fontSize / 2.6;
    a.fontName = s.fontName;
    a.fontSize = s.fontSize;
    a.fontWeight = s.fontWeight;
    a.lineHeightMultiple = s.lineHeightMultiple;
    a.letterSpacing = s.letterSpacing;
    a.textPadding = s.padding;
    a.textBottomMargin = s.bottomMargin;
    a.textBottomMarginAnchorRawValue = rawValue(s.bottomMarginAnchor);
    a.textBackgroundColor = s.backgroundColor;
    a.textActiveWordBackgroundColor = s.activeWordBackgroundColor;
    a.textActiveWordHorizontalPadding = s.activeWordHorizontalPadding;
    a.textActiveWordOffsetX = s.activeWordOffsetX;
    a.textActiveWordOffsetY = s.activeWordOffsetY;
    a.textStrokeColor = s.strokeColor;
    a.textStrokeWidth = s.strokeWidth;
    a.textShadowStrength = s.shadowStrength;
    a.textContainerShadowStrength = s.containerShadowStrength;
    a.shapeCornerRadius = s.cornerRadius;
    return a;
}

TEST(CaptionStylePresets, TypefacesComeFromTheCatalogInOrder)
{
    const QStringList families{"Inter", "DM Sans", "Oswald"};
    EXPECT_EQ(captionStyleSettings(CaptionStylePreset::glass, families).fontName, "DM Sans");
    EXPECT_EQ(
        captionStyleSettings(CaptionStylePreset::glass, {"Google Sans Text", "DM Sans"}).fontName,
        "Google Sans Text");
    EXPECT_EQ(captionStyleSettings(CaptionStylePreset::glass, {"Arial"}).fontName, std::nullopt);
    // Case, accents and surrounding space do not matter; the catalog's spelling is kept.
    EXPECT_EQ(matchedFontFamily("  oswáld ", families), "Oswald");
    // With no families at all the preset still gives its sizes and spacing; the typeface alone
    // stays unset.
    const CaptionStyleSettings bold = captionStyleSettings(CaptionStylePreset::bold, {});
    EXPECT_EQ(bold.fontName, std::nullopt);
    EXPECT_EQ(bold.fontSize, 30);
    EXPECT_EQ(bold.padding, 16);
    EXPECT_EQ(bold.bottomMargin, 40); // layout stays the default's
    EXPECT_EQ(captionStyleSettings(CaptionStylePreset::mono, {}).letterSpacing, 0);
    EXPECT_EQ(captionStyleSettings(CaptionStylePreset::defaultPreset, {}),
              resolvedCaptionStyle(std::nullopt));
}

TEST(CaptionStylePresets, RecognisingThePresetAnAnnotationShows)
{
    const QStringList families{"Oswald"};
    ZelAnnotation mono =
        textShowing(captionStyleSettings(CaptionStylePreset::mono, families), true);
    mono.textContentOffsetY = 12; // never compared
    EXPECT_EQ(matchedCaptionStylePreset(mono, families), CaptionStylePreset::mono);

    // Layout counts for captions only.
    ZelAnnotation outline =
        textShowing(captionStyleSettings(CaptionStylePreset::outline, families), false);
    outline.textBottomMargin = 90;
    EXPECT_EQ(matchedCaptionStylePreset(outline, families), CaptionStylePreset::outline);
    outline.roleRawValue = "caption";
    EXPECT_EQ(matchedCaptionStylePreset(outline, families), std::nullopt);

    // Colours compare per component within 0.0001.
    ZelAnnotation near =
        textShowing(captionStyleSettings(CaptionStylePreset::neon, families), false);
    // 0.00009 is inside the tolerance; the second step brings the total to 0.00029, which is
    // outside it. The preset must have a background colour for this dereference to be valid.
    near.textBackgroundColor->red += 0.00009;
    EXPECT_EQ(matchedCaptionStylePreset(near, families), CaptionStylePreset::neon);
    near.textBackgroundColor->red += 0.0002;
    EXPECT_EQ(matchedCaptionStylePreset(near, families), std::nullopt);

    // A copy of the annotation matched above, so the geometry is the sole difference and must be
    // what rules it out.
    ZelAnnotation box = mono;
    box.geometry = ZelAnnotationGeometry::rect({0, 0, 1, 1});
    EXPECT_EQ(matchedCaptionStylePreset(box, families), std::nullopt);
}

TEST(CaptionStylePresets, ReadingAnAnnotationsStyle)
{
    ZelAnnotation a = textShowing(resolvedCaptionStyle(std::nullopt), false);
    // Too small to count as a size, so the line width decides: 10 gives 26, while 2 would give 5.2
    // and is raised to 13.
    a.fontSize = 0.01;
    a.lineWidth = 10;
    EXPECT_EQ(captionStyle(a).fontSize, 26);
    a.lineWidth = 2;
    EXPECT_EQ(captionStyle(a).fontSize, 13);
    EXPECT_TRUE(captionStyle(a).fitsText);
    a.textBoxWidthNormalized = 0.5;
    EXPECT_FALSE(captionStyle(a).fitsText);
    a.textActiveWordTextColor.reset();
    CaptionStyleSettings same = captionStyle(a);
    same.activeWordTextColor = same.textColor; // absent reads as the text colour
    EXPECT_TRUE(captionStyleMatches(captionStyle(a), same, true));

    // Padding and offsets of 0 are stored absent and read back as the defaults.
    ZelEditorState state;
    CaptionStyleSettings zero;
    zero.activeWordHorizontalPadding = 0;
    zero.activeWordOffsetX = 0;
    zero.activeWordOffsetY = 0;
    updateCaptionStyleState(state, zero);
    const CaptionStyleSettings read = resolvedCaptionStyle(state);
    // The horizontal offset's default is itself 0, so the other two values are what show the
    // replacement.
    EXPECT_EQ(read.activeWordHorizontalPadding, 3);
    EXPECT_EQ(read.activeWordOffsetX, 0);
    EXPECT_EQ(read.activeWordOffsetY, 3);
    // Written straight into the state, past updateCaptionStyleState, so the limits seen below are
    // applied on reading.
    state.captionFontSize = 8;
    state.captionLineHeightMultiple = 3;
    state.captionBottomMargin = -500;
    EXPECT_EQ(resolvedCaptionStyle(state).fontSize, 12);
    EXPECT_EQ(resolvedCaptionStyle(state).lineHeightMultiple, 2.4);
    EXPECT_EQ(resolvedCaptionStyle(state).bottomMargin, -240);
}

} // namespace
} // namespace frambolt
