/*
 * Checks the text form of the aspect ratio presets and the choice of the preset nearest to a given
 * ratio. The tests call free functions and share no state.
 */
#include "core/aspect_ratio_preset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace frambolt {
namespace {

TEST(AspectRatioPreset, RawValuesRoundTripExactly)
{
    for (AspectRatioPreset preset : allAspectRatioPresets)
        EXPECT_EQ(aspectRatioPresetFromRawValue(rawValue(preset)), preset);
    EXPECT_EQ(rawValue(AspectRatioPreset::ratio9x16), QStringLiteral("9:16"));
    // Parsing is exact: an unknown name or a leading space gives no preset.
    EXPECT_EQ(aspectRatioPresetFromRawValue(QStringLiteral("free")), std::nullopt);
    EXPECT_EQ(aspectRatioPresetFromRawValue(QStringLiteral(" 16:9")), std::nullopt);
}

TEST(AspectRatioPreset, ClosestLockedPresetUsesLogDistance)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // A ratio of 0.8 goes to 3:4 because |ln(0.75/0.8)| is about 0.06, against 0.22 for 1:1.
    // Ratios past either end, 3.0 and 0.01, take the outermost preset.
    const struct {
        double ratio;
        std::optional<AspectRatioPreset> expected;
    } cases[] = {
        {1.78, AspectRatioPreset::ratio16x9},
        {1920.0 / 1080.0, AspectRatioPreset::ratio16x9},
        {1.5, AspectRatioPreset::ratio4x3}, // |ln(1.333/1.5)| < |ln(1.778/1.5)|
        {1.0, AspectRatioPreset::ratio1x1},
        {0.8, AspectRatioPreset::ratio3x4},
        {0.6, AspectRatioPreset::ratio9x16},
        {3.0, AspectRatioPreset::ratio16x9},
        {0.01, AspectRatioPreset::ratio9x16},
        // Geometric mean of 16:9 and 4:3 is equally far from both: the earlier one wins.
        {std::sqrt(16.0 / 9.0 * 4.0 / 3.0), AspectRatioPreset::ratio16x9},
        {0.0, std::nullopt},
        {-1.5, std::nullopt},
        {inf, std::nullopt},
        {std::nan(""), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(closestLockedPreset(c.ratio), c.expected) << c.ratio;
}

} // namespace
} // namespace frambolt
