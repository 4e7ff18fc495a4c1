/*
 * Checks the arithmetic that decides where a pasted layer lands: its start, its length, its place
 * among the screen clips, the clip that receives it and the playhead position afterwards. Most
 * tests run a table of numbers through the placement functions, and where one result feeds the
 * next they are chained as a paste would do it, for example start, then duration, then playback
 * time. Times are in seconds on the timeline unless they are called local, in which case they
 * count from the start of the owning clip.
 */
#include "editor/model/clipboard/editor_layer_paste_placement.h"

#include "editor/support/editor_test_support.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Sums such as 5 - 0.05 have no exact binary value, so derived times are compared with this
// tolerance.
constexpr double kPlacementEps = 1e-9;

// Spans are written as start and end, while screenClip takes a start and a duration, hence the
// subtraction: {5, 8} becomes a clip at 5 that lasts 3.
std::vector<TimelineClip> clipsAt(std::initializer_list<std::pair<double, double>> spans)
{
    std::vector<TimelineClip> clips;
    for (const auto& [start, end] : spans)
        clips.push_back(test::screenClip(start, end - start));
    return clips;
}

TEST(EditorLayerPastePlacementTest, ItemsArePastedAtThePlayheadOrTheCopiedOffsetInsideTheClip)
{
    // A playhead on the clip wins over the copied offset; otherwise the offset is added to the
    // clip start, as in 10 + 1.5 = 11.5. Either way the start stays at least 0.05 s before the
    // clip end: an offset of 9 in a clip from 10 to 15 would give 19 and is held at 14.95.
    const struct {
        const char* name;
        double clipStart, clipDuration;
        std::optional<double> localStart;
        double playhead, copiedDuration;
        double start, duration;
    } cases[] = {
        {"playhead on the clip", 0, 5, 1, 2, 1, 2, 1},
        {"playhead 0.02 s before the end", 0, 5, std::nullopt, 4.98, 1, 4.95, 0.05},
        {"playhead elsewhere: copied offset", 10, 5, 1.5, 30, 1, 11.5, 1},
        {"offset past the end stays inside", 10, 5, 9, 30, 3, 14.95, 0.05},
        {"negative offset counts as 0", 10, 5, -2, 30, 1, 10, 1},
        {"8 s item 1 s before the end", 0, 10, std::nullopt, 9, 8, 9, 1},
        {"8 s item at a long clip's start", 0, 10, 0, 20, 8, 0, 8},
        {"8 s item at a short clip's start", 0, 5, 0, 20, 8, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TimelineClip clip = test::screenClip(c.clipStart, c.clipDuration);
        const double start =
            layerPasteStart(clip, c.localStart, kLayerPasteMinimumDuration, c.playhead);
        EXPECT_NEAR(start, c.start, kPlacementEps);
        // The length is cut to what remains of the clip after the start: 8 s pasted at 9 in a clip
        // that ends at 10 leaves 1 s.
        EXPECT_NEAR(layerPasteDuration(clip, start, c.copiedDuration), c.duration, kPlacementEps);
        const double playhead = layerPastePlaybackTime(clip, start);
        EXPECT_GE(playhead, c.clipStart);
        // The end is exclusive, because a playhead exactly on it would no longer be on this clip.
        EXPECT_LT(playhead, c.clipStart + c.clipDuration);
    }
}

TEST(EditorLayerPastePlacementTest, AScreenLayerGoesAfterTheLayerUnderThePlayhead)
{
    // The clips touch, so a boundary belongs to the later one: playhead 5 counts as the second
    // clip, giving index 2 and start 8. Playhead 12 is at the end of the last clip and appends.
    const auto clips = clipsAt({{0, 5}, {5, 8}, {8, 12}});
    const struct {
        double playhead;
        std::size_t index;
        double start;
    } cases[] = {{6, 2, 8}, {5, 2, 8}, {12, 3, 12}, {0, 1, 5}, {11.999, 3, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.playhead);
        const std::size_t index = screenLayerPasteInsertionIndex(clips, c.playhead);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(screenLayerPasteStart(clips, index), c.start);
    }
    // With no clips, index 0 and start 0 must come back without any neighbour being looked up.
    EXPECT_EQ(screenLayerPasteInsertionIndex({}, 3), 0u);
    EXPECT_EQ(screenLayerPasteStart({}, 0), 0);
    auto tiny = clipsAt({{0, 10}});
    tiny.push_back(test::screenClip(10, 0.05));
    // The last clip really ends at 10.05, but the expected start is 10.1, so a very short
    // neighbour does not pull the new layer right up to its end.
    EXPECT_NEAR(screenLayerPasteStart(tiny, 2), 10.1, kPlacementEps);
}

TEST(EditorLayerPastePlacementTest, ThePlayheadLandsInsideThePastedLayersIntro)
{
    const TimelineClip clip = test::screenClip(20, 4);
    // The clip spans 20 to 24. A position of 0.5 is 2 s in, plus 0.6 s of animation gives 22.6. An
    // animation of 2 s moves the playhead by just 1 s. The last row would reach the end at 24 and
    // is held slightly before it, and its negative animation adds nothing.
    const struct {
        std::optional<double> animation;
        std::optional<double> introPosition;
        bool incoming;
        double expected;
    } cases[] = {
        {0.6, std::nullopt, false, 20.6},
        {2, std::nullopt, false, 21},
        {std::nullopt, std::nullopt, false, 20.001},
        {0.6, std::nullopt, true, 20.001},
        {0.6, 0.5, false, 22.6},
        {-1, 2, false, 23.9999},
    };
    for (const auto& c : cases) {
        ZelEditorState state = test::minimalEditorState();
        state.layerAnimationDuration = c.animation;
        state.layerTransitionInStartNormalized = c.introPosition;
        EXPECT_NEAR(screenLayerPastePlaybackTime(clip, state, c.incoming), c.expected, kPlacementEps);
    }
}

TEST(EditorLayerPastePlacementTest, ACaptionGoesToTheClipItOverlapsMostTiesToTheLaterOne)
{
    // The caption from 4 to 6 covers 1 s of both clips, so the later one wins. With the border at
    // 5.5 the shares are 1.5 s and 0.5 s, and the earlier one does.
    const auto tie = clipsAt({{0, 5}, {5, 9}});
    EXPECT_EQ(targetScreenClipForPastedCaption(4, 6, tie)->id, tie[1].id);
    const auto uneven = clipsAt({{0, 5.5}, {5.5, 9}});
    EXPECT_EQ(targetScreenClipForPastedCaption(4, 6, uneven)->id, uneven[0].id);
    // Even an overlap of 0.00004 s has to beat a clip that is not touched at all.
    const auto apart = clipsAt({{0, 2}, {10, 12}});
    EXPECT_EQ(targetScreenClipForPastedCaption(10.00001, 10.00005, apart)->id, apart[1].id);
    EXPECT_EQ(targetScreenClipForPastedCaption(4, 6, {}), nullptr);
}

TEST(EditorLayerPastePlacementTest, ZoomKeyframesMoveBetweenZoomTimeAndPlaybackTime)
{
    ZelZoomKeyframe keyframe;
    keyframe.time = 6;
    keyframe.animationDuration = 0.8;
    const auto ownerWith = [](double rate, std::optional<double> referenceStart) {
        TimelineClip clip = test::screenClip(10, 10);
        clip.zoomPlaybackRate = rate;
        clip.zoomReferenceStartOffset = referenceStart;
        return clip;
    };
    // Local time is (keyframe time - reference start) / rate, and the animation is divided by the
    // same rate: (6 - 2) / 2 = 2 and 0.8 / 2 = 0.4. The rate is held between 0.5 and 8 first. In
    // the second row 6 / 0.5 would be 12, which is cut to the clip length of 10.
    const struct {
        const char* name;
        double rate;
        std::optional<double> referenceStart;
        double keyframeTime;
        ZoomKeyframeLocalTiming local;
    } cases[] = {
        {"reference start 2, rate 2", 2, 2, 6, {2, 0.4}},
        {"rate 0.2 counts as 0.5", 0.2, 0, 6, {10, 1.6}},
        {"rate 20 counts as 8", 20, 0, 6, {0.75, 0.1}},
        {"negative reference start counts as 0", 1, -3, 6, {6, 0.8}},
        {"before the reference start", 1, 4, 3, {0, 0.8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keyframe.time = c.keyframeTime;
        const TimelineClip owner = ownerWith(c.rate, c.referenceStart);
        const ZoomKeyframeLocalTiming local = zoomKeyframeLocalTiming(keyframe, &owner);
        EXPECT_NEAR(local.localStart, c.local.localStart, kPlacementEps);
        EXPECT_NEAR(local.localAnimationDuration, c.local.localAnimationDuration, kPlacementEps);
    }
    keyframe.time = 6;
    // Without an owner there is no rate or offset to apply, so both values pass through unchanged.
    EXPECT_EQ(zoomKeyframeLocalTiming(keyframe, nullptr), (ZoomKeyframeLocalTiming{6, 0.8}));

    // Pasted 1 s into a rate-2 clip whose zoom starts 3 s in.
    EXPECT_NEAR(zoomKeyframeReferenceTime(ownerWith(2, 3), 1), 5, kPlacementEps);
    // The inverse mapping would give 3 + 9 × 2 = 21 here; the line above stays in range with 3 + 1
    // × 2 = 5.
    EXPECT_NEAR(zoomKeyframeReferenceTime(ownerWith(2, 3), 9), 10, kPlacementEps); // at most its length
}

TEST(EditorLayerPastePlacementTest, APastedClipTakesTheStoredClampsAndNoLink)
{
    // The values set below lie outside their ranges on purpose, so that each one shows its limit
    // after the paste.
    TimelineClip source = test::screenClip(3, 2);
    source.sourceStartOffset = -1;
    source.zoomPlaybackRate = 12;
    source.appliedAudioSourceStartOffset = -2;
    source.zoomReferenceDuration = 0.01;
    source.audioVolume = 3;
    source.linkedClipID = QUuid::createUuid();
    const QUuid id = QUuid::createUuid();
    const TimelineClip clip = pastedClip(source, id, 7, 1.5);
    EXPECT_EQ(clip.id, id);
    EXPECT_EQ(clip.startTime, 7);
    EXPECT_EQ(clip.duration, 1.5);
    EXPECT_EQ(clip.sourceStartOffset, 0);
    EXPECT_EQ(clip.zoomPlaybackRate, 8);
    EXPECT_EQ(clip.appliedAudioSourceStartOffset, 0.0);
    EXPECT_EQ(clip.zoomReferenceStartOffset, std::nullopt);
    EXPECT_EQ(clip.zoomReferenceDuration, 0.05);
    EXPECT_EQ(clip.audioVolume, 1);
    // A copied link would tie the new clip to the partner of the original.
    EXPECT_FALSE(clip.linkedClipID);
    EXPECT_EQ(clip.sourceURL, source.sourceURL);
}

} // namespace
} // namespace frambolt
