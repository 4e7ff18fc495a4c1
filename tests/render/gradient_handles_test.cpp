// The gradient handles of the background preview: where they sit, which one a press picks,
// how a drag moves one (kept 8 points inside the preview), and the colour swatches.

#include "render/backgrounds/gradient_handles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace frambolt {
namespace {

using H = GradientControlHandle;

// Points are fractions of the preview's width and height, not pixels, so one set of controls
// serves every size used below; only the last member, the angle, is in degrees.
GradientRenderControls defaults()
{
    return {{0.08, 0.15}, {0.92, 0.85}, {0.5, 0.5}, {0.86, 0.52}, {0.5, 0.5}, 0};
}

// Compares each coordinate to within 1e-9, because the expected fractions, such as 1 - 8.0 / 120,
// may be rounded differently from the computed ones. The label tells which table row failed.
void expectNear(QPointF actual, QPointF expected, const char* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
}

TEST(GradientHandles, ADragStaysEightPointsInsideThePreview)
{
    struct Case {
        const char* what;
        H handle;
        QPointF location;
        QSizeF size;
        QPointF expected; // the moved handle's stored point
    };
    // The margin is 8 points whatever the size, so as a fraction it depends on the side: x = 900
    // in a width of 320 stops at 312 / 320 = 0.975, and y = 500 in a height of 120 stops at 112 /
    // 120. With zero width the whole point becomes the middle: y is 0.5 too, not 40 / 120.
    const Case cases[] = {
        {"right edge of 320", H::linearEnd, {900, 60}, {320, 120}, {0.975, 0.5}},
        {"bottom of 120 high", H::linearStart, {160, 500}, {320, 120}, {0.5, 1 - 8.0 / 120}},
        {"above and left", H::linearStart, {-40, -40}, {320, 120}, {8.0 / 320, 8.0 / 120}},
        // 8/10 raised first, then lowered to 1 − 0.8: every position of a 10-point preview.
        {"10 wide, far right", H::linearEnd, {500, 60}, {10, 120}, {0.2, 0.5}},
        {"10 wide, left", H::linearEnd, {-5, 60}, {10, 120}, {0.2, 0.5}},
        {"zero width", H::radialRadius, {40, 40}, {0, 120}, {0.5, 0.5}},
    };
    for (const Case& c : cases) {
        // Fresh controls for each case, so no drag starts from the result of the one before.
        GradientRenderControls controls = defaults();
        updateGradientHandle(controls, c.handle, c.location, c.size);
        // Handles other than the two linear ones all fall through to the radius handle; a case for
        // a centre or the rotation handle needs its own branch here.
        const QPointF moved = c.handle == H::linearStart ? controls.linearStart
                              : c.handle == H::linearEnd ? controls.linearEnd
                                                         : controls.radialRadiusHandle;
        expectNear(moved, c.expected, c.what);
    }
}

TEST(GradientHandles, TheRadialCentreCarriesTheRadiusHandleClampedToTheEdge)
{
    GradientRenderControls controls = defaults();
    // The centre moves by (0.4, 0), and the radius handle moves with it: 0.86 + 0.4 = 1.26, cut to
    // 1.0. The carried handle may reach the very edge; the 8-point margin would have stopped it at
    // 392 / 400 = 0.98.
    updateGradientHandle(controls, H::radialCenter, {0.9 * 400, 0.5 * 300}, {400, 300});
    expectNear(controls.radialCenter, {0.9, 0.5}, "centre");
    expectNear(controls.radialRadiusHandle, {1.0, 0.52}, "radius handle");
}

TEST(GradientHandles, TheRotationHandleSetsTheAngleFromTheRawPointer)
{
    struct Case {
        QPointF location;
        double degrees;
    };
    // Centre (0.5, 0.5) of 400 × 300 is (200, 150); y grows downwards.
    for (const Case& c : {Case{{200, 290}, 90}, Case{{20, 150}, 180}, Case{{20, 149.999}, -180},
                          Case{{390, 150}, 0}, Case{{200, -100}, -90}}) {
        GradientRenderControls controls = defaults();
        updateGradientHandle(controls, H::angularRotation, c.location, {400, 300});
        // The angle jumps from 180 to -180 just above the centre's left side. A pointer 0.001
        // higher at a distance of 180 gives about -179.9997, hence the tolerance of 1e-3.
        EXPECT_NEAR(controls.angularRotationDegrees, c.degrees, 1e-3) << c.location.y();
    }
}

TEST(GradientHandles, PositionsFollowTheStyleAndTheRotationRadius)
{
    const GradientRenderControls controls = defaults();
    const auto linear = gradientHandles(controls, EditorGradientStyle::linear, {100, 50});
    // Stops the test here on a wrong count, since the next lines index into the list.
    ASSERT_EQ(linear.size(), 2u);
    EXPECT_EQ(linear[0].handle, H::linearStart);
    // 0.15 × 50 = 7.5 lies inside the 8-point margin and is still expected unchanged: the margin
    // limits drags, not drawing.
    expectNear(linear[0].point, {8, 7.5}, "linear start");
    const auto radial = gradientHandles(controls, EditorGradientStyle::radial, {100, 50});
    EXPECT_EQ(radial[1].handle, H::radialRadius);
    expectNear(radial[1].point, {86, 26}, "radius");

    struct Case {
        QSizeF size;
        double radius;
    };
    // The expected radii are 0.22 of the shorter side, but at least 24: 0.22 × 300 = 66, 0.22 ×
    // 120 = 26.4, while 0.22 × 80 = 17.6 is raised to 24.
    for (const Case& c : {Case{{400, 300}, 66}, Case{{320, 120}, 26.4}, Case{{100, 80}, 24}}) {
        const auto angular = gradientHandles(controls, EditorGradientStyle::angular, c.size);
        ASSERT_EQ(angular.size(), 2u);
        EXPECT_EQ(angular[1].handle, H::angularRotation);
        // At angle 0 the handle sits straight to the right of the centre, so the whole offset is
        // in x.
        expectNear(angular[1].point - angular[0].point, {c.radius, 0}, "rotation radius");
    }
    expectNear(gradientHandles(controls, EditorGradientStyle::angular, {400, 300})[1].point,
               {266, 150}, "rotation handle");

    // Stored points outside 0…1 (or not numbers) are drawn at the edge.
    GradientRenderControls wild = controls;
    // NaN compares false with everything, so a clamp that only tests for below 0 and above 1 would
    // let it through; here it must end up as 0.
    wild.linearStart = {-2, std::nan("")};
    wild.linearEnd = {3, 0.5};
    const auto clamped = gradientHandles(wild, EditorGradientStyle::linear, {100, 50});
    expectNear(clamped[0].point, {0, 0}, "below and not a number");
    expectNear(clamped[1].point, {100, 25}, "above");
}

TEST(GradientHandles, APressPicksTheNearestHandleAndATieTheStartHandle)
{
    const GradientRenderControls controls = defaults();
    const QSizeF size(100, 100);
    // Linear start (8, 15), end (92, 85): the midpoint is as far from both.
    EXPECT_EQ(nearestGradientHandle(controls, EditorGradientStyle::linear, {50, 50}, size),
              H::linearStart);
    // Squared distances are 52² + 45² = 4729 to the start and 32² + 25² = 1649 to the end.
    EXPECT_EQ(nearestGradientHandle(controls, EditorGradientStyle::linear, {60, 60}, size),
              H::linearEnd);
    // The radius handle at (86, 52) is about 4.5 points away, the centre at (50, 50) is 40.
    EXPECT_EQ(nearestGradientHandle(controls, EditorGradientStyle::radial, {90, 50}, size),
              H::radialRadius);
    EXPECT_TRUE(isStartGradientHandle(H::angularCenter));
    EXPECT_FALSE(isStartGradientHandle(H::angularRotation));
}

TEST(GradientHandles, SixteenOpaqueSwatchesFromBlackThroughGreysToTints)
{
    const auto& colors = colorPresets();
    ASSERT_EQ(colors.size(), 16u);
    EXPECT_EQ(colors.front(), (RGBAColorData{0, 0, 0, 1}));
    // Dividing by 255.0 matters: 128 / 255 in integers would be 0. The fixed indices also pin the
    // order, so a swatch inserted before them fails here.
    EXPECT_EQ(colors[5], (RGBAColorData{128 / 255.0, 128 / 255.0, 128 / 255.0, 1}));
    EXPECT_EQ(colors[10], (RGBAColorData{1, 1, 1, 1}));
    EXPECT_EQ(colors.back(), (RGBAColorData{0.28, 0.17, 0.12, 1}));
    for (const RGBAColorData& c : colors)
        EXPECT_EQ(c.alpha, 1);
}

} // namespace
} // namespace frambolt
