/*
 * Checks, on hand-made values and without planning a timeline, the functions that cut a time range
 * into slices, fit slices to the frame grid, clamp an instruction's values and name a static
 * background for caching. The slice tests go from single boundaries to whole ranges: annotations,
 * cameras and words give the cut points, and normalisation turns uneven slices into a gapless run
 * of whole frames. The key tests compare looks that differ in one respect, to show which changes
 * must give a new key and which must not.
 */
#include "export/planning/export_instruction.h"
#include "export/planning/export_instruction_boundaries.h"
#include "export/rendering/static_background_cache_key.h"

#include "export_planning_fixture.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace frambolt {
namespace {

MediaTime at600(double seconds)
{
    return MediaTime::fromSeconds(seconds);
}
ExportTimeRange span(double from, double to)
{
    // Takes an end, not a duration. Both ends are converted before subtracting, so two spans that
    // share an end value meet exactly.
    return {at600(from), at600(to) - at600(from)};
}
ExportTimeRange frames30(int64_t from, int64_t to)
{
    // The end frame is exclusive: frames30(31, 60) starts at frame 31 and lasts 29 frames.
    return {MediaTime(from, 30), MediaTime(to - from, 30)};
}

ZelAnnotation annotation(double start, double duration)
{
    return test::rectangleAnnotation(start, duration);
}

// --- slice boundaries ------------------------------------------------------------------------

TEST(ExportInstructionBoundaries, SlicesFollowAnnotationsAndCameras)
{
    EXPECT_EQ(annotationInstructionRanges(span(0, 10), {annotation(2, 2)}, {}, {}, 10),
              (std::vector{span(0, 2), span(2, 4), span(4, 10)}));

    // Within 0.0001 s of the range start adds nothing; boundaries 0.00008 s apart merge.
    EXPECT_EQ(annotationInstructionRanges(span(1, 5), {annotation(1.00005, 1)}, {}, {}, 10),
              (std::vector{span(1, 2.00005), span(2.00005, 5)}));
    // The starts at 1 and 1.00008 become one cut at 1, while the ends at 2 and 4.00008 are far
    // enough apart to stay separate cuts.
    EXPECT_EQ(annotationInstructionRanges(span(0, 5), {annotation(1, 1), annotation(1.00008, 3)},
                                          {}, {}, 10),
              (std::vector{span(0, 1), span(1, 2), span(2, 4.00008), span(4.00008, 5)}));

    // A camera of 0.01 s still gets a slice of 0.05 s, from 3 to 3.05.
    TimelineClip camera;
    camera.startTime = 3;
    camera.duration = 0.01;
    EXPECT_EQ(annotationInstructionRanges(span(0, 5), {}, {camera}, {}, 10),
              (std::vector{span(0, 3), span(3, 3.05), span(3.05, 5)}));

    // Extra boundaries cut only ranges that have annotations or cameras, and only inside.
    EXPECT_EQ(annotationInstructionRanges(span(0, 5), {}, {}, {2.5}, 10),
              (std::vector{span(0, 5)}));
    // 0.0001 and 4.9999 lie too close to the ends of the range to cut it, so 2.5 is the one cut
    // left.
    EXPECT_EQ(
        annotationInstructionRanges(span(0, 5), {annotation(0, 5)}, {}, {0.0001, 4.9999, 2.5}, 10),
        (std::vector{span(0, 2.5), span(2.5, 5)}));
    // An empty range gives no slices, even under an annotation that spans it.
    EXPECT_TRUE(annotationInstructionRanges(span(2, 2), {annotation(0, 5)}, {}, {}, 10).empty());
}

TEST(ExportInstructionBoundaries, TransitionsAreCutAtEveryFrame)
{
    // Shown from 2 to 6 s. The intro starts at once and runs to 2.5 s; the outro starts at the
    // very end, so it has no length and adds 6.0 twice without inner steps.
    ZelAnnotation intro = annotation(2, 4);
    intro.animationDuration = 0.5;
    intro.transitionInStartNormalized = 0;
    intro.transitionOutStartNormalized = 1;
    std::vector<double> expected{2.0, 2.5, 6.0, 6.0};
    // Inner cuts follow the four ends, one per frame. The fifteenth step would land on 2.5, which
    // is already listed, so there are 14. The result is compared by index, which makes this
    // unsorted order part of the check.
    for (int k = 1; k <= 14; ++k)
        expected.push_back(2.0 + k / 30.0);
    const auto got = annotationTransitionBoundaries(intro, 10, 1.0 / 30);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-9) << i;

