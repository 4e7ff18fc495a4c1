#pragma once

// The built-in background choices of a segment: the wallpaper catalogue (the desktop
// picture, twelve shipped pictures and five gradient wallpapers) and the gradient catalogue.
// Their identifiers are stored in project files and never change.
//
// Thread contract: pure functions and constants, callable from any thread.

#include "project/zel_records.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <utility>
#include <vector>

namespace frambolt {

// Colours are opaque RGB with components in 0…1, first to last along the gradient.
struct GradientPreset {
    QString id;
    QString name;
    std::vector<RGBAColorData> colors;

    bool operator==(const GradientPreset&) const = default;
};

// At most one of `gradient` and `imageResourceName` is set; the entry with neither is the
// desktop picture ("system").
struct WallpaperPreset {
    QString id;
    QString name;
    std::optional<GradientPreset> gradient;
    std::optional<QString> imageResourceName; // base name of a shipped JPEG picture

    bool operator==(const WallpaperPreset&) const = default;
};

// The six handles of the gradient editor: the first of each style edits the primary colour,
// the second the secondary one.
enum class GradientControlHandle {
    linearStart,
    linearEnd,
    radialCenter,
    radialRadius,
    angularCenter,
    angularRotation,
};

inline constexpr auto kSystemWallpaperPresetID = "system";
inline constexpr auto kDefaultGradientPresetID = "tealDusk";

// The 18 wallpapers in display order.
const std::vector<WallpaperPreset>& wallpaperPresets();
// The 10 gradients in display order; the first ("tealDusk") is the default.
const std::vector<GradientPreset>& gradientPresets();

// The first wallpaper with that ID, else none.
std::optional<WallpaperPreset> wallpaperPreset(QStringView id);
// The gradient with that ID, else the default gradient.
GradientPreset gradientPreset(QStringView id);

// The first and last colour of the preset; without a preset or colours, the default pair
// (0.07, 0.36, 0.47) and (0.04, 0.08, 0.13).
std::pair<RGBAColorData, RGBAColorData>
gradientEndpointColors(const std::optional<GradientPreset>& preset);

} // namespace frambolt
