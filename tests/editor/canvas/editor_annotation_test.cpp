/*
 * Checks the conversion between stored annotation records and the editor's working annotations,
 * along with the rules that normalise timing, reference size and caption anchors. Records are read
 * into working annotations, edited and serialised again, and those whose tool cannot be read are
 * merged back from the original list. The remaining tests feed edge values straight to the helper
 * functions and compare the results with worked numbers.
 */
#include "editor/model/canvas/editor_annotation.h"

#include "editor/support/timeline_editing_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace frambolt {
namespace {

using test::textAnnotation;

// Overwrites the tool string after serialising, which allows a record to carry a name that no
// EditorTool value would produce.
ZelAnnotation recordWithTool(const QString& tool)
{
    ZelAnnotation record = serializeAnnotation(textAnnotation(1, 2));
    record.toolRawValue = tool;
    return record;
}

TEST(EditorAnnotationForm, RoundTripsStoredFieldsAndRepairsWhatTheRecordAllows)
{
    EditorAnnotation rect = textAnnotation(1, 2);
    rect.tool = EditorTool::rectangle;
    // The negative width is stored as its magnitude, 40, while the origin stays at 0.1 and is not
    // shifted to the other edge.
    rect.geometry = AnnotationGeometry::rect({0.1, 0.2, -40, 30});
    rect.textStrokeColor = RGBAColorData{0.25, 0.5, 0.75, 1};
    rect.wordAnimationTimings = std::vector<CaptionWordTiming>{{QStringLiteral("hi"), 0.1, 0.4}};
    const ZelAnnotation stored = serializeAnnotation(rect);
    EXPECT_EQ(stored.toolRawValue, QStringLiteral("rectangle"));
    EXPECT_EQ(stored.geometry, ZelAnnotationGeometry::rect({0.1, 0.2, 40, 30}));
    EXPECT_FALSE(stored.isHidden.has_value()) << "a visible annotation stores no isHidden";
    EXPECT_EQ(stored.textStrokeColor, rect.textStrokeColor);

    auto back = deserializeAnnotation(stored);
    ASSERT_TRUE(back);
    // Comparing whole records also covers the stroke colour and word timings set above, since a
    // field lost on reading would be missing from the second record.
    EXPECT_EQ(serializeAnnotation(*back), stored);
    back->isHidden = true;
    EXPECT_EQ(serializeAnnotation(*back).isHidden, std::optional(true));

    ZelAnnotation outOfRange = stored;
    // Channels are limited to 0 to 1 on reading: red 1.2 becomes 1 and alpha -0.5 becomes 0, while
    // the values in range stay as they are.
    outOfRange.color = {1.2, 0.5, 0.5, -0.5};
    const auto clamped = deserializeAnnotation(outOfRange);
    EXPECT_EQ(clamped->color, (RGBAColorData{1, 0.5, 0.5, 0}));
}

TEST(EditorAnnotationForm, UnknownToolsStayOutOfTheWorkingListButAreWrittenBackVerbatim)
{
    ZelEditorState state = test::minimalEditorState();
    const ZelAnnotation first = recordWithTool(QStringLiteral("text"));
    // Tool names are matched with their case, so "Text" is unknown although "text" is read.
    const ZelAnnotation unknown = recordWithTool(QStringLiteral("Text"));
    const ZelAnnotation last = recordWithTool(QStringLiteral("blur"));
    state.annotations = {first, unknown, last};

    auto working = editorAnnotations(state, {});
    ASSERT_EQ(working.size(), 2u);
    EXPECT_EQ(working[0].id, first.id);
    EXPECT_EQ(working[1].id, last.id);

    // The editor moves the last one; writing back keeps the unreadable record in its place.
    working[1].startTime = 7;
    // The merge needs the original list as its second argument, because the working list no longer
    // holds the unknown record or its position. The edited last record moves from index 1 back to
    // index 2.
    const auto written =
        keepingUnreadableAnnotations(serializeAnnotations(working), state.annotations);
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[1], unknown);
    EXPECT_EQ(written[2].startTime, std::optional(7.0));
    EXPECT_TRUE(editorAnnotations(test::minimalEditorState(), {}).empty());
}

