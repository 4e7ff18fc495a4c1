/*
 * Checks the geometry that places a zoomed picture on the stage: the stage's scale factor and pan,
 * the four corners after tilting and turning, and a point as a fraction of a rectangle. The quad
 * and its bounds are optional, so callers must handle an empty result.
 */
#include "render/zoom_projection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace frambolt {
namespace {

TEST(ZoomProjection, StageScaleFactorAndPan)
{
    // The factor is relative to a 1920 × 1080 stage in either orientation and stays within 0.2 to
    // 3, so 7680 × 4320 gives 3 and not 4.
    const std::pair<QSizeF, double> factors[] = {
        {{1920, 1080}, 1}, {{3840, 2160}, 2}, {{7680, 4320}, 3}, {{100, 100}, 0.2},
        {{0, 0}, 0.2},     {{1080, 1920}, 1}, {{960, 540}, 0.5},
    };
    for (const auto& [size, k] : factors)
        EXPECT_DOUBLE_EQ(stageScaleFactor(size), k) << size.width() << "x" << size.height();

    ResolvedMediaZoomState state;
    state.offsetX = 1000;
    state.offsetY = 100;
    EXPECT_EQ(zoomPresentationOffset(state, {1920, 1080}, 1), QSizeF(800, 100));
    EXPECT_EQ(zoomPresentationOffset(state, {1920, 1080}, -1), QSizeF(800, -100));
    // The pan is limited to 800 before scaling, 800 × 2 = 1600, and the sign argument flips only
    // the vertical part.
    EXPECT_EQ(zoomPresentationOffset(state, {3840, 2160}, -1), QSizeF(1600, -200));
}

TEST(ZoomProjection, TiltWithoutPerspectiveForeshortens)
{
    const QRectF rect(100, 100, 400, 200);
    const auto quad = zoomPresentationProjectedQuad(rect, std::nullopt, std::nullopt, 30, 0, 0, 0);
    ASSERT_TRUE(quad);
    const double half = 100 * std::cos(M_PI / 6);
    EXPECT_NEAR(quad->topLeft.x(), 100, 1e-9);
    // The top corner has the larger y, 200 + 86.6, because y grows upwards here. Without
    // perspective the x values stay as they were.
    EXPECT_NEAR(quad->topLeft.y(), 200 + half, 1e-9);
    EXPECT_NEAR(quad->bottomRight.x(), 500, 1e-9);
    EXPECT_NEAR(quad->bottomRight.y(), 200 - half, 1e-9);
}

TEST(ZoomProjection, PerspectiveScalesByFocalDepth)
{
    // f = 1000; a corner 500 below the rotation centre sits at depth 250: scale 1000 / 750.
    const QRectF rect(0, 0, 1000, 500);
    const auto quad =
        zoomPresentationProjectedQuad(rect, QPointF(500, 0), std::nullopt, -30, 0, 0, 1);
    ASSERT_TRUE(quad);
    const double s = 1000.0 / 750.0;
    EXPECT_NEAR(quad->topRight.x(), 500 + 500 * s, 1e-9);
    EXPECT_NEAR(quad->topRight.y(), std::cos(M_PI / 6) * 500 * s, 1e-9);
    EXPECT_NEAR(quad->bottomLeft.x(), 0, 1e-9); // on the axis: unchanged
    EXPECT_NEAR(quad->bottomLeft.y(), 0, 1e-9);

    const auto bounds =
        zoomPresentationProjectedBounds(rect, QPointF(500, 0), std::nullopt, -30, 0, 0, 1);
    ASSERT_TRUE(bounds);
    // The far edge widens about the centre at 500 by 4/3, so the left bound falls to about −166.7,
    // outside the rectangle.
    EXPECT_NEAR(bounds->left(), 500 - 500 * s, 1e-9);
    EXPECT_NEAR(bounds->right(), 500 + 500 * s, 1e-9);
    EXPECT_NEAR(bounds->top(), 0, 1e-9);

    // In-plane rotation alone turns the corners about the centre without scaling.
    const auto turned = zoomPresentationProjectedQuad(QRectF(-1, -1, 2, 2), std::nullopt,
                                                      std::nullopt, 0, 0, 90, 1);
    ASSERT_TRUE(turned);
    EXPECT_NEAR(turned->topLeft.x(), 1, 1e-9); // (−1, 1) turned by −90°
    EXPECT_NEAR(turned->topLeft.y(), 1, 1e-9);
}

TEST(ZoomProjection, NoQuadForTinyAnglesOrRects)
{
    // An angle of exactly 0.001 still counts as none.
    EXPECT_FALSE(zoomPresentationProjectedQuad({0, 0, 100, 100}, std::nullopt, std::nullopt, 0.0009,
                                               -0.0009, 0.001, 1));
    EXPECT_FALSE(zoomPresentationProjectedBounds({0, 0, 100, 100}, std::nullopt, std::nullopt,
                                                 0.0009, 0, 0, 1));
    // A width of 0.5 is too small, while 0.6 below is enough.
    EXPECT_FALSE(
        zoomPresentationProjectedQuad({0, 0, 0.5, 100}, std::nullopt, std::nullopt, 20, 0, 0, 1));
    EXPECT_TRUE(
        zoomPresentationProjectedQuad({0, 0, 0.6, 100}, std::nullopt, std::nullopt, 20, 0, 0, 1));
}

TEST(ZoomProjection, UnitPointClampsAndCentresOnEmptyRects)
{
    const QRectF rect(10, 20, 100, 50);
    EXPECT_EQ(transitionUnitPoint({60, 45}, rect), QPointF(0.5, 0.5));
    EXPECT_EQ(transitionUnitPoint({-50, 100}, rect), QPointF(0, 1));
    EXPECT_EQ(transitionUnitPoint({35, 20}, rect), QPointF(0.25, 0));
    // A zero width cannot be divided by, so both axes go to the centre, even though the height is
    // usable.
    EXPECT_EQ(transitionUnitPoint({35, 20}, QRectF(0, 0, 0, 10)), QPointF(0.5, 0.5));
}

} // namespace
} // namespace frambolt
