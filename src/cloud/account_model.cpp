#include "cloud/account_model.h"

namespace frambolt {

namespace {

QString trimmedLower(const QString& text)
{
    return text.trimmed().toLower();
}

bool isAdminRole(const QString& role)
{
    const QString r = trimmedLower(role);
    return r == QLatin1String("admin") || r == QLatin1String("owner");
}

} // namespace

QString planValue(FramboltSubscriptionPlanOption plan)
{
    switch (plan) {
    case FramboltSubscriptionPlanOption::free: return QStringLiteral("free");
    case FramboltSubscriptionPlanOption::pro: return QStringLiteral("pro");
    case FramboltSubscriptionPlanOption::proPlus: return QStringLiteral("pro_plus");
    }
    return QStringLiteral("free");
}

std::optional<FramboltSubscriptionPlanOption> parsePlanOption(const QString& value)
{
    for (auto plan : allPlanOptions()) {
        if (planValue(plan) == value)
            return plan;
    }
    return std::nullopt;
}

const std::vector<FramboltSubscriptionPlanOption>& allPlanOptions()
{
    static const std::vector<FramboltSubscriptionPlanOption> all{
        FramboltSubscriptionPlanOption::free, FramboltSubscriptionPlanOption::pro,
        FramboltSubscriptionPlanOption::proPlus};
    return all;
}

QString FramboltUserProfile::normalizedSubscriptionPlan() const
{
    const QString plan = trimmedLower(subscriptionPlan.value_or(QString()));
    if (plan == QLatin1String("pro_plus") || plan == QLatin1String("pro+") ||
        plan == QLatin1String("pro plus"))
        return QStringLiteral("pro_plus");
    if (plan == QLatin1String("pro"))
        return QStringLiteral("pro");
    return QStringLiteral("free");
}

bool FramboltUserProfile::isAdmin() const
{
    if (isAdminFlag)
        return true;
    if (role && isAdminRole(*role))
        return true;
    for (const QString& entry : roles) {
        if (isAdminRole(entry))
            return true;
    }
    return false;
}

bool FramboltAdminAccess::hasAdminAccess(const std::optional<FramboltUserProfile>& profile,
                                         const std::optional<QString>& /*email*/)
{
    return profile && profile->isAdmin();
}

} // namespace frambolt
