/*
 * Checks that corner radius and layer blur grow with the stage, with 1920 × 1080 as scale 1, and
 * stay within their limits.
 */
#include "render/frame/media_window_geometry.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

TEST(MediaWindowRadii, StageScaledCornerRadiusAndLayerBlur)
{
    ZelEditorState look;
    look.cornerRadius = 40;
    EXPECT_DOUBLE_EQ(scaledCornerRadius({100, 60}, {1920, 1080}, look), 30); // half of 60
    EXPECT_DOUBLE_EQ(scaledCornerRadius({1000, 600}, {3840, 2160}, look), 80);
    look.cornerRadius = -4;
    EXPECT_DOUBLE_EQ(scaledCornerRadius({1000, 600}, {1920, 1080}, look), 0);
    look.layerBlur = 250; // counts as 100
    EXPECT_DOUBLE_EQ(scaledLayerBlurRadius({1920, 1080}, look), 100);
    // The limit comes before the scale: 250 drops to 100, then doubles to 200.
    EXPECT_DOUBLE_EQ(scaledLayerBlurRadius({3840, 2160}, look), 200);
}

} // namespace
} // namespace frambolt
