/*
 * Builds the two fixed catalogues of backgrounds and looks entries up by ID. Small helpers
 * assemble the entries, and each catalogue is a function-local static, built on first use and then
 * handed out by reference for the rest of the program. The lookups return copies and differ on an
 * unknown ID: wallpapers report none, gradients fall back to the first entry. The drawing code
 * relies on both, because a missing wallpaper leads it to a default gradient while a gradient
 * background always gets colours.
 */
#include "render/backgrounds/background_presets.h"

#include <algorithm>

namespace frambolt {

namespace {

RGBAColorData rgb(double r, double g, double b)
{
    return {r, g, b, 1.0};
}

// The colours are given in gradient order; the first and the last also serve as the endpoint pair,
// so swapping them changes more than the look of the middle.
GradientPreset gradient(const char* id, const char* name, RGBAColorData a, RGBAColorData b,
                        RGBAColorData c)
{
    return {QString::fromLatin1(id), QString::fromLatin1(name), {a, b, c}};
}

// The ID doubles as the base name of the file: "wallpaper41" is looked up as
// "wallpapers/wallpaper41.jpg". Renaming either one alone breaks the link.
WallpaperPreset picture(const char* id, const char* name)
{
    return {QString::fromLatin1(id), QString::fromLatin1(name), std::nullopt,
            QString::fromLatin1(id)};
}

// The inner gradient gets an ID of its own, such as "azureMistGradient" for "azureMist". It is not
// part of gradientPresets(), so looking it up with gradientPreset() gives the default gradient; it
// is reached through its wallpaper only.
WallpaperPreset gradientWallpaper(const char* id, const char* name, RGBAColorData a,
                                  RGBAColorData b, RGBAColorData c)
{
    const QString gradientID = QString::fromLatin1(id) + QStringLiteral("Gradient");
    return {QString::fromLatin1(id), QString::fromLatin1(name),
            GradientPreset{gradientID, QString::fromLatin1(name), {a, b, c}}, std::nullopt};
}

} // namespace

const std::vector<WallpaperPreset>& wallpaperPresets()
{
    // The first entry has neither gradient nor picture name, so its picture has to be asked for by
    // ID through defaultWallpaperImage(). Initialisation of a local static is thread-safe, and the
    // list is const afterwards, so readers need no lock.
    static const std::vector<WallpaperPreset> presets = {
        {QString::fromLatin1(kSystemWallpaperPresetID), QStringLiteral("System"), std::nullopt,
         std::nullopt},
        picture("wallpaper41", "Tahoe Light"),
        picture("wallpaper42", "Tahoe Dark"),
        picture("wallpaper31", "Sequoia Light"),
        picture("wallpaper32", "Sequoia Dark"),
        picture("wallpaper33", "Sonoma Light"),
        picture("wallpaper34", "Sonoma Dark"),
        picture("wallpaper35", "Ventura Light"),
        picture("wallpaper36", "Ventura Dark"),
        picture("wallpaper37", "Monterey Light"),
        picture("wallpaper38", "Monterey Dark"),
        picture("wallpaper39", "Big Sur Light"),
        picture("wallpaper40", "Big Sur Dark"),
        gradientWallpaper("azureMist", "Azure Mist", rgb(0.10, 0.33, 0.45), rgb(0.13, 0.20, 0.32),
                          rgb(0.04, 0.08, 0.13)),
        gradientWallpaper("forestNight", "Forest Night", rgb(0.08, 0.24, 0.20),
                          rgb(0.06, 0.12, 0.11), rgb(0.03, 0.05, 0.07)),
        gradientWallpaper("violetGlow", "Violet Glow", rgb(0.27, 0.14, 0.42), rgb(0.13, 0.11, 0.29),
                          rgb(0.04, 0.06, 0.12)),
        gradientWallpaper("sunriseFog", "Sunrise Fog", rgb(0.46, 0.52, 0.63), rgb(0.27, 0.33, 0.44),
                          rgb(0.13, 0.17, 0.24)),
        gradientWallpaper("graphiteBlue", "Graphite Blue", rgb(0.10, 0.14, 0.20),
                          rgb(0.11, 0.19, 0.28), rgb(0.04, 0.06, 0.11)),
    };
    return presets;
}

const std::vector<GradientPreset>& gradientPresets()
{
    // The default has to stay first, because gradientPreset() falls back to the front entry and
    // not to a search for kDefaultGradientPresetID. The list must never be empty for the same
    // reason.
    static const std::vector<GradientPreset> presets = {
        gradient(kDefaultGradientPresetID, "Teal Dusk", rgb(0.07, 0.36, 0.47),
                 rgb(0.11, 0.16, 0.25), rgb(0.04, 0.08, 0.13)),
        gradient("sunsetInk", "Sunset Ink", rgb(0.62, 0.29, 0.26), rgb(0.26, 0.13, 0.23),
                 rgb(0.05, 0.05, 0.10)),
        gradient("oceanNight", "Ocean Night", rgb(0.10, 0.22, 0.44), rgb(0.08, 0.13, 0.24),
                 rgb(0.03, 0.05, 0.10)),
        gradient("charcoalGlow", "Charcoal Glow", rgb(0.18, 0.18, 0.20), rgb(0.11, 0.11, 0.13),
                 rgb(0.04, 0.04, 0.05)),
        gradient("softRose", "Soft Rose", rgb(0.58, 0.32, 0.44), rgb(0.30, 0.20, 0.31),
                 rgb(0.08, 0.08, 0.13)),
        gradient("mossLake", "Moss Lake", rgb(0.25, 0.37, 0.32), rgb(0.15, 0.23, 0.22),
                 rgb(0.06, 0.09, 0.11)),
        gradient("violetDepth", "Violet Depth", rgb(0.35, 0.20, 0.52), rgb(0.19, 0.12, 0.30),
                 rgb(0.06, 0.07, 0.14)),
        gradient("arcticGlow", "Arctic Glow", rgb(0.42, 0.64, 0.72), rgb(0.20, 0.34, 0.48),
                 rgb(0.07, 0.12, 0.19)),
        gradient("amberNight", "Amber Night", rgb(0.62, 0.43, 0.21), rgb(0.32, 0.22, 0.14),
                 rgb(0.08, 0.07, 0.11)),
        gradient("emberBlue", "Ember Blue", rgb(0.74, 0.29, 0.24), rgb(0.28, 0.19, 0.33),
                 rgb(0.08, 0.11, 0.22)),
    };
    return presets;
}

std::optional<WallpaperPreset> wallpaperPreset(QStringView id)
{
    const auto& presets = wallpaperPresets();
    // The comparison is exact and case-sensitive: "azuremist" does not find "azureMist".
    const auto it = std::ranges::find_if(presets, [id](const auto& p) { return p.id == id; });
    // The result is a copy, so a caller may change it without touching the catalogue.
    return it == presets.end() ? std::nullopt : std::optional(*it);
}

GradientPreset gradientPreset(QStringView id)
{
    const auto& presets = gradientPresets();
    const auto it = std::ranges::find_if(presets, [id](const auto& p) { return p.id == id; });
    return it == presets.end() ? presets.front() : *it;
}

std::pair<RGBAColorData, RGBAColorData>
gradientEndpointColors(const std::optional<GradientPreset>& preset)
{
    // These are the outer colours of "tealDusk", written out a second time; a change to that
    // preset has to be made here too.
    if (!preset || preset->colors.empty())
        return {rgb(0.07, 0.36, 0.47), rgb(0.04, 0.08, 0.13)};
    // Colours in between are dropped: the three of "Sunset Ink" come back as (0.62, 0.29, 0.26)
    // and (0.05, 0.05, 0.10). A single colour is returned as both ends.
    return {preset->colors.front(), preset->colors.back()};
}

} // namespace frambolt
