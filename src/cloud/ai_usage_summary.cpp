#include "cloud/ai_usage_summary.h"

#include <cmath>

namespace frambolt {

FramboltAIUsageSummary
FramboltAIUsageSummary::empty(const std::optional<FramboltUserProfile>& profile)
{
    std::int64_t limit = 50'000;
    if (profile) {
        const QString plan = profile->normalizedSubscriptionPlan();
        if (plan == QLatin1String("pro"))
            limit = 1'000'000;
        else if (plan == QLatin1String("pro_plus"))
            limit = 2'000'000;
    }
    return FramboltAIUsageSummary{0, limit};
}

QString FramboltAIUsageSummary::compactTokenCount(std::int64_t value)
{
    if (value < 0)
        return QStringLiteral("0");
    if (value < 1000)
        return QString::number(value);
    const bool millions = value >= 1'000'000;
    const double quotient = static_cast<double>(value) / (millions ? 1e6 : 1e3);
    const double tenths = std::round(quotient * 10.0) / 10.0;
    const QString suffix = millions ? QStringLiteral("M") : QStringLiteral("k");
    if (tenths == std::floor(tenths))
        return QString::number(static_cast<std::int64_t>(tenths)) + suffix;
    return QString::number(tenths, 'f', 1) + suffix;
}

} // namespace frambolt
