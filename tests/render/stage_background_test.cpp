/*
 * Checks how the stage background is chosen, scaled and painted, and how frames of a background
 * video are picked. Settings that are unknown or out of range must settle on a usable value before
 * any drawing. The drawing tests paint into small images and read single pixels back. The video
 * tests map clip time to a looping video time and then follow a frame provider through its
 * retries, using a fake reader that records every request.
 */
#include "render/backgrounds/background_video_frame_provider.h"
#include "render/backgrounds/stage_background.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace frambolt;

namespace {

ZelEditorState stateWith(const QString& mode, double blur)
{
    ZelEditorState state;
    state.backgroundModeRawValue = mode;
    state.backgroundBlur = blur;
    return state;
}

} // namespace

TEST(StageBackground, ModeAndStyleFallBack)
{
    EXPECT_EQ(backgroundMode(stateWith("Gradient", 0)), EditorBackgroundMode::gradient);
    EXPECT_EQ(backgroundMode(stateWith("Video", 0)), EditorBackgroundMode::video);
    // An unknown mode name falls back to wallpaper, and an unknown gradient style to linear.
    EXPECT_EQ(backgroundMode(stateWith("Plaid", 0)), EditorBackgroundMode::wallpaper);
    ZelEditorState state;
    state.selectedGradientStyleRawValue = "spiral";
    EXPECT_EQ(gradientStyle(state), EditorGradientStyle::linear);
    state.selectedGradientStyleRawValue = "angular";
    EXPECT_EQ(gradientStyle(state), EditorGradientStyle::angular);
}

