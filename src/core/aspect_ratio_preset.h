#pragma once

#include <QString>

#include <array>
#include <optional>

namespace frambolt {

// A capture or canvas ratio. The raw values are also the texts shown to the user.
enum class AspectRatioPreset { free, ratio16x9, ratio4x3, ratio1x1, ratio3x4, ratio9x16 };

inline constexpr std::array<AspectRatioPreset, 6> allAspectRatioPresets = {
    AspectRatioPreset::free,     AspectRatioPreset::ratio16x9, AspectRatioPreset::ratio4x3,
    AspectRatioPreset::ratio1x1, AspectRatioPreset::ratio3x4,  AspectRatioPreset::ratio9x16,
};

// "Free", "16:9", "4:3", "1:1", "3:4", "9:16".
QString rawValue(AspectRatioPreset preset);
// Exact match of a raw value (case and blanks matter); nullopt for anything else.
std::optional<AspectRatioPreset> aspectRatioPresetFromRawValue(const QString& raw);

// Width divided by height of a fixed preset; nullopt for `free`.
std::optional<double> aspectRatio(AspectRatioPreset preset);

// The fixed preset (never `free`) nearest to a width / height ratio on a logarithmic scale,
// so a ratio twice as wide as a preset is as far from it as one half as wide. Candidates are
// tried in the order 16:9, 4:3, 1:1, 3:4, 9:16 and a tie keeps the earlier one. Nullopt for a
// ratio that is not finite or not greater than zero.
std::optional<AspectRatioPreset> closestLockedPreset(double ratio);

} // namespace frambolt