TEST(EditorAnnotationForm, ResolvedTimingStaysOnTheTimeline)
{
    struct Case {
        std::optional<double> start;
        std::optional<double> duration;
        double timeline;
        AnnotationResolvedTiming expected;
    };
    // A timeline of 0 or NaN counts as 0.1 s, and a duration is at least 0.05 s. A start is held
    // between 0 and 0.05 s before the end, so 9.99 on a 10 s timeline becomes 9.95 and its 5 s
    // shrink to 0.05. Without a duration the annotation runs to the end: from 4, that is 6 s.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 0, {0, 0.1, 0.1}},
        {9.99, 5, 10, {9.95, 0.05, 10}},
        {-3, 1, 10, {0, 1, 1}},
        {2, 0.01, 10, {2, 0.05, 2.05}},
        {4, std::nullopt, 10, {4, 6, 10}},
        {1, 1, std::nan(""), {0.05, 0.05, 0.1}},
    };
    for (const Case& c : cases) {
        EditorAnnotation annotation = textAnnotation(0, 0);
        annotation.startTime = c.start;
        annotation.duration = c.duration;
        const auto timing = resolvedAnnotationTiming(annotation, c.timeline);
        EXPECT_NEAR(timing.start, c.expected.start, 1e-9);
        EXPECT_NEAR(timing.duration, c.expected.duration, 1e-9);
        EXPECT_NEAR(timing.end, c.expected.end, 1e-9);
    }
}

TEST(EditorAnnotationForm, ReferenceWidthFollowsTheStoredRatio)
{
    // The height stays 1080 and the width follows the ratio: 1080 * 9 / 16 = 607.5. The ratio 2:1
    // yields 1920, not the 2160 its proportions would give.
    EXPECT_EQ(annotationReferenceSize(QStringLiteral("9:16")), QSizeF(607.5, 1080));
    EXPECT_EQ(annotationReferenceSize(QStringLiteral("4:3")), QSizeF(1440, 1080));
    EXPECT_EQ(annotationReferenceSize(QStringLiteral("2:1")), QSizeF(1920, 1080));
}

// Captions are grouped by source clip, and the first in list order decides the anchor for its
// group, replacing any value a later one holds.
TEST(EditorAnnotationForm, CanvasCaptionsOfOneSourceShareTheirFirstCaptionsAnchor)
{
    const QUuid sourceA = QUuid::createUuid();
    const QUuid sourceB = QUuid::createUuid();
    auto caption = [](std::optional<QUuid> source, double y) {
        EditorAnnotation annotation = textAnnotation(0, 1);
        annotation.roleRawValue = QStringLiteral("caption");
        annotation.sourceClipID = source;
        annotation.geometry = AnnotationGeometry::text({0.5, y}, QStringLiteral("word"));
        annotation.fontSize = 45; // 54 high at 1080
        return annotation;
    };
    EditorAnnotation a1 = caption(sourceA, 0.8);
    // Lies above the valid range, so the whole group of source A receives 1.0.
    a1.textBottomAnchorNormalized = 1.7;
    EditorAnnotation a2 = caption(sourceA, 0.1);
    EditorAnnotation b1 = caption(sourceB, 0.9);
    EditorAnnotation b2 = caption(sourceB, 0.2);
    // This value is discarded, because b1 comes first and has no anchor of its own; one is worked
    // out from b1's position.
    b2.textBottomAnchorNormalized = 0.3;
    EditorAnnotation layerAnchored = caption(sourceA, 0.5);
    layerAnchored.textBottomMarginAnchorRawValue = QStringLiteral("layer");
    EditorAnnotation loose1 = caption(std::nullopt, 0.5);
    EditorAnnotation loose2 = caption(std::nullopt, 0.1);

    const auto result =
        normalizedCaptionBottomAnchors({a1, a2, b1, b2, layerAnchored, loose1, loose2},
                                       {1920, 1080}, {1920, 1080}, test::measureTextBoxByLines);
    EXPECT_EQ(result[0].textBottomAnchorNormalized, std::optional(1.0));
    EXPECT_EQ(result[1].textBottomAnchorNormalized, std::optional(1.0));
    // 1 − 0.9 − 54 / 2160
    EXPECT_NEAR(*result[2].textBottomAnchorNormalized, 0.075, 1e-9);
    // The caption's y is its centre, so half its height, 54 / 2160 = 0.025, is taken off as well
    // as y itself.
    EXPECT_NEAR(*result[3].textBottomAnchorNormalized, 0.075, 1e-9);
    // A caption anchored to the layer stays out of the grouping, even though it shares source A.
    EXPECT_FALSE(result[4].textBottomAnchorNormalized.has_value());
    // Captions without a source form one group of their own: 1 - 0.5 - 0.025 = 0.475 from loose1
    // also applies to loose2, whose own position would give 0.875.
    EXPECT_NEAR(*result[5].textBottomAnchorNormalized, 0.475, 1e-9);
    EXPECT_NEAR(*result[6].textBottomAnchorNormalized, 0.475, 1e-9);
}

} // namespace
} // namespace frambolt
