/*
 * Feeds synthetic pointer traces to the zoom generator and checks the keyframes it returns. The
 * call takes the trace, the clip length, the zoom percent, the delay before zooming in and the
 * lead before the clip's end at which to zoom out. A successful result starts with a zoom-in, may
 * re-anchor while the pointer travels, and ends with a return to 100 %. The cases cover that
 * timing, the error codes, the clamping of inputs and the fallbacks for awkward traces.
 */
#include "project/mouse_trace_zoom_service.h"

#include "mouse_trace_test_support.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using test::traceFile;
using test::traceSample;
using S = MouseTraceZoomService;

// A still pointer sampled every second over the whole duration.
MouseTraceFile stillTrace(double duration, double x = 0.4, double y = 0.6)
{
    std::vector<MouseTraceSample> samples;
    // The small tolerance keeps the sample at the very end: a duration of 10 gives 11 samples, at
    // 0 through 10.
    for (double t = 0; t <= duration + 1e-9; t += 1.0)
        samples.push_back(traceSample(t, x, y));
    return traceFile(duration, samples);
}

TEST(MouseTraceZoomGeneration, StillPointerZoomsInAndOutOnce)
{
    // A 10 s clip with a 2 s delay and a 2 s lead must zoom in at 2 and out at 10 - 2 = 8.
    const auto result = S::zoomImportResult(stillTrace(10), 10, 150, 2, 2);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->keyframes.size(), 2u);
    const ZelZoomKeyframe& in = result->keyframes[0];
    const ZelZoomKeyframe& out = result->keyframes[1];
    EXPECT_NEAR(in.time, 2.0, 1e-9);
    EXPECT_EQ(in.zoomPercent, 150);
    EXPECT_EQ(in.animationDuration, 0.8);
    EXPECT_NEAR(in.anchorX, 0.4, 1e-9);
    EXPECT_NEAR(in.anchorY, 0.6, 1e-9);
    EXPECT_NEAR(out.time, 8.0, 1e-9);
    EXPECT_EQ(out.zoomPercent, 100);
    EXPECT_EQ(out.animationDuration, 0.8);
    // Zooming out reuses the zoom-in anchor, so the view does not slide sideways while it widens.
    EXPECT_EQ(out.anchorX, in.anchorX);
    for (const ZelZoomKeyframe& k : result->keyframes) {
        EXPECT_EQ(k.animationTimingRawValue, QStringLiteral("easeInOut"));
        EXPECT_EQ(k.perspectiveAmount, 0.5);
        EXPECT_EQ(k.offsetX, 0);
        EXPECT_EQ(k.rotationZDegrees, 0);
    }
    EXPECT_NE(in.id, out.id);
    EXPECT_EQ(result->recommendedSelectionID, in.id);

    // However long the recording, a still pointer is never re-anchored.
    EXPECT_EQ(S::zoomImportResult(stillTrace(120), 120, 150, 2, 2)->keyframes.size(), 2u);
}

