#pragma once

#include <QString>

#include <compare>
#include <cstdint>

namespace frambolt {

// How a conversion that cannot be exact picks its result.
enum class MediaTimeRounding {
    nearest, // half away from zero
    down,    // toward negative infinity
    up,      // toward positive infinity
    towardZero,
};

// A rational time: `value` / `timescale` seconds. Project and editor times use timescale 600
// (divisible by 24, 25, 30, 50 and 60); frame times use the stream's frame rate or time base.
// An invalid time (timescale <= 0) compares below every valid time and poisons arithmetic.
// Arithmetic between different timescales is exact (computed in the least common multiple
// when it fits, else in the larger timescale with nearest rounding).
struct MediaTime {
    static constexpr int32_t defaultTimescale = 600;

    int64_t value = 0;
    int32_t timescale = 0;

    constexpr MediaTime() = default;
    constexpr MediaTime(int64_t v, int32_t scale) : value(v), timescale(scale) {}

    static constexpr MediaTime zero() { return {0, defaultTimescale}; }
    static constexpr MediaTime invalid() { return {}; }
    // Nearest representable time; NaN and infinities give invalid().
    static MediaTime fromSeconds(double seconds, int32_t timescale = defaultTimescale,
                                 MediaTimeRounding rounding = MediaTimeRounding::nearest);
    // Start time of frame `index` at `fps` frames per second, as the exact rational
    // index × fpsDenominator / fpsNumerator.
    static MediaTime ofFrame(int64_t index, int32_t fpsNumerator, int32_t fpsDenominator = 1);

    constexpr bool isValid() const { return timescale > 0; }
    double seconds() const;
    // The same instant in another timescale; invalid stays invalid.
    MediaTime convertScale(int32_t newTimescale,
                           MediaTimeRounding rounding = MediaTimeRounding::nearest) const;
    // Index of the frame (at fpsNumerator/fpsDenominator) that is showing at this time,
    // i.e. floor(time × fps), with a tolerance of 1/1200 s so that frame starts rounded to
    // timescale 600 map back to their frame. Negative times give 0.
    int64_t frameIndex(int32_t fpsNumerator, int32_t fpsDenominator = 1) const;

    MediaTime operator+(const MediaTime& other) const;
    MediaTime operator-(const MediaTime& other) const;
    MediaTime operator-() const { return isValid() ? MediaTime{-value, timescale} : *this; }
    // Scales by a rational factor with the given rounding, keeping the timescale.
    MediaTime multiplied(int64_t numerator, int64_t denominator,
                         MediaTimeRounding rounding = MediaTimeRounding::nearest) const;
    MediaTime& operator+=(const MediaTime& other) { return *this = *this + other; }
    MediaTime& operator-=(const MediaTime& other) { return *this = *this - other; }

    // Exact comparison of the instants (1/2 == 300/600).
    std::strong_ordering operator<=>(const MediaTime& other) const;
    bool operator==(const MediaTime& other) const { return (*this <=> other) == 0; }

    QString toString() const; // "value/timescale", for logs
};

MediaTime min(const MediaTime& a, const MediaTime& b);
MediaTime max(const MediaTime& a, const MediaTime& b);

} // namespace frambolt
