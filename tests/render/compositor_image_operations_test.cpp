#include "render/frame/compositor_image_operations.h"

#include "render/effects/image_blur.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace frambolt;

TEST(CompositorImageOperations, TransitionStartStateDefaultsAndClamps)
{
    const TransitionVisualState defaults = layerTransitionStartState({});
    EXPECT_EQ(defaults, (TransitionVisualState{0, 0, 5, 10, 1}));
    const TransitionVisualState clamped =
        layerTransitionStartState({2.0, -500.0, 300.0, 99.0, -7.0});
    EXPECT_EQ(clamped, (TransitionVisualState{1, -200, 200, 40, -2}));
}

TEST(CompositorImageOperations, HiddenAmountAcrossTheClip)
{
    // Clip 0…10, intro from 1, outro from 8, 1 s linear.
    struct Case {
        double time;
        double duration;
        double hidden;
    } cases[] = {
        {0.5, 1, 1},
        {1.0, 1, 1},
        {1.5, 1, 0.5},
        {2.0, 1, 0},
        {5, 1, 0},
        {8.25, 1, 0.25},
        {9.5, 1, 1},
        {20, 1, 1},
        // Without a duration: hidden before the intro and from the outro on.
        {0.99, 0, 1},
        {1.0, 0, 0},
        {7.99, 0, 0},
        {8.0, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(layerTransitionHiddenAmount(c.time, 0, 10, 1, 8, c.duration,
                                                ZoomAnimationTiming::linear),
                    c.hidden, 1e-9)
            << c.time << " d=" << c.duration;
}

TEST(CompositorImageOperations, RenderStateHalfwayThroughALinearIntro)
{
    const auto start = layerTransitionStartState({});
    const auto state =
        layerTransitionRenderState(1.5, 0.0, 10.0, 1.0, 8.0, 1.0, QStringLiteral("linear"), start);
    EXPECT_DOUBLE_EQ(state.opacity, 0.5);
    EXPECT_DOUBLE_EQ(state.verticalOffset, 2.5);
    EXPECT_DOUBLE_EQ(state.blurRadius, 5);
    EXPECT_DOUBLE_EQ(state.scale, 1);
    // Unknown timing is linear; a missing time gives the normal look.
    EXPECT_EQ(
        layerTransitionRenderState(1.5, 0.0, 10.0, 1.0, 8.0, 1.0, QStringLiteral("wobble"), start),
        state);
    EXPECT_EQ(layerTransitionRenderState(1.5, std::nullopt, 10.0, 1.0, 8.0, 1.0, {}, start),
              TransitionVisualState{});
}

TEST(CompositorImageOperations, OpacityMaskAndFill)
{
    QImage red(4, 4, QImage::Format_ARGB32_Premultiplied);
    red.fill(QColor(255, 0, 0));
    const QImage half = imageWithOpacity(red, 0.5);
    EXPECT_NEAR(qAlpha(half.pixel(1, 1)), 128, 1);
    EXPECT_NEAR(qRed(half.pixel(1, 1)), 128, 1); // premultiplied
    EXPECT_EQ(imageWithOpacity(red, 0.9995).pixel(0, 0), red.pixel(0, 0));

    // Radius 0 is drawn as radius 1: the corner pixel of a 10×10 rect is partly covered.
    const QImage sharp = roundedRectMask(QRectF(10, 10, 10, 10), 0, QRectF(10, 10, 20, 20));
    EXPECT_EQ(sharp.size(), QSize(20, 20));
    EXPECT_EQ(qAlpha(sharp.pixel(5, 5)), 255);
    EXPECT_LT(qAlpha(sharp.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(sharp.pixel(15, 15)), 0);

    QImage square(20, 20, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::blue);
    const QImage clipped = masked(square, &sharp);
    EXPECT_EQ(qAlpha(clipped.pixel(15, 15)), 0);
    EXPECT_EQ(clipped.pixel(5, 5), square.pixel(5, 5));
    EXPECT_EQ(masked(square, nullptr), square);

    // 200×100 into 100×100: scale max(0.5, 1) = 1, centred, cropped.
    QImage wide(200, 100, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::green);
    QPainter(&wide).fillRect(0, 0, 50, 100, Qt::red);
    const QImage filled = aspectFill(wide, QSizeF(100, 100));
    EXPECT_EQ(filled.size(), QSize(100, 100));
    EXPECT_EQ(QColor(filled.pixel(0, 50)), QColor(Qt::green)); // the red quarter is cut off
}

TEST(CompositorImageOperations, BlurKeepsEdgesAndSpreadsDetail)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(200, 100, 50));
    const QImage flat = blurred(image, 8);
    EXPECT_EQ(flat.pixel(0, 0), image.pixel(0, 0)); // clamped: the border does not darken
    EXPECT_EQ(flat.pixel(63, 31), image.pixel(63, 31));

    QImage dot(65, 65, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::black);
    QPainter(&dot).fillRect(28, 28, 9, 9, Qt::white);
    const QImage soft = blurred(dot, 4);
    EXPECT_LT(qRed(soft.pixel(32, 32)), 255);
    EXPECT_GT(qRed(soft.pixel(32, 40)), 10);
    EXPECT_NEAR(qRed(soft.pixel(32, 40)), qRed(soft.pixel(40, 32)), 2); // same both ways
    EXPECT_EQ(qRed(soft.pixel(5, 5)), 0);
    EXPECT_EQ(blurred(dot, 0), dot);
}

TEST(CompositorImageOperations, VideoTransformFitFillAndGrid)
{
    const QRectF window(100, 100, 400, 300);
    // A 1600×900 picture filled into the window at the top left: left edges meet.
    const QTransform fill = videoTransform({1600, 900}, {}, window, VideoTransformContentMode::fill,
                                           PositionGridPlacement::topLeft);
    const QRectF filled = fill.mapRect(QRectF(0, 0, 1600, 900));
    EXPECT_NEAR(filled.left(), 100, 1e-9);
    EXPECT_NEAR(filled.top(), 100, 1e-9);
    EXPECT_NEAR(filled.height(), 300, 1e-9);

    // Fitted at the bottom right: lower right corners meet.
    const QRectF fitted = videoTransform({1600, 900}, {}, window, VideoTransformContentMode::fit,
                                         PositionGridPlacement::bottomRight)
                              .mapRect(QRectF(0, 0, 1600, 900));
    EXPECT_NEAR(fitted.right(), 500, 1e-9);
    EXPECT_NEAR(fitted.bottom(), 400, 1e-9);
    EXPECT_NEAR(fitted.width(), 400, 1e-9);

    // A portrait recording stored sideways (turned 90°) fits as a portrait, centred.
    const QTransform turned = QTransform().rotate(90);
    const QRectF upright =
        videoTransform({1600, 900}, turned, window, VideoTransformContentMode::fit,
                       PositionGridPlacement::center)
            .mapRect(QRectF(0, 0, 1600, 900));
    EXPECT_NEAR(upright.height(), 300, 1e-9);
    EXPECT_NEAR(upright.width(), 300 * 900.0 / 1600, 1e-9);
    EXPECT_NEAR(upright.center().x(), window.center().x(), 1e-9);
}

// The covered part of a picture is found as a pixel-by-pixel search would find it, whatever
// the width and wherever the pixels lie against the eight-pixel steps of the search.
TEST(CompositorImageOperations, CoveredRectFindsEveryPixelWithAlpha)
{
    const auto searched = [](const QImage& image) {
        QRect found;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(line[x]) != 0)
                    found |= QRect(x, y, 1, 1);
            }
        }
        return found;
    };
    struct Case {
        int width;
        int height;
        std::vector<QPoint> pixels;
    } cases[] = {
        {1, 1, {}},
        {1, 1, {{0, 0}}},
        {7, 3, {{6, 2}}},
        {8, 2, {{0, 1}, {7, 0}}},
        {9, 4, {{8, 3}}},
        {33, 5, {{16, 2}}},
        {33, 5, {{0, 0}, {32, 4}}},
        {100, 6, {{31, 1}, {32, 4}, {47, 2}}},
        {100, 6, {{95, 3}}},
        {1920, 40, {{17, 39}, {1903, 20}}},
    };
    for (const Case& c : cases) {
        QImage image(c.width, c.height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Colour without alpha is no cover in a premultiplied picture.
        image.setPixel(0, c.height - 1, qRgba(0, 0, 0, 0) | 0x00ffffffu);
        for (const QPoint& p : c.pixels)
            image.setPixel(p, qRgba(10, 20, 30, 40));
        EXPECT_EQ(coveredRect(image), searched(image)) << c.width << "×" << c.height;
    }
}