TEST(StageBackground, BlurScalesWithTheStage)
{
    // The radius is set for a 1920×1080 stage and grows with the stage: twice the size gives 20.
    // At four times the size it is 30, not 40, so the growth is capped at three. A 100×100 stage
    // would give about 0.93 by height but gets 2, and a negative blur becomes 0.
    struct Case {
        QSizeF stage;
        double blur;
        double radius;
    } cases[] = {
        {{1920, 1080}, 10, 10}, {{3840, 2160}, 10, 20}, {{7680, 4320}, 10, 30},
        {{100, 100}, 10, 2},    {{0.5, 200}, 10, 2},    {{1920, 1080}, -4, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(scaledBackgroundBlur(c.stage, stateWith("Wallpaper", c.blur)), c.radius)
            << c.stage.width() << "x" << c.stage.height();
}

TEST(StageBackground, GradientControlsAndColours)
{
    ZelEditorState state;
    state.gradientLinearStartX = -1;
    state.gradientLinearEndY = NAN;
    state.gradientRadialCenterX = 2;
    state.gradientAngularRotationDegrees = 400;
    const auto controls = gradientRenderControls(state);
    // Positions are fractions of the stage held to 0…1: −1 becomes 0, 2 becomes 1, and NaN becomes
    // 0 so that it cannot reach the drawing. The angle is passed on as it is, without wrapping 400
    // to 40.
    EXPECT_EQ(controls.linearStart.x(), 0);
    EXPECT_EQ(controls.linearEnd.y(), 0);
    EXPECT_EQ(controls.radialCenter.x(), 1);
    EXPECT_EQ(controls.angularRotationDegrees, 400);

    EXPECT_EQ(gradientEndpointColors(state, {}), defaultGradientEndpointColors());
    state.gradientSecondaryColor = RGBAColorData{2.0, 0.0, -1.0, 1.0};
    // The state's secondary colour takes the second place ahead of the green and blue in the list,
    // while the first colour still comes from the list. Its components are clamped, 2.0 to 1 and
    // −1.0 to 0.
    const auto colours = gradientEndpointColors(state, {Qt::red, Qt::green, Qt::blue});
    EXPECT_EQ(colours.first, QColor(Qt::red));
    EXPECT_EQ(colours.second, QColor::fromRgbF(1, 0, 0, 1));
}

TEST(StageBackground, GradientDrawing)
{
    // The image starts with undefined pixels, so the first gradient has to cover the whole
    // rectangle before anything is read. Each later opaque gradient replaces the one before it.
    QImage image(100, 50, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const QRectF rect(0, 0, 100, 50);
    GradientRenderControls controls;
    controls.linearStart = {0, 0.5};
    controls.linearEnd = {1, 0.5};
    drawGradientBackground(painter, rect, {Qt::black, Qt::white}, EditorGradientStyle::linear,
                           controls);
    // The ramp runs left to right, so the red value follows the pixel centre: x = 2 gives about
    // 0.025 × 255 ≈ 6, x = 97 about 249 and x = 50 about 129.
    EXPECT_LT(qRed(image.pixel(2, 25)), 20);
    EXPECT_GT(qRed(image.pixel(97, 25)), 235);
    EXPECT_NEAR(qRed(image.pixel(50, 25)), 128, 8);

    // Endpoints 0.3 px apart: the end moves 1 px right, so the left is black, the rest white.
    controls.linearEnd = {0.003, 0.5};
    drawGradientBackground(painter, rect, {Qt::black, Qt::white}, EditorGradientStyle::linear,
                           controls);
    EXPECT_GT(qRed(image.pixel(50, 25)), 250);

    // Radial with the handle on the centre: radius 1, white everywhere but the centre.
    controls.radialCenter = controls.radialRadiusHandle = {0.5, 0.5};
    drawGradientBackground(painter, rect, {Qt::black, Qt::white}, EditorGradientStyle::radial,
                           controls);
    EXPECT_GT(qRed(image.pixel(10, 10)), 250);

    drawGradientBackground(painter, rect, {}, EditorGradientStyle::angular, controls);
    // With no colours the area is painted black. The radial gradient had just left this pixel
    // white, so black shows that something was drawn.
    EXPECT_EQ(image.pixel(10, 10), QColor(Qt::black).rgb());

    // A closed conic sweep: colours just either side of the start angle are both near red.
    controls.angularCenter = {0.5, 0.5};
    drawGradientBackground(painter, rect, {Qt::red, Qt::blue}, EditorGradientStyle::angular,
                           controls);
    // The two pixels lie to the right of the centre, just above and just below it. A sweep that
    // ended in blue without returning to red would leave one of them blue.
    EXPECT_GT(qRed(image.pixel(95, 24)), 200);
    EXPECT_GT(qRed(image.pixel(95, 26)), 200);
    EXPECT_GT(qBlue(image.pixel(5, 25)), 200); // half way round: the second colour

    drawStageDim(painter, rect);
    painter.end();
}

TEST(StageBackground, DimAlwaysTwentyPercentBlack)
{
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawStageDim(painter, QRectF(0, 0, 4, 4));
    painter.end();
    // White under 20 percent black keeps 80 percent of its value: 255 × 0.8 = 204, with 1 allowed
    // for rounding.
    EXPECT_NEAR(qRed(image.pixel(1, 1)), 204, 1);
}

TEST(StageBackground, VideoTimes)
{
    struct Case {
        // The video loops within the clip: 7.5 in a 3 second video is 7.5 − 2 × 3 = 1.5, and 12 in
        // a 5 second one is 2. A time before the clip gives 0 rather than wrapping to 4. 25 lies
        // past the clip's 20 seconds, and both are whole multiples of 5, so the result is 0 either
        // way.
        double clipTime, clipDuration, video, expected;
    } cases[] = {{7.5, 10, 3, 1.5}, {12, 20, 5, 2}, {-1, 20, 5, 0}, {25, 20, 5, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(backgroundVideoFrameTime(c.clipTime, c.clipDuration, c.video), c.expected, 1e-9)
            << c.clipTime;

    QImage frame(160, 90, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::red);
    const QImage still = backgroundVideoStill(frame, QSizeF(100, 100), 4);
    EXPECT_EQ(still.size(), QSize(100, 100));
    // A 160×90 frame fitted inside the square would leave bars of about 22 pixels above and below.
    // A red corner shows that the still reaches the edge, and that the blur does not fade it
    // there.
    EXPECT_EQ(QColor(still.pixel(0, 0)), QColor(Qt::red));
    EXPECT_TRUE(backgroundVideoStill(QImage(), QSizeF(10, 10), 0).isNull());
}

// The decoder is a function handed in by the owner; here a table of readable times stands in
// for it so that failing reads can be chosen.
TEST(BackgroundVideoFrameProvider, TriesNearbyTimesThenTheFallback)
{
    std::vector<double> requested;
    double readableFrom = 0;
    bool anyReadable = true;
    // The reader refers to the three variables above, so changing them later steers a provider
    // that already exists. The time is recorded before the failure check so that failed attempts
    // are counted too.
    auto frameAt = [&](MediaTime time) -> std::optional<QImage> {
        requested.push_back(time.seconds());
        if (!anyReadable || time.seconds() < readableFrom)
            return std::nullopt;
        QImage image(2, 2, QImage::Format_ARGB32_Premultiplied);
        // The red channel carries the low part of the time value, so a pixel tells which read a
        // frame came from; the frame at time 0 has red 0.
        image.fill(QColor(int(time.value % 256), 0, 0));
        return image;
    };
    BackgroundVideoFrameProvider provider({NAN, 3.0, 2.5, -1}, frameAt);
    // NaN and −1 are not usable durations, and 3.0 is taken over 2.5. Creating the provider makes
    // exactly one read, at 0, which is kept as the fallback.
    EXPECT_DOUBLE_EQ(provider.durationSeconds(), 3.0);
    EXPECT_EQ(requested, std::vector<double>{0.0});

    requested.clear();
    ASSERT_TRUE(provider.frame(99));
    EXPECT_NEAR(requested.front(), 2.9999, 0.001); // clamped to the last instant

    requested.clear();
    // The limit lies between two retry steps: 1 + 1/120 ≈ 1.0083 is still below 1.02, while 1 +
    // 1/30 ≈ 1.0333 is past it.
    readableFrom = 1.02;
    auto near = provider.frame(1.0);
    ASSERT_TRUE(near);
    // 1.0 fails, 1 − 1/120 fails, 1 + 1/120 fails, 1 − 1/30 fails, 1 + 1/30 reads.
    EXPECT_EQ(requested.size(), 5u);

    requested.clear();
    // Reads fail only from here on, after the fallback was stored, so a frame is still returned
    // although no new read succeeds.
    anyReadable = false;
    auto fallback = provider.frame(2.0);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(qRed(fallback->pixel(0, 0)), 0); // the frame read at 0 when created

    BackgroundVideoFrameProvider none({}, [](MediaTime) { return std::optional<QImage>(); });
    // With no durations to choose from, the length is 1 second. The read at creation failed as
    // well, so there is no fallback and the result is empty.
    EXPECT_DOUBLE_EQ(none.durationSeconds(), 1.0);
    EXPECT_FALSE(none.frame(0.5));
}
