// The annotation inspector's rules without widgets: tabs and their titles, the style groups
// per kind of annotation, the Animation tab's rows and values, the container position
// picker's geometry, preset tile looks and the swatch colours.

#include "editor/model/annotation_look/annotation_look_rules.h"
#include "editor/model/annotation_look/caption_preset_tile_look.h"

#include "editor/support/timeline_editing_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace frambolt {
namespace {

// Makes an annotation with a fresh id and the geometry its tool calls for: the two freehand tools
// get a path of two points, the others a rectangle. What is not set here keeps its default, so the
// tests below see each kind without further styling.
EditorAnnotation shape(EditorTool tool)
{
    EditorAnnotation a;
    a.id = QUuid::createUuid();
    a.tool = tool;
    a.geometry = tool == EditorTool::draw || tool == EditorTool::highlight
                     ? AnnotationGeometry::path({{0.1, 0.1}, {0.2, 0.2}})
                     : AnnotationGeometry::rect({0.1, 0.1, 0.3, 0.2});
    return a;
}

// Lists the titles in the order the tabs are offered, so a comparison checks both which tabs there
// are and their order. The tool goes in as well because the first tab is named after it.
QStringList titles(const EditorAnnotation& a)
{
    QStringList out;
    for (AnnotationInspectorTab tab : availableAnnotationInspectorTabs(a))
        out << annotationInspectorTabTitle(tab, a.tool);
    return out;
}

TEST(AnnotationInspectorTabs, EachKindOffersItsTabsUnderItsTitles)
{
    const EditorAnnotation caption = test::captionAnnotation(0, 2, QStringLiteral("Hi"), {});
    // The style tab takes the name of its kind, and a caption's reads "Text" just as plain text's
    // does. Of the kinds tried here, those two are the ones that also offer Layout.
    EXPECT_EQ(titles(shape(EditorTool::rectangle)), (QStringList{"Rectangle", "Animation"}));
    EXPECT_EQ(titles(shape(EditorTool::html)), (QStringList{"HTML Element", "Animation"}));
    EXPECT_EQ(titles(test::textAnnotation(0, 2)), (QStringList{"Text", "Layout", "Animation"}));
    EXPECT_EQ(titles(caption), (QStringList{"Text", "Layout", "Animation"}));
    EXPECT_EQ(titles(shape(EditorTool::blur)), (QStringList{"Blur Box", "Animation"}));
    EXPECT_EQ(titles(shape(EditorTool::highlight)), (QStringList{"Highlight", "Animation"}));
    EXPECT_EQ(titles(shape(EditorTool::draw)), (QStringList{"Draw", "Animation"}));

    // A stored layout tab is shown only where it is offered.
    EXPECT_EQ(shownAnnotationInspectorTab(AnnotationInspectorTab::layout, shape(EditorTool::blur)),
              AnnotationInspectorTab::style);
    EXPECT_EQ(shownAnnotationInspectorTab(AnnotationInspectorTab::layout, caption),
              AnnotationInspectorTab::layout);
    EXPECT_EQ(
        shownAnnotationInspectorTab(AnnotationInspectorTab::animation, shape(EditorTool::html)),
        AnnotationInspectorTab::animation);
}

TEST(AnnotationInspectorStyleGroups, EachKindShowsItsGroups)
{
    // One row per tool; the flags stand in the order in which the loop below checks them.
    struct Case {
        EditorTool tool;
        bool colour, divider, stroke, fill, size, shadow, html, text;
    };
    // The divider goes with a colour group that has size rows beside it: the rectangle and the
    // blur box have both, draw and highlight lack the size rows, and html lacks the colour.
    const Case cases[] = {
        {EditorTool::draw, true, false, true, false, false, false, false, false},
        {EditorTool::highlight, true, false, false, false, false, false, false, false},
        {EditorTool::rectangle, true, true, true, true, true, true, false, false},
        {EditorTool::blur, true, true, false, false, true, false, false, false},
        {EditorTool::html, false, false, false, false, true, false, true, false},
    };
    for (const Case& c : cases) {
        const auto g = annotationStyleGroups(shape(c.tool), false, c.tool == EditorTool::html);
        SCOPED_TRACE(rawValue(c.tool).toStdString());
        EXPECT_EQ(g.shapeColour, c.colour);
        EXPECT_EQ(g.shapeColourDivider, c.divider);
        EXPECT_EQ(g.colourStrokeRow, c.stroke);
        EXPECT_EQ(g.rectangleFill, c.fill);
        EXPECT_EQ(g.sizeRows, c.size);
        EXPECT_EQ(g.containerShadow, c.shadow);
        EXPECT_EQ(g.htmlCode, c.html);
        EXPECT_EQ(g.textStyle, c.text);
    }
    EXPECT_EQ(annotationColourSectionTitle(EditorTool::rectangle), "Stroke color");
    EXPECT_EQ(annotationColourSectionTitle(EditorTool::blur), "Color");

    // Text: the text block only; the active word needs word-by-word timing, the alignment
    // rows a stored width.
    EditorAnnotation text = test::textAnnotation(0, 2);
    // This text has no stored width and no word-by-word timing yet, so the two groups that depend
    // on them must be off.
    auto g = annotationStyleGroups(text, true, false);
    EXPECT_TRUE(g.textStyle);
    EXPECT_FALSE(g.shapeColour || g.sizeRows || g.htmlCode || g.activeWord || g.alignmentRows);
    // The raw value has to match exactly: "wordbyword" differs from the real one in case alone and
    // still does not count, and an unknown value is treated as no word timing.
    for (const char* timing : {"bounce", "wordbyword", "nonsense"}) {
        text.animationTimingRawValue = QString::fromLatin1(timing);
        EXPECT_FALSE(annotationStyleGroups(text, true, false).activeWord) << timing;
    }
    text.animationTimingRawValue = QStringLiteral("wordByWord");
    text.textBoxWidthNormalized = 0.4;
    g = annotationStyleGroups(text, true, false);
    EXPECT_TRUE(g.activeWord);
    EXPECT_TRUE(g.alignmentRows);
}

TEST(AnnotationInspectorAnimation, RowsFollowTextStartModeAndTiming)
{
    EditorAnnotation text = test::textAnnotation(0, 2);
    EXPECT_EQ(annotationAnimationRows(shape(EditorTool::rectangle), false),
              (AnnotationAnimationRowSet{false, false, false}));
    // With no start mode set yet, text gets the first of the three rows alone, while the rectangle
    // above gets none.
    EXPECT_EQ(annotationAnimationRows(text, true), (AnnotationAnimationRowSet{true, false, false}));
    text.textStartAnimationModeRawValue = QStringLiteral("all");
    EXPECT_FALSE(annotationAnimationRows(text, true).delay);
    // The delay row depends on the mode: "all" goes without it, letterByLetter has it.
    text.textStartAnimationModeRawValue = QStringLiteral("letterByLetter");
    EXPECT_TRUE(annotationAnimationRows(text, true).delay);
    text.animationTimingRawValue = QStringLiteral("wordByWord");
    EXPECT_TRUE(annotationAnimationRows(text, true).wordTimings);
}

TEST(AnnotationInspectorAnimation, StartValuesClampAndClearAtTheirDefault)
{
    const auto& rows = transitionStartFieldRows();
    ASSERT_EQ(rows.size(), 5u);
    // The iterator is dereferenced without a check, so a field asked for here must be among the
    // five rows.
    const auto row = [&](TransitionStartField field) {
        return *std::ranges::find(rows, field, &TransitionStartFieldRow::field);
    };
    struct Case {
        TransitionStartField field;
        double written;
        std::optional<double> stored;
    };
    // A value within a small tolerance of the default is stored as nothing: 5.00005 clears the
    // vertical offset, whose default is 5, while 5.001 is kept. Values outside the range are
    // pulled to its end, as 300 to 200 and -3 to -2.
    const Case cases[] = {
        {TransitionStartField::verticalOffset, 5, std::nullopt},
        {TransitionStartField::verticalOffset, 5.00005, std::nullopt},
        {TransitionStartField::verticalOffset, 5.001, 5.001},
        {TransitionStartField::horizontalOffset, 300, 200},
        {TransitionStartField::scale, -3, -2},
        {TransitionStartField::blur, 10, std::nullopt},
        {TransitionStartField::opacity, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        // The result has two layers: an empty outer optional means the input was refused, an empty
        // inner one means the field is cleared because it is at its default. The assertion tests
        // the outer layer, which has to hold before the dereference below.
        const auto stored = storedTransitionStartValue(row(c.field), c.written);
        ASSERT_TRUE(stored) << c.written;
        EXPECT_EQ(*stored, c.stored) << c.written;
    }
    // NaN cannot be clamped to a range, so it is refused in the outer layer rather than taken as a
    // request to clear the field.
    EXPECT_FALSE(
        storedTransitionStartValue(row(TransitionStartField::horizontalOffset), std::nan("")));
}

TEST(AnnotationInspectorAnimation, DurationSpanStaysWithinTheVisibleDuration)
{
    // A 0.3 s caption: slider 0…0.3, reset 0.3 rather than the caption default 0.5.
    const auto caption = test::captionAnnotation(1, 0.3, QStringLiteral("Hi"), {});
    auto span = annotationAnimationDurationSpan(caption, 10);
    EXPECT_NEAR(span.maximum, 0.3, 1e-9);
    EXPECT_NEAR(span.reset, 0.3, 1e-9);
    // Three seconds leave room for the caption default, so the reset stays at 0.5 instead of being
    // cut to the duration.
    EXPECT_NEAR(
        annotationAnimationDurationSpan(test::captionAnnotation(1, 3, QStringLiteral("Hi"), {}), 10)
            .reset,
        0.5, 1e-9);
    // Plain text defaults to no animation; a tiny annotation still gets a 0.05 s slider.
    EXPECT_EQ(annotationAnimationDurationSpan(test::textAnnotation(0, 2), 10).reset, 0);
    // Here the lower bound wins over the visible duration: 0.01 s is raised to 0.05.
    EXPECT_NEAR(annotationAnimationDurationSpan(test::textAnnotation(0, 0.01), 10).maximum, 0.05,
                1e-9);
}

TEST(AnnotationContainerPicker, NearestPositionKeepsTheEarlierOnATie)
{
    // The rectangle spans x from 20 to 220 and y from 20 to 120, and the anchors lie on its
    // corners, edge middles and centre, which puts centerRight at (220, 70).
    const QRectF inner(20, 20, 200, 100);
    const auto at = [&](AnnotationContainerPosition p) {
        return annotationContainerAnchorPoint(p, inner);
    };
    using P = AnnotationContainerPosition;
    EXPECT_EQ(at(P::topLeft), QPointF(20, 20));
    EXPECT_EQ(at(P::bottomRight), QPointF(220, 120));
    EXPECT_EQ(at(P::centerRight), QPointF(220, 70));
    // The point (70, 20) is 50 away from both anchors, so the order of the positions decides.
    EXPECT_EQ(nearestAnnotationContainerPosition((at(P::topLeft) + at(P::top)) / 2, inner),
              P::topLeft);
    // At (170, 95) four anchors tie at about 55.9: the centre, the right middle, the bottom middle
    // and the bottom right corner. The centre comes first among them.
    EXPECT_EQ(nearestAnnotationContainerPosition((at(P::center) + at(P::bottomRight)) / 2, inner),
              P::center);
    // Points outside the rectangle still get an answer, the nearest corner in these two cases.
    EXPECT_EQ(nearestAnnotationContainerPosition({-40, -300}, inner), P::topLeft);
    EXPECT_EQ(nearestAnnotationContainerPosition({500, 400}, inner), P::bottomRight);
    // Each anchor must be its own nearest position. The cast relies on the nine positions being
    // numbered 0 to 8 without gaps.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(nearestAnnotationContainerPosition(at(P(i)), inner), P(i));

    // A margin of 20 on each side leaves 276 - 40 = 236 by 112 - 40 = 72.
    EXPECT_EQ(annotationContainerPickerInnerRect({276, 112}), QRectF(20, 20, 236, 72));
    // Here the margins would leave -10 each way; the size stops at 1, so the rectangle does not
    // become empty or inverted.
    EXPECT_EQ(annotationContainerPickerInnerRect({30, 30}), QRectF(20, 20, 1, 1));
    EXPECT_EQ(annotationContainerPositionTitle(P::bottomRight), "Bottom Right");
}

TEST(CaptionPresetTiles, MiniatureFollowsThePresetsPlateStrokeAndShadow)
{
    // Everything that could make the plate visible is turned off, yet the tile must keep a faint
    // fill and a thin border to be seen at all.
    CaptionStyleSettings clear;
    clear.backgroundColor = {0, 0, 0, 0};
    clear.strokeWidth = 0;
    clear.shadowStrength = 0;
    clear.cornerRadius = 40;
    auto look = captionStylePresetTileLook(clear);
    EXPECT_NEAR(look.fill.alphaF(), 0.05, 0.01);
    EXPECT_NEAR(look.border.alphaF(), 0.12, 0.01);
    EXPECT_EQ(look.borderWidth, 1);
    // The preset's radius is not copied: 40 comes out as 18 here, and 4 as 10 further down.
    EXPECT_EQ(look.cornerRadius, 18);
    EXPECT_EQ(look.shadowRadius, 0);

    CaptionStyleSettings stroked;
    stroked.strokeColor = {1, 0, 0, 1};
    stroked.strokeWidth = 10; // 4.2 points, capped at 2.2
    stroked.shadowStrength = 90;
    stroked.cornerRadius = 4;
    look = captionStylePresetTileLook(stroked);
    // An opaque stroke colour is drawn at 0.9, well above the faint border of a preset without a
    // stroke.
    EXPECT_NEAR(look.border.alphaF(), 0.9, 0.01);
    EXPECT_EQ(look.borderWidth, 2.2);
    EXPECT_EQ(look.cornerRadius, 10);
    EXPECT_NEAR(look.shadowOpacity, 0.4, 1e-9);
    EXPECT_EQ(look.shadowRadius, 2);
    // A plate with a background but no stroke keeps a fainter border.
    stroked.strokeWidth = 0;
    EXPECT_NEAR(captionStylePresetTileLook(stroked).border.alphaF(), 0.08, 0.01);

    // A preset without a family sets its title at 11 points in the mapped weight.
    EXPECT_EQ(captionStylePresetPreviewPointSize(CaptionStyleSettings{.fontName = std::nullopt}),
              11);
    // A family that is present but empty is not the same as none: it takes the other size, 10.5.
    EXPECT_EQ(captionStylePresetPreviewPointSize(CaptionStyleSettings{.fontName = QString()}),
              10.5);
    // The weights need not hit a step exactly. Both ends level off: 0.62 gives no more than Bold,
    // and -0.8 no less than Light.
    const std::pair<double, QFont::Weight> weights[] = {
        {0.62, QFont::Bold}, {0.4, QFont::Bold},   {0.3, QFont::DemiBold}, {0.23, QFont::Medium},
        {0, QFont::Normal},  {-0.4, QFont::Light}, {-0.8, QFont::Light}};
    for (const auto& [weight, expected] : weights)
        EXPECT_EQ(captionStylePresetPreviewFontWeight(weight), expected) << weight;
}

TEST(AnnotationColours, PresetsAndTheRingRule)
{
    const auto colours = annotationColorPresets();
    ASSERT_EQ(colours.size(), 20u);
    EXPECT_EQ(colours[0], QColor(Qt::white));
    EXPECT_EQ(colours[1], QColor(Qt::black));
    EXPECT_NEAR(colours[19].greenF(), 0.79, 0.001);
    // The match has a tolerance: a shift of 0.005 in red, a little over one step of 255, is still
    // the same colour.
    QColor nearly = colours[2];
    nearly.setRedF(nearly.redF() + 0.005);
    EXPECT_TRUE(isSameAnnotationColor(colours[2], nearly));
    // Alpha counts in the comparison too, so the same red, green and blue at half opacity are
    // another colour.
    QColor translucent = colours[2];
    translucent.setAlphaF(0.5);
    EXPECT_FALSE(isSameAnnotationColor(colours[2], translucent));
}

} // namespace
} // namespace frambolt
