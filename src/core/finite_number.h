#pragma once

#include <algorithm>
#include <cmath>

namespace frambolt {

// A number read from a file or worked out from one, with NaN and the infinities read as 0.
inline double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// NaN and negative numbers read as 0.
inline double nonNegativeOrZero(double value)
{
    return std::isnan(value) || value < 0 ? 0.0 : value;
}

// Limited to low…high: below low gives low, above high gives high (high wins when the two
// cross), NaN stays NaN.
inline double clampNumber(double value, double low, double high)
{
    return std::min(std::max(value, low), high);
}

// Clamped to 0…1, with NaN read as 0: volumes and other fractions.
inline double clampedToUnit(double value)
{
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

} // namespace frambolt
