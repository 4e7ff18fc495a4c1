/*
 * Checks the built-in wallpaper and gradient catalogues and the lookups by id. The two lookups
 * differ when an id is unknown: a wallpaper comes back empty, while a gradient falls back to
 * tealDusk, so callers always get one to draw. The order of the lists is tested as well.
 */
#include "render/backgrounds/background_presets.h"

#include <gtest/gtest.h>

#include <set>

namespace frambolt {
namespace {

TEST(BackgroundPresets, WallpaperCatalogueInDisplayOrder)
{
    const auto& wallpapers = wallpaperPresets();
    ASSERT_EQ(wallpapers.size(), 18u);
    EXPECT_EQ(wallpapers[0].id, QStringLiteral("system"));
    // The "system" entry carries neither a gradient nor an image, so code that uses a preset must
    // cope with both being absent.
    EXPECT_FALSE(wallpapers[0].gradient);
    EXPECT_FALSE(wallpapers[0].imageResourceName);
    EXPECT_EQ(wallpapers[1].id, QStringLiteral("wallpaper41"));
    EXPECT_EQ(wallpapers[1].imageResourceName, QStringLiteral("wallpaper41"));
    EXPECT_EQ(wallpapers[3].name, QStringLiteral("Sequoia Light"));
    EXPECT_EQ(wallpapers[12].id, QStringLiteral("wallpaper40"));

    const auto fog = wallpaperPreset(u"sunriseFog");
    ASSERT_TRUE(fog && fog->gradient);
    EXPECT_FALSE(fog->imageResourceName);
    EXPECT_EQ(fog->gradient->id, QStringLiteral("sunriseFogGradient"));
    EXPECT_EQ(fog->gradient->name, QStringLiteral("Sunrise Fog"));
    EXPECT_EQ(fog->gradient->colors.back(), (RGBAColorData{0.13, 0.17, 0.24, 1}));

    // A set drops duplicates, so equal sizes at the end prove that the ids are unique. Within the
    // loop, a preset may have a gradient or an image, but not both.
    std::set<QString> ids;
    for (const auto& w : wallpapers) {
        EXPECT_FALSE(w.gradient && w.imageResourceName) << w.id.toStdString();
        ids.insert(w.id);
    }
    EXPECT_EQ(ids.size(), wallpapers.size());
    EXPECT_FALSE(wallpaperPreset(u"System")); // identifiers are exact
}

TEST(BackgroundPresets, GradientLookupFallsBackToTealDusk)
{
    const auto& gradients = gradientPresets();
    ASSERT_EQ(gradients.size(), 10u);
    EXPECT_EQ(gradients.front().id, QStringLiteral("tealDusk"));
    EXPECT_EQ(gradients.back().id, QStringLiteral("emberBlue"));
    for (const auto& g : gradients)
        EXPECT_EQ(g.colors.size(), 3u);

    EXPECT_EQ(gradientPreset(u"oceanNight").name, QStringLiteral("Ocean Night"));
    EXPECT_EQ(gradientPreset(u"azureMistGradient").id, QStringLiteral("tealDusk"));
    EXPECT_EQ(gradientPreset(u"").id, QStringLiteral("tealDusk"));
}

TEST(BackgroundPresets, EndpointColours)
{
    // Of the three colours only the outer two are returned.
    const auto [first, last] = gradientEndpointColors(gradientPreset(u"softRose"));
    EXPECT_EQ(first, (RGBAColorData{0.58, 0.32, 0.44, 1}));
    EXPECT_EQ(last, (RGBAColorData{0.08, 0.08, 0.13, 1}));

    const auto fallback =
        std::pair{RGBAColorData{0.07, 0.36, 0.47, 1}, RGBAColorData{0.04, 0.08, 0.13, 1}};
    // No preset and a preset without colours end alike; taking the first or last of an empty list
    // would be undefined.
    EXPECT_EQ(gradientEndpointColors(std::nullopt), fallback);
    EXPECT_EQ(gradientEndpointColors(GradientPreset{QStringLiteral("x"), QStringLiteral("X"), {}}),
              fallback);
}

} // namespace
} // namespace frambolt