TEST(MouseTraceZoomGeneration, ErrorsAndClamps)
{
    using Code = MouseTraceZoomServiceError::Code;
    // A row without an error must succeed. In the third row the clip length is not the problem: a
    // zoom-in at 2.96 s leaves just 0.04 s of the 3 s clip. The last two failing rows have enough
    // time but no usable position.
    const struct {
        const char* name;
        MouseTraceFile file;
        double reference;
        double delay;
        std::optional<Code> error;
    } cases[] = {
        {"2.05 s is too short", stillTrace(10), 2.05, 2, Code::recordingTooShort},
        {"0 s reads as 0.05 s", stillTrace(10), 0, 2, Code::recordingTooShort},
        {"zoom-in within the last 0.05 s", stillTrace(10), 3, 2.96, Code::recordingTooShort},
        {"area 2 points tall",
         [] {
             auto f = stillTrace(10);
             f.captureAreaOnScreen.height = 2;
             return f;
         }(),
         10, 2, Code::noUsableSamples},
        {"empty track", traceFile(10, {}), 10, 2, Code::noUsableSamples},
        {"2.1 s is enough", stillTrace(10), 2.1, 0.5, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto result = S::zoomImportResult(c.file, c.reference, 150, c.delay, 2);
        ASSERT_EQ(result.has_value(), !c.error.has_value()) << c.name;
        // The error may be read only when there is no value, hence the guard.
        if (!result) {
            EXPECT_EQ(result.error().code, *c.error) << c.name;
        }
    }
    EXPECT_EQ(S::zoomImportResult(stillTrace(10), 2.05, 150, 2, 2).error().description(),
              QStringLiteral("The recording is too short to generate the preset zoom timing."));
    EXPECT_EQ(S::zoomImportResult(traceFile(10, {}), 10, 150, 2, 2).error().description(),
              QStringLiteral("The mouse trace does not contain any usable in-frame samples."));

    // The zoom percent is clamped to 100 through 300 instead of being rejected: 90 becomes 100 and
    // 500 becomes 300.
    EXPECT_EQ(S::zoomImportResult(stillTrace(10), 10, 90, 2, 2)->keyframes[0].zoomPercent, 100);
    EXPECT_EQ(S::zoomImportResult(stillTrace(10), 10, 500, 2, 2)->keyframes[0].zoomPercent, 300);
}

TEST(MouseTraceZoomGeneration, PointerCrossingTheAreaIsFollowedOncePerSecond)
{
    // Across a 2000 × 500 area at 0.1 of its width per second: 200 points per second, well
    // above 18 % of the 500-point short side (90 points).
    std::vector<MouseTraceSample> cursor;
    // 201 samples, 0.05 s apart, end at 10 s with x = 1.0, the right edge.
    for (int i = 0; i <= 200; ++i)
        cursor.push_back(traceSample(i * 0.05, i * 0.005, 0.5));
    // The first sample list stays empty, so the anchors have to come from the second one.
    MouseTraceFile file = traceFile(10, {}, cursor, 1.0);
    file.captureAreaOnScreen = {0, 0, 2000, 500};
    const auto result = S::zoomImportResult(file, 10, 150, 2, 2);
    ASSERT_TRUE(result.has_value());
    const auto& keys = result->keyframes;
    // Zoom-in at 2 s, re-anchoring windows (2,3], (3,4] … (6,7], zoom-out at 8 s.
    ASSERT_EQ(keys.size(), 7u);
    EXPECT_NEAR(keys.front().time, 2.0, 1e-9);
    // Skips the first and last keyframes, leaving the five re-anchoring ones at indexes 1 to 5.
    for (std::size_t i = 1; i + 1 < keys.size(); ++i) {
        EXPECT_GT(keys[i].time, keys[i - 1].time);
        EXPECT_LE(keys[i].time, 7.0 + 1e-9);
        // The 90-point threshold over a width of 2000 is 0.045 in normalized units, the least each
        // anchor must advance.
        EXPECT_GE(keys[i].anchorX, keys[i - 1].anchorX + 0.045 - 1e-9);
        EXPECT_EQ(keys[i].zoomPercent, 150);
        EXPECT_GE(keys[i].animationDuration, 0.05);
        EXPECT_LE(keys[i].animationDuration, 0.8);
    }
    EXPECT_NEAR(keys.back().time, 8.0, 1e-9);
    EXPECT_EQ(keys.back().zoomPercent, 100);
    EXPECT_EQ(keys.back().anchorX, keys[keys.size() - 2].anchorX);
}

TEST(MouseTraceZoomGeneration, FallbacksForOutsideSamplesLongLeadAndShortTraces)
{
    // No sample inside the area: the samples' own clamped positions still give anchors.
    std::vector<MouseTraceSample> outside;
    // The false flag marks each sample as out of frame, and x = 1.4 lies past the right edge, so
    // the anchor is clamped to 1.0.
    for (int t = 0; t <= 10; ++t)
        outside.push_back(traceSample(t, 1.4, 0.3, false));
    const auto fromOutside = S::zoomImportResult(traceFile(10, outside), 10, 150, 2, 2);
    ASSERT_TRUE(fromOutside.has_value());
    EXPECT_EQ(fromOutside->keyframes[0].anchorX, 1.0);

    // A lead time longer than what follows the zoom-in: zoom out 1 s after zooming in.
    const auto longLead = S::zoomImportResult(stillTrace(10), 10, 150, 2, 30);
    ASSERT_TRUE(longLead.has_value());
    ASSERT_EQ(longLead->keyframes.size(), 2u);
    EXPECT_NEAR(longLead->keyframes[1].time, 3.0, 1e-9);
    // Here even 2 + 1 = 3 passes the clip's end, so the zoom-out is capped at 2.5 and its
    // animation shortened to the 0.5 s that separates the two keyframes.
    const auto nearEnd = S::zoomImportResult(stillTrace(10), 2.5, 150, 2, 30);
    ASSERT_TRUE(nearEnd.has_value());
    EXPECT_NEAR(nearEnd->keyframes[1].time, 2.5, 1e-9);
    EXPECT_NEAR(nearEnd->keyframes[1].animationDuration, 0.5, 1e-9);

    // A trace shorter than the clip: the zoom-out still follows the clip's duration.
    const auto shortTrace = S::zoomImportResult(stillTrace(4), 20, 150, 2, 2);
    ASSERT_TRUE(shortTrace.has_value());
    EXPECT_NEAR(shortTrace->keyframes.back().time, 18.0, 1e-9);
}

} // namespace
} // namespace frambolt
