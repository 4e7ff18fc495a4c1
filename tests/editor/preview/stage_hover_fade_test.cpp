#include "editor/ui/preview/stage_hover_fade.h"

#include <gtest/gtest.h>

using namespace frambolt;

namespace {

struct HoverFadeTest : ::testing::Test {
    double now = 50;
    StageHoverFade fade{[this] { return now; }};
    QUuid a = QUuid::createUuid();
    QUuid b = QUuid::createUuid();
};

TEST_F(HoverFadeTest, AHoverFadesInAndOutOverHalfASecondEasedAtBothEnds)
{
    EXPECT_EQ(fade.opacity(a), 0.0);
    fade.setHovered(a);
    EXPECT_EQ(fade.opacity(a), 0.0);
    EXPECT_TRUE(fade.isFading());
    // Ease in and out: slow at the ends, half-way at half the time.
    for (const auto& [elapsed, expected] :
         {std::pair{0.05, 0.004}, {0.25, 0.5}, {0.45, 0.996}, {0.5, 1.0}, {2.0, 1.0}}) {
        now = 50 + elapsed;
        EXPECT_NEAR(fade.opacity(a), expected, 1e-3) << elapsed;
    }
    EXPECT_FALSE(fade.isFading());

    fade.setHovered(std::nullopt);
    now += 0.25;
    EXPECT_NEAR(fade.opacity(a), 0.5, 1e-3);
    ASSERT_EQ(fade.shown().size(), 1u); // still drawn while it fades out
    now += 0.25;
    fade.setHovered(std::nullopt);
    EXPECT_EQ(fade.opacity(a), 0.0);
    EXPECT_TRUE(fade.shown().empty());
    EXPECT_FALSE(fade.isFading());
}

TEST_F(HoverFadeTest, MovingToAnotherLayerMidFadeTurnsBackFromTheOpacityShown)
{
    fade.setHovered(a);
    now += 0.25; // a at 0.5
    fade.setHovered(b);
    EXPECT_NEAR(fade.opacity(a), 0.5, 1e-3); // no jump
    EXPECT_EQ(fade.opacity(b), 0.0);
    now += 0.25;
    EXPECT_NEAR(fade.opacity(a), 0.25, 1e-3);
    EXPECT_NEAR(fade.opacity(b), 0.5, 1e-3);
    // Back over a before it has faded out: it fades in again from where it was.
    fade.setHovered(a);
    EXPECT_NEAR(fade.opacity(a), 0.25, 1e-3);
    now += 0.5;
    EXPECT_EQ(fade.opacity(a), 1.0);
    EXPECT_EQ(fade.opacity(b), 0.0);
    // Hovering the same layer again restarts nothing.
    fade.setHovered(a);
    EXPECT_FALSE(fade.isFading());
}

} // namespace