    // Steps shorter than 1/120 s are taken as 1/120 s: 59 inner steps of 0.5 s.
    EXPECT_EQ(annotationTransitionBoundaries(intro, 10, 0.001).size(), 4u + 59u);
}

TEST(ExportInstructionBoundaries, WordByWordCaptionsAreCutAtEveryWord)
{
    ZelAnnotation caption = annotation(1, 2);
    caption.toolRawValue = QStringLiteral("text");
    caption.geometry = ZelAnnotationGeometry::text(ZelPoint{0.5, 0.5}, "one two three");
    caption.animationTimingRawValue = QStringLiteral("wordByWord");
    // Word times count from the caption's start at 1 s, so the words begin at 1.0, 1.5 and 2.2.
    // Without a time of its own to end at, a word lasts until the next one begins, and the last
    // until the caption ends at 3.0. Each inner cut thus appears twice, as an end and as a start.
    caption.wordAnimationTimings = std::vector<CaptionWordTiming>{
        {"one", 0.0, std::nullopt}, {"two", 0.5, std::nullopt}, {"three", 1.2, std::nullopt}};
    EXPECT_EQ(annotationWordAnimationBoundaries(caption, 10),
              (std::vector<double>{1.0, 1.5, 1.5, 2.2, 2.2, 3.0}));
    caption.isHidden = true;
    EXPECT_TRUE(annotationWordAnimationBoundaries(caption, 10).empty());
}

// --- frame grid ----------------------------------------------------------------------------------

struct NormalisationCase {
    const char* name;
    std::vector<ExportTimeRange> given;
    ExportTimeRange range;
    std::vector<ExportTimeRange> expected;
    // How many corrections the function is expected to count while it fits the given slices.
    int adjustments;
};

// Starts snap down to a frame and ends snap up: 1.01 s is frame 30.3, so a slice ending there ends
// at frame 31 and one starting there starts at frame 30. The overlap this makes is settled in
// favour of the earlier slice, and the later one starts at frame 31.
TEST(ExportInstructionTimeline, SnapsSlicesToTheFrameGridWithoutGapsOrOverlaps)
{
    const NormalisationCase cases[] = {
        {"snapped, then grown to the end", {span(0.01, 1.01)}, span(0, 2), {frames30(0, 60)}, 2},
        {"the later start moves to the cursor",
         {span(0, 1.01), span(1.01, 2)},
         span(0, 2),
         {frames30(0, 31), frames30(31, 60)},
         3},
        {"a slice snapped to nothing is dropped",
         {span(0, 1.01), span(1.01, 1.02), span(1.02, 2)},
         span(0, 2),
         {frames30(0, 31), frames30(31, 60)},
         5},
        {"after the end nothing is counted",
         {span(0, 2), span(1, 2), span(1.5, 2)},
         span(0, 2),
         {frames30(0, 60)},
         0},
        {"a gap grows the earlier slice",
         {span(0, 0.5), span(1, 2)},
         span(0, 2),
         {frames30(0, 30), frames30(30, 60)},
         1},
        {"only outside: stretched over the range", {span(3, 4)}, span(0, 2), {span(0, 2)}, 2},
        {"an empty range", {span(0, 1), span(1, 2)}, span(1, 1), {}, 2},
    };
    for (const NormalisationCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ExportInstruction> given;
        for (const ExportTimeRange& range : c.given)
            given.push_back(ExportInstruction{.timeRange = range});
        const auto got = normalizedExportInstructionTimeline(given, c.range, 30);
        std::vector<ExportTimeRange> ranges;
        std::vector<std::shared_ptr<const ExportInstruction>> shared;
        for (const ExportInstruction& instruction : got.instructions) {
            ranges.push_back(instruction.timeRange);
            shared.push_back(std::make_shared<const ExportInstruction>(instruction));
        }
        EXPECT_EQ(ranges, c.expected);
        EXPECT_EQ(got.adjustments, c.adjustments);
        // Coverage must hold whenever slices are expected. For the empty range there are none, and
        // an empty list does not count as covering it.
        EXPECT_EQ(instructionsCoverRange(shared, c.range, 30), !c.expected.empty());
    }
}

