/*
 * Does exact arithmetic on times held as whole ticks of a timescale, so that repeated conversions
 * and sums do not pick up floating-point drift. Products are formed in 128 bits, divided once with
 * an explicit rounding mode, then saturated to 64 bits on the way back. Sums first bring both
 * operands to a shared timescale, whereas comparisons cross-multiply and so round nothing. Invalid
 * operands are caught before any division, because a timescale of zero would otherwise become a
 * divisor.
 */
#include "core/media_time.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace frambolt {

namespace {

using Wide = __int128;

// Divides with the requested rounding; `denominator` > 0.
Wide divideRounded(Wide numerator, Wide denominator, MediaTimeRounding rounding)
{
    // C++ division truncates toward zero and gives the remainder the numerator's sign, so each
    // mode only has to move the quotient by at most one. For -7 / 2 the quotient is -3 and the
    // remainder -1: down gives -4, up gives -3, nearest gives -4.
    Wide quotient = numerator / denominator;
    Wide remainder = numerator % denominator;
    if (remainder == 0)
        return quotient;
    // The sign comes from the numerator because the quotient may already be 0: -1 / 3 rounded down
    // must still give -1.
    const bool negative = numerator < 0;
    switch (rounding) {
    case MediaTimeRounding::towardZero: return quotient;
    case MediaTimeRounding::down: return negative ? quotient - 1 : quotient;
    case MediaTimeRounding::up: return negative ? quotient : quotient + 1;
    case MediaTimeRounding::nearest: {
        Wide twice = (remainder < 0 ? -remainder : remainder) * 2;
        if (twice >= denominator)
            return negative ? quotient - 1 : quotient + 1;
        return quotient;
    }
    }
    return quotient;
}

// Saturates instead of wrapping, so an oversized result keeps its sign and sorts at the far end of
// the range.
int64_t clampToInt64(Wide v)
{
    if (v > std::numeric_limits<int64_t>::max())
        return std::numeric_limits<int64_t>::max();
    if (v < std::numeric_limits<int64_t>::min())
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// Brings two valid times to one timescale: the least common multiple when it fits in
// 32 bits, else the larger of the two.
int32_t commonTimescale(int32_t a, int32_t b)
{
    // Two positive 32-bit values have a least common multiple below 2^62, so the 64-bit
    // computation cannot overflow. For 24 and 30 it is 120.
    const int64_t lcm = std::lcm(static_cast<int64_t>(a), static_cast<int64_t>(b));
    if (lcm <= std::numeric_limits<int32_t>::max())
        return static_cast<int32_t>(lcm);
    return std::max(a, b);
}

} // namespace

MediaTime MediaTime::fromSeconds(double seconds, int32_t scale, MediaTimeRounding rounding)
{
    if (!std::isfinite(seconds) || scale <= 0)
        return invalid();
    const double scaled = seconds * scale;
    double rounded = scaled;
    switch (rounding) {
    case MediaTimeRounding::nearest: rounded = std::round(scaled); break;
    case MediaTimeRounding::down: rounded = std::floor(scaled); break;
    case MediaTimeRounding::up: rounded = std::ceil(scaled); break;
    case MediaTimeRounding::towardZero: rounded = std::trunc(scaled); break;
    }
    // Converting a double outside the int64_t range is undefined behaviour, so the bound sits just
    // under 2^63 (about 9.223e18). Such times become invalid here rather than saturated.
    if (rounded >= 9.2e18 || rounded <= -9.2e18)
        return invalid();
    return {static_cast<int64_t>(rounded), scale};
}

MediaTime MediaTime::ofFrame(int64_t index, int32_t fpsNumerator, int32_t fpsDenominator)
{
    if (fpsNumerator <= 0 || fpsDenominator <= 0)
        return invalid();
    // index / fps seconds = index × den / num: exact in timescale num.
    return {clampToInt64(static_cast<Wide>(index) * fpsDenominator), fpsNumerator};
}

double MediaTime::seconds() const
{
    if (!isValid())
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(value) / timescale;
}

MediaTime MediaTime::convertScale(int32_t newTimescale, MediaTimeRounding rounding) const
{
    if (!isValid() || newTimescale <= 0)
        return invalid();
    if (newTimescale == timescale)
        return *this;
    // Multiplying before dividing leaves a single rounding: 1001/30000 in timescale 600 is 1001 ×
    // 600 / 30000 = 20.02, hence 20.
    return {
        clampToInt64(divideRounded(static_cast<Wide>(value) * newTimescale, timescale, rounding)),
        newTimescale};
}

int64_t MediaTime::frameIndex(int32_t fpsNumerator, int32_t fpsDenominator) const
{
    if (!isValid() || fpsNumerator <= 0 || fpsDenominator <= 0 || value <= 0)
        return 0;
    // frames = (value / timescale + 1/1200) × num / den, the 1/1200 s being half a tick of
    // timescale 600, the largest error of a frame start rounded to that timescale.
    const Wide numerator =
        (static_cast<Wide>(value) * 1200 + timescale) * static_cast<Wide>(fpsNumerator);
    // Both sides are scaled by 1200 to keep the tolerance in integers. Frame 1 at 30000/1001 fps,
    // stored as 20/600, gives 738000000 / 720720000, about 1.02, so 1; without the tolerance it
    // would be 0.999 and fall back to frame 0.
    const Wide denominator = static_cast<Wide>(timescale) * 1200 * fpsDenominator;
    return clampToInt64(divideRounded(numerator, denominator, MediaTimeRounding::down));
}

MediaTime MediaTime::operator+(const MediaTime& other) const
{
    if (!isValid() || !other.isValid())
        return invalid();
    // With the common multiple as scale both conversions are exact: 1/24 + 1/30 becomes 5/120 +
    // 4/120 = 9/120.
    const int32_t scale = commonTimescale(timescale, other.timescale);
    const MediaTime a = convertScale(scale);
    const MediaTime b = other.convertScale(scale);
    return {clampToInt64(static_cast<Wide>(a.value) + b.value), scale};
}

MediaTime MediaTime::operator-(const MediaTime& other) const
{
    return *this + (-other);
}

MediaTime MediaTime::multiplied(int64_t numerator, int64_t denominator,
                                MediaTimeRounding rounding) const
{
    if (!isValid() || denominator == 0)
        return invalid();
    // divideRounded needs a positive denominator, so the sign moves to the numerator, which leaves
    // the factor unchanged.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    return {
        clampToInt64(divideRounded(static_cast<Wide>(value) * numerator, denominator, rounding)),
        timescale};
}

std::strong_ordering MediaTime::operator<=>(const MediaTime& other) const
{
    // false orders before true, so invalid sorts below valid, and two invalid times are equal
    // whatever their values.
    if (!isValid() || !other.isValid())
        return isValid() <=> other.isValid();
    // Both timescales are positive here, so cross-multiplying keeps the order.
    const Wide lhs = static_cast<Wide>(value) * other.timescale;
    const Wide rhs = static_cast<Wide>(other.value) * timescale;
    return lhs <=> rhs;
}

QString MediaTime::toString() const
{
    return isValid() ? QStringLiteral("%1/%2").arg(value).arg(timescale)
                     : QStringLiteral("invalid");
}

MediaTime min(const MediaTime& a, const MediaTime& b)
{
    // Equal instants return `a`, which decides the timescale of the result when the two differ.
    return b < a ? b : a;
}

MediaTime max(const MediaTime& a, const MediaTime& b)
{
    return a < b ? b : a;
}

} // namespace frambolt
