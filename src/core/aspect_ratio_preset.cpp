/*
 * Maps the aspect ratio presets to and from their texts and numbers, and picks the fixed preset
 * nearest to a measured ratio. One table serves both text directions, so a text written by one
 * lookup is read back by the other. The nearest-preset search takes its numbers from the same
 * switch that answers single lookups.
 */
#include "core/aspect_ratio_preset.h"

#include "core/enum_cases.h"

#include <cmath>

namespace frambolt {

namespace {

constexpr EnumTextTable<AspectRatioPreset, 6> kPresetNames{{
    {AspectRatioPreset::free, "Free"},
    {AspectRatioPreset::ratio16x9, "16:9"},
    {AspectRatioPreset::ratio4x3, "4:3"},
    {AspectRatioPreset::ratio1x1, "1:1"},
    {AspectRatioPreset::ratio3x4, "3:4"},
    {AspectRatioPreset::ratio9x16, "9:16"},
}};

} // namespace

QString rawValue(AspectRatioPreset preset)
{
    return enumText(kPresetNames, preset);
}

std::optional<AspectRatioPreset> aspectRatioPresetFromRawValue(const QString& raw)
{
    return enumFromText(kPresetNames, raw);
}

std::optional<double> aspectRatio(AspectRatioPreset preset)
{
    switch (preset) {
    case AspectRatioPreset::free: return std::nullopt;
    case AspectRatioPreset::ratio16x9: return 16.0 / 9.0;
    case AspectRatioPreset::ratio4x3: return 4.0 / 3.0;
    case AspectRatioPreset::ratio1x1: return 1.0;
    case AspectRatioPreset::ratio3x4: return 0.75;
    case AspectRatioPreset::ratio9x16: return 0.5625;
    }
    return std::nullopt;
}

std::optional<AspectRatioPreset> closestLockedPreset(double ratio)
{
    // Without this check, zero, negative or non-finite input would make the distances infinite or
    // NaN, no comparison below would succeed, and 16:9 would be returned.
    if (!std::isfinite(ratio) || !(ratio > 0.0))
        return std::nullopt;
    static constexpr std::array<AspectRatioPreset, 5> candidates = {
        AspectRatioPreset::ratio16x9, AspectRatioPreset::ratio4x3,  AspectRatioPreset::ratio1x1,
        AspectRatioPreset::ratio3x4,  AspectRatioPreset::ratio9x16,
    };
    AspectRatioPreset best = candidates.front();
    // The dereference relies on `free` staying out of the candidates. For 1.5, 16:9 is about 0.170
    // away and 4:3 about 0.118, so 4:3 wins.
    double bestDistance = std::fabs(std::log(*aspectRatio(best) / ratio));
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        const double distance = std::fabs(std::log(*aspectRatio(candidates[i]) / ratio));
        if (distance < bestDistance) {
            best = candidates[i];
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace frambolt