TEST(ExportInstruction, BuiltValuesAreClampedToTheirRanges)
{
    ExportInstruction instruction;
    // Each value starts outside its limits. Negative lengths, widths and radii rise to 0, the
    // reference duration to 0.05, and the playback rate is held between 0.5 and 8.
    instruction.mainAnimationDuration = -1;
    instruction.windowStrokeWidth = -2;
    instruction.backgroundBlurRadius = -3;
    instruction.zoomReferenceDuration = 0;
    instruction.zoomPlaybackRate = 20;
    instruction.mainSceneTransitionDuration = -1;
    clampInstructionValues(instruction);
    EXPECT_EQ(instruction.mainAnimationDuration, 0);
    EXPECT_EQ(instruction.windowStrokeWidth, 0);
    EXPECT_EQ(instruction.backgroundBlurRadius, 0);
    EXPECT_EQ(instruction.zoomReferenceDuration, 0.05);
    EXPECT_EQ(instruction.zoomPlaybackRate, 8);
    EXPECT_EQ(instruction.mainSceneTransitionDuration, 0.0);
    // The second pass tests the lower limit of the rate, and that an absent transition duration
    // stays absent instead of becoming 0.
    instruction.zoomPlaybackRate = 0.1;
    instruction.mainSceneTransitionDuration.reset();
    clampInstructionValues(instruction);
    EXPECT_EQ(instruction.zoomPlaybackRate, 0.5);
    EXPECT_FALSE(instruction.mainSceneTransitionDuration);
}

// --- static background key -----------------------------------------------------------------------

ZelEditorState wallpaperLook()
{
    // Sets no uploaded picture and no gradient colours; the test of absent values relies on that.
    ZelEditorState look;
    look.backgroundModeRawValue = "Wallpaper";
    look.selectedWallpaperPresetID = "sunrise";
    look.backgroundBlur = 4;
    return look;
}

TEST(StaticExportBackgroundCacheKey, NamesEveryInputOfTheBackgroundAndNothingElse)
{
    const ZelEditorState base = wallpaperLook();
    const auto key = [](QSizeF stage, const ZelEditorState& look) {
        return staticExportBackgroundCacheKey(stage, look);
    };
    const QSizeF stage(1920, 1080);
    // Has to hold first: two absent keys would compare equal, and the equality checks below would
    // pass without proving anything.
    ASSERT_TRUE(key(stage, base));
    // The stage size is rounded to whole pixels: 1919.6 becomes 1920 and shares the key, while
    // 1919.4 becomes 1919 and does not.
    EXPECT_EQ(key(QSizeF(1919.6, 1080), base), key(stage, base));
    EXPECT_NE(key(QSizeF(1919.4, 1080), base), key(stage, base));

    // Zoom, annotations and padding do not alter the background picture, so looks that differ in
    // these alone share one cached entry.
    ZelEditorState zoomed = base;
    zoomed.mediaZoomKeyframes.push_back(ZelZoomKeyframe{});
    zoomed.annotations.push_back(annotation(0, 1));
    zoomed.paddingAmount = base.paddingAmount + 10;
    EXPECT_EQ(key(stage, zoomed), key(stage, base));

    ZelEditorState blurred = base;
    blurred.backgroundBlur = 5;
    EXPECT_NE(key(stage, blurred), key(stage, base));
    // The gradient rotation counts even though the look is in wallpaper mode.
    ZelEditorState gradientChanged = base;
    gradientChanged.gradientAngularRotationDegrees = 45;
    EXPECT_NE(key(stage, gradientChanged), key(stage, base));

    // Both paths name the same file, so the key must be built from the cleaned path.
    ZelEditorState dotted = base;
    dotted.uploadedBackgroundURL = QUrl::fromLocalFile("/tmp/dir/./a.png");
    ZelEditorState plain = base;
    plain.uploadedBackgroundURL = QUrl::fromLocalFile("/tmp/dir/a.png");
    EXPECT_EQ(key(stage, dotted), key(stage, plain));

    // A video background changes over time, so it gets no static key at all.
    ZelEditorState video = base;
    video.backgroundModeRawValue = "Video";
    EXPECT_FALSE(key(stage, video));
}

TEST(StaticExportBackgroundCacheKey, LeavesAbsentValuesOut)
{
    const auto descriptor =
        staticExportBackgroundCacheDescriptor(QSizeF(640, 360), wallpaperLook());
    ASSERT_TRUE(descriptor);
    const auto json = nlohmann::json::parse(descriptor->encoded().toStdString());
    // Pins the number of fields, so adding an input to the descriptor means changing this count.
    // Absent values are left out altogether, not written as null.
    EXPECT_EQ(json.size(), 19u);
    for (const char* absent :
         {"uploadedBackgroundURL", "gradientPrimaryColor", "gradientSecondaryColor"})
        EXPECT_FALSE(json.contains(absent)) << absent;
    EXPECT_EQ(json["stageWidth"], 640);
    EXPECT_EQ(json["backgroundColor"].size(), 4u);
}

} // namespace
} // namespace frambolt
