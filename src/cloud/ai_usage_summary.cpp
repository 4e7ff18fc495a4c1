/*
 * Turns a usage document and a profile into used and allowed tokens, and shortens counts for
 * display.
 */
#include "cloud/ai_usage_summary.h"

#include "cloud/ai_usage_document.h"

#include <cmath>

namespace frambolt {

std::int64_t
FramboltAIUsageSummary::tokenLimitFor(const std::optional<FramboltUserProfile>& profile)
{
    if (profile) {
        // Plans are compared in normalised form; an unknown plan falls through to the smallest
        // limit.
        const QString plan = profile->normalizedSubscriptionPlan();
        if (plan == QLatin1String("pro"))
            return 1'000'000;
        if (plan == QLatin1String("pro_plus"))
            return 2'000'000;
    }
    return 50'000;
}

FramboltAIUsageSummary
FramboltAIUsageSummary::empty(const std::optional<FramboltUserProfile>& profile)
{
    return FramboltAIUsageSummary{0, tokenLimitFor(profile)};
}

FramboltAIUsageSummary
FramboltAIUsageSummary::fromUsageData(const std::optional<docvalue::Fields>& data,
                                      const std::optional<FramboltUserProfile>& profile)
{
    const std::int64_t used = data ? aiusage::totalTokenUsage(*data) : 0;
    return FramboltAIUsageSummary{used, tokenLimitFor(profile)};
}

QString FramboltAIUsageSummary::compactTokenCount(std::int64_t value)
{
    if (value < 0)
        return QStringLiteral("0");
    if (value < 1000)
        return QString::number(value);
    // The unit is chosen before rounding, so a value just under a million keeps "k" even when it
    // rounds up to 1000.
    const bool millions = value >= 1'000'000;
    const double quotient = static_cast<double>(value) / (millions ? 1e6 : 1e3);
    const double tenths = std::round(quotient * 10.0) / 10.0;
    const QString suffix = millions ? QStringLiteral("M") : QStringLiteral("k");
    // Tests the rounded value, not the quotient: 12,960 gives 12.96, rounds to 13.0 and prints
    // "13k", while 1,260 rounds to 1.3 and prints "1.3k".
    if (tenths == std::floor(tenths))
        return QString::number(static_cast<std::int64_t>(tenths)) + suffix;
    return QString::number(tenths, 'f', 1) + suffix;
}

} // namespace frambolt
