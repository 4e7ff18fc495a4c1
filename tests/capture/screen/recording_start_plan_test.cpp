/*
 * Turns chosen displays, windows, regions and desktop streams into recording targets and checks
 * the result from plain rectangles, without recording anything. Two coordinate systems meet here:
 * root space counts y down from the top, screen space counts y up from the bottom, and the tables
 * state both where they differ. One table holds targets that must be accepted, with their source,
 * area and encoded size; the other holds choices that must be refused, with the error code for
 * each.
 */
#include "capture/screen/recording_start_plan.h"

#include "capture/geometry/screen_geometry.h"

#include <gtest/gtest.h>

#include <vector>

using namespace frambolt;

namespace {

using Code = ScreenCaptureServiceError::Code;

// A 1920 x 1080 primary display with a 1280 x 720 one to its right, top-aligned (root space).
const std::vector<DisplayInfo> kDisplays = {
    {1, QStringLiteral("left"), QRect(0, 0, 1920, 1080), true},
    {2, QStringLiteral("right"), QRect(1920, 0, 1280, 720), false},
};

// The height that root y is flipped against. The expected areas below need it to be 1080, the
// primary display's height, even for the shorter display.
double height()
{
    const std::vector<QRect> frames = {kDisplays[0].frame, kDisplays[1].frame};
    return referenceHeight(frames);
}

CapturableWindowInfo window(QRect bounds)
{
    CapturableWindowInfo info;
    info.id = 77;
    info.bounds = bounds;
    return info;
}

} // namespace

// What each target captures, where it shows on screen, and the size it encodes at: the stored
// resolution's box, but never above the captured pixels.
TEST(RecordingStartPlan, TargetsCaptureTheirPixelsAndNeverEncodeAboveThem)
{
    struct Case {
        const char* what;
        RecordingTargetResult target;
        CaptureSource::Kind kind;
        QRect rootRect;
        QRectF captureArea;
        RecordingResolution resolution;
        QSize output;
    };
    // Root rectangle (150, 150, 301, 201): its bottom edge lies at root y 150 + 201 = 351, so its
    // screen y is 1080 - 351 = 729.
    const QRectF region(150, 1080 - 351, 301, 201); // screen space, y up
    // Flipping uses the bottom edge. The second display ends at root y 720, so its screen y is
    // 1080 - 720 = 360; the stream's area ends at 194 + 360 = 554 on a 720-high monitor, giving
    // 166. Odd sizes round down to even ones for encoding: 641 x 481 becomes 640 x 480.
    const Case cases[] = {
        {"primary display at 720p", displayRecordingTarget(kDisplays, std::nullopt, height()),
         CaptureSource::Kind::rootRect, QRect(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080),
         RecordingResolution::p720, QSize(1280, 720)},
        {"second display at 4K", displayRecordingTarget(kDisplays, 2u, height()),
         CaptureSource::Kind::rootRect, QRect(1920, 0, 1280, 720), QRectF(1920, 360, 1280, 720),
         RecordingResolution::p4k, QSize(1280, 720)},
        {"odd-sized window", windowRecordingTarget(window(QRect(10, 20, 641, 481)), height()),
         CaptureSource::Kind::window, QRect(), QRectF(10, 1080 - 501, 641, 481),
         RecordingResolution::p1080, QSize(640, 480)},
        {"odd-sized region", regionRecordingTarget(kDisplays, region, height()),
         CaptureSource::Kind::rootRect, QRect(150, 150, 301, 201), region,
         RecordingResolution::p1080, QSize(300, 200)},
        {"desktop's stream, whole", openedStreamRecordingTarget(QRect(0, 0, 1366, 768), 768),
         CaptureSource::Kind::rootRect, QRect(0, 0, 1366, 768), QRectF(0, 0, 1366, 768),
         RecordingResolution::p1080, QSize(1366, 768)},
        // Screen space starts at the monitor's bottom edge, not the area's.
        {"desktop's stream, an area 194 pixels down",
         openedStreamRecordingTarget(QRect(100, 194, 640, 360), 720), CaptureSource::Kind::rootRect,
         QRect(100, 194, 640, 360), QRectF(100, 166, 640, 360), RecordingResolution::p1080,
         QSize(640, 360)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before the dereferences below; a refused target ends the whole test here, so
        // later rows are not checked.
        ASSERT_TRUE(c.target.has_value());
        EXPECT_EQ(c.target->source.kind, c.kind);
        // A window is identified by its id, 77 from the helper above, so that row's empty root
        // rectangle is never compared.
        if (c.kind == CaptureSource::Kind::window)
            EXPECT_EQ(c.target->source.windowID, 77u);
        else
            EXPECT_EQ(c.target->source.rootRect, c.rootRect);
        EXPECT_EQ(c.target->captureArea, c.captureArea);
        EXPECT_EQ(recordingOutputSize(*c.target, c.resolution), c.output);
    }
}

// A recording never silently captures something else than what was chosen.
TEST(RecordingStartPlan, TargetsThatAreGoneOrEmptyAreRefused)
{
    struct Case {
        const char* what;
        RecordingTargetResult target;
        Code code;
    };
    // The displays end at x = 1920 + 1280 = 3200, so a region at x = 5000 touches neither. The 2 x
    // 2 region does lie on the left display and is refused for its size alone.
    const Case cases[] = {
        {"display that is gone", displayRecordingTarget(kDisplays, 9u, height()),
         Code::noDisplayAvailable},
        {"no displays", displayRecordingTarget({}, std::nullopt, 0), Code::noDisplayAvailable},
        {"window that is gone", windowRecordingTarget(std::nullopt, height()),
         Code::noWindowAvailable},
        {"region picker cancelled", regionRecordingTarget(kDisplays, std::nullopt, height()),
         Code::captureCancelled},
        {"region beside every display",
         regionRecordingTarget(kDisplays, QRectF(5000, 100, 200, 200), height()),
         Code::noDisplayAvailable},
        {"region of less than 3 x 3 pixels",
         regionRecordingTarget(kDisplays, QRectF(100, 100, 2, 2), height()),
         Code::noDisplayAvailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.target.has_value());
        EXPECT_EQ(c.target.error(), c.code);
    }
}
