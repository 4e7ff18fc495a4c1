/*
 * Pins how a list of zoom keyframes turns into a scale, anchor and camera factor at a given time,
 * and how a timeline is cut along the same movements. A keyframe's time is where its movement
 * ends: one at 2 s lasting 1 s moves over [1, 2], and its value then holds until the next
 * movement. Later tests cover the repair and ordering of keyframes, then the boundaries and slices
 * that describe a movement by its end states and a progress range.
 */
#include "render/zoom_keyframes.h"

#include "core/json.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

ZelZoomKeyframe keyframe(double time, double percent, double duration,
                         const char* timing = "linear")
{
    ZelZoomKeyframe k;
    k.id = QUuid::createUuid();
    k.time = time;
    k.zoomPercent = percent;
    k.animationDuration = duration;
    k.animationTimingRawValue = QString::fromLatin1(timing);
    k.anchorX = 0.2;
    k.anchorY = 0.8;
    return k;
}

double scaleAt(const std::vector<ZelZoomKeyframe>& keyframes, double t, double duration = 30)
{
    return resolvedMediaZoomState(keyframes, t, duration, true).scale;
}

TEST(ZoomEasing, CurvesAndClamping)
{
    using T = ZoomAnimationTiming;
    // easeInOut is 4p³ in the first half, so 0.25 gives 0.0625, and wordByWord shares that curve.
    // The spring formula 1 − e^(−8p)·cos(12p) would reach about 1.13 at 0.25, so the expected 1
    // shows that overshoot is cut off. Progress outside 0 to 1 is clamped first, and NaN counts as
    // 0.
    const struct {
        T timing;
        double p;
        double expected;
    } cases[] = {
        {T::linear, 0.3, 0.3},
        {T::easeIn, 0.5, 0.125},
        {T::easeOut, 0.5, 0.875},
        {T::easeInOut, 0.25, 0.0625},
        {T::easeInOut, 0.75, 0.9375},
        {T::wordByWord, 0.25, 0.0625},
        {T::bounce, 0.2, 7.5625 * 0.04},
        {T::bounce, 1, 1},
        {T::bounce, 0.5, 7.5625 * std::pow(0.5 - 1.5 / 2.75, 2) + 0.75},
        {T::spring, 0.25, 1},
        {T::spring, 1, 1 - std::exp(-8.0) * std::cos(12.0)},
        {T::easeIn, -2, 0},
        {T::easeIn, 7, 1},
        {T::linear, std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(transitionEasedProgress(c.p, c.timing), c.expected, 1e-12)
            << rawValue(c.timing).toStdString() << " " << c.p;
    EXPECT_NEAR(transitionEasedProgress(1, T::spring), 0.99972, 0.00001);
    EXPECT_NEAR(transitionEasedProgress(0.5, T::spring), 0.98, 0.005);
}

TEST(ZoomResolution, TwoKeyframeCurveHoldsBetweenMovements)
{
    // Listed out of order on purpose, since resolving must sort by time. The movements are [1, 2]
    // from 1 to 2 and [4, 6] from 2 to 1, so 5 s is halfway down at 1.5.
    const std::vector<ZelZoomKeyframe> keyframes{keyframe(6, 100, 2), keyframe(2, 200, 1)};
    const std::pair<double, double> expected[] = {{0, 1}, {1, 1},  {1.5, 1.5}, {2, 2},
                                                  {3, 2}, {4, 2},  {5, 1.5},   {6, 1},
                                                  {7, 1}, {-3, 1}, {99, 1}};
    for (const auto& [t, scale] : expected)
        EXPECT_NEAR(scaleAt(keyframes, t), scale, 1e-12) << "t=" << t;
}

TEST(ZoomResolution, FirstMovementUsesTheKeyframeAnchorThroughout)
{
    // The movement runs over [1, 2]. At 1.5 s the scale is halfway but the anchor is already the
    // keyframe's own, and at 0.9 s nothing has started.
    const std::vector<ZelZoomKeyframe> first{keyframe(2, 200, 1)};
    const auto mid = resolvedMediaZoomState(first, 1.5, 30, false);
    EXPECT_NEAR(mid.scale, 1.5, 1e-12);
    EXPECT_EQ(mid.anchor, QPointF(0.2, 0.8));
    EXPECT_EQ(resolvedMediaZoomState(first, 0.9, 30, false), ResolvedMediaZoomState{});

    // The second movement blends the anchor.
    auto second = keyframe(4, 200, 1);
    second.anchorX = 0.6;
    // The second movement covers [3, 4], so 3.5 s lies midway between anchors 0.2 and 0.6.
    const auto blended = resolvedMediaZoomState({first[0], second}, 3.5, 30, false);
    EXPECT_NEAR(blended.anchor.x(), 0.4, 1e-12);

    // A first keyframe at 0 s applies at once; duration 0 switches exactly at its time.
    EXPECT_NEAR(scaleAt({keyframe(0, 250, 3)}, 0), 2.5, 1e-12);
    const std::vector<ZelZoomKeyframe> step{keyframe(5, 300, 0)};
    EXPECT_NEAR(scaleAt(step, 4.9999), 1, 1e-12);
    EXPECT_NEAR(scaleAt(step, 5), 3, 1e-12);
}

TEST(ZoomResolution, OverlongMovementStartsAtThePreviousKeyframe)
{
    // Ten seconds before 4 s would begin at −6 s, ahead of the previous keyframe. The movement is
    // cut to [2, 4], which makes 3 s its midpoint between 2 and 3.
    const std::vector<ZelZoomKeyframe> keyframes{keyframe(2, 200, 0), keyframe(4, 300, 10)};
    EXPECT_NEAR(scaleAt(keyframes, 2), 2, 1e-12);
    EXPECT_NEAR(scaleAt(keyframes, 3), 2.5, 1e-12);
    // Beyond the reference duration the keyframe counts at the end.
    EXPECT_NEAR(scaleAt({keyframe(40, 200, 10)}, 25, 30), 1.5, 1e-12);
}

TEST(ZoomResolution, SpringTimingUnknownTimingAndCameraFactor)
{
    const std::vector<ZelZoomKeyframe> spring{keyframe(2, 300, 1, "spring")};
    EXPECT_NEAR(scaleAt(spring, 2), 1 + 2 * 0.99972, 0.0001);
    // At the keyframe's time the spring is still a little short, at about 2.99944; just after it
    // the hold uses the keyframe's exact value.
    EXPECT_EQ(scaleAt(spring, 2.0001), 3);
    // An unknown timing name runs linear, 1 + 2 × 0.25 = 1.5, whereas an empty one runs easeInOut
    // and gives 1.125.
    EXPECT_NEAR(scaleAt({keyframe(2, 300, 1, "wobble")}, 1.25), 1.5, 1e-12);
    EXPECT_NEAR(scaleAt({keyframe(2, 300, 1, "")}, 1.25), 1 + 2 * 0.0625, 1e-12);

    auto low = resolvedMediaZoomState({keyframe(0, 50, 0)}, 1, 30, true);
    EXPECT_EQ(low.scale, 1);
    EXPECT_EQ(low.cameraAutoScale, 1);
    // The camera factor is a switch and not a ramp: 101 % already gives the full 0.7, provided the
    // last argument allows it.
    EXPECT_EQ(resolvedMediaZoomState({keyframe(0, 101, 0)}, 1, 30, true).cameraAutoScale, 0.7);
    EXPECT_EQ(resolvedMediaZoomState({keyframe(0, 101, 0)}, 1, 30, false).cameraAutoScale, 1);
}

TEST(ZoomKeyframes, NormalisationClampsAndOrdersByTimeThenId)
{
    auto wild = keyframe(-4, 900, -1, "");
    wild.anchorX = 2;
    wild.offsetX = -5000;
    wild.rotationXDegrees = 90;
    wild.rotationZDegrees = -90;
    wild.perspectiveAmount = 1.4;
    auto late = keyframe(50, 150, 1);
    // Passed latest first to show the sorting. The reference duration of 30 s limits the time 50
    // to 30; without a duration there is no upper limit.
    const auto normal = normalizedZoomKeyframes({late, wild}, 30);
    ASSERT_EQ(normal.size(), 2u);
    EXPECT_EQ(normal[0].id, wild.id);
    EXPECT_EQ(normal[0].time, 0);
    EXPECT_EQ(normal[0].zoomPercent, 300);
    EXPECT_EQ(normal[0].anchorX, 1);
    EXPECT_EQ(normal[0].animationDuration, 0);
    EXPECT_EQ(normal[0].animationTimingRawValue, u"easeInOut");
    EXPECT_EQ(normal[0].offsetX, -800);
    EXPECT_EQ(normal[0].rotationXDegrees, 70);
    EXPECT_EQ(normal[0].rotationZDegrees, -45);
    EXPECT_EQ(normal[0].perspectiveAmount, 1);
    EXPECT_EQ(normal[1].time, 30);
    EXPECT_EQ(normalizedZoomKeyframes({late}, std::nullopt)[0].time, 50);

    // Within 0.0001 s the UUID string decides, whichever time is smaller.
    auto a = keyframe(1.00005, 120, 0);
    auto b = keyframe(1.0, 130, 0);
    a.id = QUuid(QStringLiteral("{00000000-0000-0000-0000-00000000000A}"));
    b.id = QUuid(QStringLiteral("{00000000-0000-0000-0000-00000000000B}"));
    // Both input orders must give the same result, so ties cannot depend on how the list arrived.
    // Here a comes first although its time is 0.00005 s later.
    for (const auto& list : {std::vector{a, b}, std::vector{b, a}}) {
        const auto sorted = normalizedZoomKeyframes(list, std::nullopt);
        EXPECT_EQ(sorted[0].id, a.id);
    }
}

// A look is drawn from its keyframes only: without any it is unzoomed, also when it still
// holds an older single zoom (that is converted where a project enters the editor, see
// project/zoom_keyframe_migration.h).
TEST(ZoomKeyframes, ALookWithoutKeyframesIsDrawnUnzoomed)
{
    const ScreenClipZoomReferenceTiming clip{0, 12, 1};
    ZelEditorState legacy;
    EXPECT_EQ(resolvedMediaZoomState(clip, legacy, 3), ResolvedMediaZoomState{});
    legacy.mediaZoomPercent = 180;
    legacy.mediaZoomTransitionInEndNormalized = 0.25;
    for (double t : {0.0, 3.0, 11.0})
        EXPECT_EQ(resolvedMediaZoomState(clip, legacy, t), ResolvedMediaZoomState{}) << t;
}

TEST(ZoomKeyframes, ReplacingLegacyDefaultPercents)
{
    // A keyframe is replaced if its percent matches 150 or the given old default, here 175, within
    // a small tolerance that admits 150.0005. The new default of 400 is limited to 300, and 220
    // matches neither and stays.
    const auto out = replacingLegacyDefaultZoomKeyframes(
        {keyframe(1, 150, 0), keyframe(2, 175, 0), keyframe(3, 220, 0), keyframe(4, 150.0005, 0)},
        175, 400);
    EXPECT_EQ(out[0].zoomPercent, 300);
    EXPECT_EQ(out[1].zoomPercent, 300);
    EXPECT_EQ(out[2].zoomPercent, 220);
    EXPECT_EQ(out[3].zoomPercent, 300);
    EXPECT_EQ(replacingLegacyDefaultZoomKeyframes({keyframe(1, 100, 0)}, 50, 200)[0].zoomPercent,
              200);
}

TEST(ZoomPlanning, BoundariesStayInsideTheClipAndMerge)
{
    ZelEditorState state;
    state.mediaZoomKeyframes = {keyframe(5, 200, 2), keyframe(9, 100, 1), keyframe(0.5, 120, 1)};
    // Reference start 1 s at rate 2: reference r is clip time (r − 1) / 2.
    const ScreenClipZoomReferenceTiming clip = zoomReferenceTiming(6, 1, 20, 2);
    const auto times = zoomTimelineBoundaries(6, clip, state);
    // Movements [0, 0.5], [3, 5], [8, 9] → clip times 0 (dropped), 0 (dropped), 1, 2, 3.5, 4.
    EXPECT_EQ(times, (std::vector<double>{1, 2, 3.5, 4}));

    ZelEditorState close;
    close.mediaZoomKeyframes = {keyframe(2, 200, 0), keyframe(2.00005, 100, 0)};
    // Two instant keyframes 0.00005 s apart have four movement edges, which collapse into a single
    // cut.
    EXPECT_EQ(zoomTimelineBoundaries(10, zoomReferenceTiming(10, {}, {}, 1), close).size(), 1u);
}

TEST(ZoomPlanning, InterpolationSlices)
{
    ZelEditorState state;
    state.mediaZoomKeyframes = {keyframe(2, 200, 1), keyframe(6, 100, 2)};
    const auto clip = zoomReferenceTiming(10, {}, {}, 1);
    const auto first = zoomInterpolationSlice(10, clip, state, 1.5, 2.5);
    EXPECT_EQ(first.fromState, ResolvedMediaZoomState{});
    EXPECT_EQ(first.toState.scale, 2);
    // The slice starts halfway through the movement [1, 2] and runs past its end. Its span is
    // therefore cut to the remaining 0.5, so progress stops at 1.
    EXPECT_NEAR(first.progressStartNormalized, 0.5, 1e-12);
    EXPECT_NEAR(first.progressSpanNormalized, 0.5, 1e-12);
    EXPECT_EQ(first.timingRawValue, u"linear");
    EXPECT_FALSE(first.interpolatesAnchor);

    const auto second = zoomInterpolationSlice(10, clip, state, 4.5, 5);
    EXPECT_EQ(second.fromState.scale, 2);
    EXPECT_EQ(second.toState.scale, 1);
    // In the movement [4, 6], 4.5 s is a quarter of the way and the 0.5 s slice covers another
    // quarter.
    EXPECT_NEAR(second.progressStartNormalized, 0.25, 1e-12);
    EXPECT_NEAR(second.progressSpanNormalized, 0.25, 1e-12);
    EXPECT_TRUE(second.interpolatesAnchor);

    const auto hold = zoomInterpolationSlice(10, clip, state, 2.5, 3.5);
    // Between movements progress sits at 1 with no span, and both end states are the held
    // keyframe.
    EXPECT_EQ(hold.progressStartNormalized, 1);
    EXPECT_EQ(hold.progressSpanNormalized, 0);
    EXPECT_EQ(hold.timingRawValue, u"easeInOut");
    EXPECT_FALSE(hold.interpolatesAnchor);
    EXPECT_EQ(hold.fromState.scale, 2);
    EXPECT_EQ(hold.toState.scale, 2);
}

} // namespace
} // namespace frambolt
