/*
 * Pins the numbers behind the onboarding screens: two particle tables built from a hash, the
 * artwork cross-fade, button looks, line geometry and the clock. Nothing here waits or draws. The
 * animated functions get their time as an argument, so a test can pick the exact second at which
 * an expected value is easy to work out by hand. The tests share no state and can run in any
 * order.
 */
#include "app/flows/onboarding/artwork_cycle_state.h"
#include "app/flows/onboarding/button_looks.h"
#include "app/flows/onboarding/canvas_geometry.h"
#include "app/flows/onboarding/onboarding_tables.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace frambolt {
namespace {

TEST(OnboardingTables, NoiseSamplesAreFixedAndInRange)
{
    const auto& samples = PermissionNoiseSample::samples();
    ASSERT_EQ(samples.size(), 260u);
    // The first speck's hash product is negative: floor (not truncation) keeps x in [0, 1).
    const PermissionNoiseSample& first = samples.front();
    // These literals pin the hash itself. The rebuild loop at the end calls the same hash as the
    // table, so it would still pass if the hash changed.
    EXPECT_NEAR(first.x, 0.95390, 1e-5);
    EXPECT_NEAR(first.y, 0.44283, 1e-5);
    EXPECT_EQ(first.size, 1);
    EXPECT_NEAR(first.opacity, 0.12041, 1e-5);
    EXPECT_NEAR(first.speed, 0.010863, 1e-6);
    EXPECT_NEAR(first.flickerSpeed, 2.7271, 1e-4);
    EXPECT_NEAR(first.phase, 1.2929, 1e-4);
    bool sawLargeSpeck = false;
    for (const PermissionNoiseSample& s : samples) {
        EXPECT_GE(s.x, 0);
        EXPECT_LT(s.x, 1);
        EXPECT_GE(s.y, 0);
        EXPECT_LT(s.y, 1);
        EXPECT_TRUE(s.size == 1 || s.size == 2);
        EXPECT_GE(s.opacity, 0.05);
        EXPECT_LE(s.opacity, 0.19);
        EXPECT_GE(s.phase, 0);
        EXPECT_LT(s.phase, 2 * std::numbers::pi);
        // The first speck has size 1, so one speck of size 2 is enough to show that both sizes
        // occur.
        sawLargeSpeck |= s.size == 2;
    }
    EXPECT_TRUE(sawLargeSpeck);
    // Rebuilding from the hash gives the same table (no hidden state, same on every run).
    for (int j : {0, 1, 137, 259}) {
        // The hash is fed the index plus one: entry 0 uses n = 1 and the last entry, 259, uses n =
        // 260.
        const double n = j + 1;
        EXPECT_DOUBLE_EQ(samples[j].x, onboardingHash(n, 0.91));
        EXPECT_DOUBLE_EQ(samples[j].phase, 2 * std::numbers::pi * onboardingHash(n, 6.07));
    }
}

TEST(OnboardingTables, StarsAreFixedAndInRange)
{
    const auto& stars = StarParticle::stars();
    ASSERT_EQ(stars.size(), 180u);
    // Stars count from one as well: entry 0 hashes 1 and entry 179 hashes 180, so the two checks
    // cover both ends of the table.
    EXPECT_DOUBLE_EQ(stars[0].angle, onboardingHash(1, 0.83) * 2 * std::numbers::pi);
    EXPECT_DOUBLE_EQ(stars[179].trailLength, 1.9 * onboardingHash(180, 6.61));
    for (const StarParticle& s : stars) {
        EXPECT_GE(s.speed, 0.035);
        EXPECT_LE(s.speed, 0.08);
        EXPECT_GE(s.opacity, 0.26);
        EXPECT_LE(s.opacity, 0.70);
        EXPECT_GE(s.color.redF(), 0.879);
        EXPECT_LE(s.color.blueF(), 1.0);
    }
}

TEST(ArtworkCycle, SlotsAndCrossFades)
{
    struct Case {
        double e;
        std::int64_t count;
        std::int64_t current, next;
        double progress;
    };
    // A slot lasts 5 seconds and its last 0.9 are the fade, which starts at 4.1. At 4.55 the
    // progress is (4.55 - 4.1) / 0.9 = 0.5. At 14.5 with three artworks, slot 2 is 4.5 seconds
    // old, which gives 0.4 / 0.9, and the next index wraps to 0.
    const Case cases[] = {
        {4.0, 2, 0, 1, 0},          // artwork 0 alone
        {4.55, 2, 0, 1, 0.5},       // half-way: both at 0.5, blur 2.5 each
        {5.0, 2, 1, 0, 0},          // artwork 1 alone
        {10.0, 2, 0, 1, 0},         // wrapped around
        {14.5, 3, 2, 0, 0.4 / 0.9}, // last artwork fading into the first
        {4.1, 3, 0, 1, 0},          {4.9, 3, 0, 1, 0.8 / 0.9},
        {-30, 2, 0, 1, 0},  // origin in the future counts as e = 0
        {4.55, 1, 0, 0, 0}, // one artwork never fades
        {4.55, 0, 0, 0, 0},         {4.55, -3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "e " << c.e << " count " << c.count);
        // The origin is 1000 rather than 0, so the result must depend on the time since the
        // origin, not on the time itself. For e = -30 the clock reads 970, before the origin.
        const auto state = ArtworkCycleState::at(1000 + c.e, 1000, c.count);
        EXPECT_EQ(state.currentIndex, c.current);
        EXPECT_EQ(state.nextIndex, c.next);
        EXPECT_NEAR(state.transitionProgress, c.progress, 1e-9);
    }
    // The next artwork is drawn only once the fade has progress: at exactly 4.1 it is still 0, and
    // a single artwork has nothing to fade to.
    EXPECT_TRUE(ArtworkCycleState::at(4.55, 0, 2).drawsNext());
    EXPECT_FALSE(ArtworkCycleState::at(4.1, 0, 3).drawsNext());
    EXPECT_FALSE(ArtworkCycleState::at(4.55, 0, 1).drawsNext());
}

TEST(OnboardingButtons, LooksPerState)
{
    struct Case {
        bool enabled, pressed, hovered;
        ButtonLook glass, primary;
    };
    // The rows show which state wins. Pressed beats hovered on an enabled button. Disabled
    // overrides both for the first four values, yet the last one still drops to 0.988 while
    // pressed; hover raises it to 1.004 only when enabled.
    const Case cases[] = {
        // A disabled button keeps its disabled look while hovered and pressed.
        {false, false, true, {0.72, 0.01, 0.04, 0.58, 1.0}, {0.72, 0, 0.04, 0.58, 1.0}},
        {false, true, true, {0.72, 0.01, 0.04, 0.58, 0.988}, {0.72, 0, 0.04, 0.58, 0.988}},
        {true, true, true, {0.74, 0.03, 0.16, 0.88, 0.988}, {1, 0.03, 0.14, 0.88, 0.988}},
        {true, false, true, {1.04, 0.06, 0.20, 1.0, 1.004}, {1, 0.06, 0.16, 1.0, 1.004}},
        {true, false, false, {1.0, 0.02, 0.10, 0.94, 1.0}, {1, 0, 0.08, 0.94, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.pressed << c.hovered);
        EXPECT_EQ(glassButtonLook(c.enabled, c.pressed, c.hovered), c.glass);
        EXPECT_EQ(authPrimaryButtonLook(c.enabled, c.pressed, c.hovered), c.primary);
    }
    struct Inline {
        bool enabled, pressed, hovered;
        double label, pill, scale;
    };
    // The resting label opacity passed in is 0.7. Disabling multiplies it by 0.72, giving 0.504,
    // and hovering a disabled button brings up no pill. With both flags set, pressed wins over
    // hovered.
    const Inline inlines[] = {{true, false, false, 0.7, 0, 1},
                              {false, false, true, 0.7 * 0.72, 0, 1},
                              {true, false, true, 0.96, 0.08, 1},
                              {true, true, true, 0.84, 0.12, 0.988}};
    for (const Inline& c : inlines) {
        const ButtonLook look = authInlineButtonLook(0.7, c.enabled, c.pressed, c.hovered);
        EXPECT_NEAR(look.labelOpacity, c.label, 1e-12);
        EXPECT_DOUBLE_EQ(look.fillOpacity, c.pill);
        EXPECT_DOUBLE_EQ(look.strokeOpacity, c.pill);
        EXPECT_DOUBLE_EQ(look.scale, c.scale);
    }
}

TEST(OnboardingGeometry, WelcomeScanlinesAndBand)
{
    const auto lines = welcomeScanLines(0, 668);
    ASSERT_FALSE(lines.empty());
    EXPECT_DOUBLE_EQ(lines.front().y, -4);
    EXPECT_LE(lines.back().y, 668 + 4);
    // Lines run from -4 to 672 in steps of 4: 676 / 4 + 1 = 170.
    EXPECT_EQ(lines.size(), 170u); // about h / 4 + 2
    EXPECT_DOUBLE_EQ(welcomeLightBandTop(0, 668), -98);
    for (const ScanLine& line : lines) {
        EXPECT_GE(line.opacity, 0.018 - 1e-12);
        EXPECT_LE(line.opacity, 0.032 + 1e-12);
    }
    // Lines drift down 14 points a second and repeat every 4 points.
    EXPECT_NEAR(welcomeScanLines(0.1, 668).front().y, -4 + 1.4, 1e-9);
    // After 2/7 of a second the drift is 14 * 2/7 = 4 points, one whole period, so the first line
    // is back at -4.
    EXPECT_NEAR(welcomeScanLines(2.0 / 7, 668).front().y, -4, 1e-9);
    // No height: progress is measured against 1, no division by zero, finite opacities.
    for (double h : {0.0, -20.0}) {
        // An empty list passes too: only the opacities are constrained here, not how many lines
        // such a height gives.
        for (const ScanLine& line : welcomeScanLines(12.3, h))
            EXPECT_TRUE(std::isfinite(line.opacity));
        EXPECT_TRUE(std::isfinite(welcomeLightBandTop(12.3, h)));
    }
    // Specks flicker between 0.18 and 0.60 of their base and wrap at the bottom.
    EXPECT_NEAR(noiseSpeckFlicker(0, 1, std::numbers::pi / 2), 0.60, 1e-12);
    // At time 0 the phase alone sets the sine, so a quarter turn either way reaches the extremes,
    // 0.39 ± 0.21.
    EXPECT_NEAR(noiseSpeckFlicker(0, 1, -std::numbers::pi / 2), 0.18, 1e-12);
    // 0.9 + 10 * 0.02 = 1.1, which wraps to 0.1.
    EXPECT_NEAR(noiseSpeckFraction(10, 0.9, 0.02), 0.1, 1e-12);
}

TEST(OnboardingGeometry, PointerGridAndSignInLines)
{
    // The view's centre maps to (0, 0) and its bottom left corner to (-1, 1). A zero width cannot
    // be divided by, so it gives the same result as an absent pointer.
    EXPECT_EQ(normalisedPointer(QPointF(200, 150), 400, 300), QPointF(0, 0));
    EXPECT_EQ(normalisedPointer(std::nullopt, 400, 300), QPointF(0, -0.08));
    EXPECT_EQ(normalisedPointer(QPointF(5, 5), 0, 300), QPointF(0, -0.08));
    EXPECT_EQ(normalisedPointer(QPointF(0, 300), 400, 300), QPointF(-1, 1));
    // Absent pointer: the horizon sits 0.8 points above 0.6 h.
    EXPECT_NEAR(gridHorizon(500, normalisedPointer(std::nullopt, 490, 500)), 299.2, 1e-9);
    const auto grid = perspectiveGridLines(0, 490, 500, {0, 0});
    // The 18 lines counted from the horizon come first, then the 19 rays of the fan, so 18 + 9 is
    // the middle ray. The assertion stops the test before those indexes could run past the end.
    ASSERT_EQ(grid.size(), 18u + 19u);
    EXPECT_DOUBLE_EQ(grid[0].from.y(), 300);       // u = 0: on the horizon
    EXPECT_NEAR(grid[18 + 9].from.x(), 245, 1e-9); // the centre ray
    EXPECT_NEAR(grid[18 + 9].opacity, 0.08, 1e-12);
    // The pointer shifts the fan: +1 moves the centre ray 18 points right.
    EXPECT_NEAR(perspectiveGridLines(0, 490, 500, {1, 0})[18 + 9].from.x(), 263, 1e-9);

    const auto lines = signInScanLines(0, 300);
    EXPECT_DOUBLE_EQ(lines.front().y, -3);
    EXPECT_LE(lines.back().y, 303);
    EXPECT_DOUBLE_EQ(signInBandTop(0, 300), -58);
}

TEST(OnboardingClock, ReferenceDateAndRevealDelays)
{
    // Midnight must be given in UTC; in local time the zero point would move with the machine's
    // time zone.
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    EXPECT_DOUBLE_EQ(onboardingSeconds(reference), 0);
    EXPECT_DOUBLE_EQ(onboardingSeconds(reference.addMSecs(1500)), 1.5);
    // The delay is the index times the step: 3 * 0.09 = 0.27.
    EXPECT_NEAR(revealDelaySeconds(3, 0.09), 0.27, 1e-12);
    EXPECT_NEAR(revealDelaySeconds(3, 0.08), 0.24, 1e-12);
}

} // namespace
} // namespace frambolt
