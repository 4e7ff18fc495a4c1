/*
 * Turns a count of seconds into clock text for display. Each function first replaces negative and
 * non-finite input with zero, then converts once to a whole count of hundredths or seconds. The
 * fields are split from that count with integer arithmetic, so they always agree with each other.
 */
#include "core/clock_text.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

QString formattedTime(double seconds)
{
    const double t = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    // A hair above the value, so 0.29 (0.28999…) reads as 29 hundredths.
    const auto hundredths = static_cast<long long>(std::floor(t * 100 + 1e-6));
    // 61.239 s gives 6123 hundredths: 1 minute, 61 % 60 = 1 second and 23 left over, so "1:01.23".
    const long long minutes = hundredths / 6000;
    const long long wholeSeconds = hundredths / 100 % 60;
    return QStringLiteral("%1:%2.%3")
        .arg(minutes)
        .arg(wholeSeconds, 2, 10, QLatin1Char('0'))
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

QString roundedClockTime(double seconds)
{
    // Bounded so the hundredths fit a whole number; longer times are not shown.
    const double t = std::isfinite(seconds) && seconds > 0 ? std::min(seconds, 1e12) : 0.0;
    // Rounding comes before the split so that it carries: 59.996 becomes 6000 hundredths, hence
    // "1:00.00" and not 60 in the seconds field.
    const long long hundredths = std::llround(t * 100);
    return QStringLiteral("%1:%2.%3")
        .arg(hundredths / 6000)
        .arg(hundredths / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

QString elapsedClockText(double seconds)
{
    const double t = std::isfinite(seconds) && seconds > 0 ? std::min(seconds, 1e12) : 0.0;
    const auto whole = static_cast<long long>(std::floor(t));
    const long long hours = whole / 3600;
    const long long minutes = whole / 60 % 60;
    const QString secondsText = QStringLiteral("%1").arg(whole % 60, 2, 10, QLatin1Char('0'));
    // 3725 s has 1 hour, 62 % 60 = 2 minutes and 5 seconds, so "1:02:05"; under an hour the
    // minutes are not padded.
    if (hours == 0)
        return QStringLiteral("%1:%2").arg(minutes).arg(secondsText);
    return QStringLiteral("%1:%2:%3")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(secondsText);
}

} // namespace frambolt
