#include "cloud/admin/managed_user.h"

#include "cloud/user_profile_document.h"

#include <algorithm>

namespace frambolt {

QString FramboltManagedUser::emailDisplay() const
{
    return email && !email->isEmpty() ? *email : QStringLiteral("Email unavailable");
}

FramboltManagedUserPlanCounts
FramboltManagedUserPlanCounts::fromCounts(std::int64_t all, std::int64_t pro, std::int64_t proPlus)
{
    return {all, std::max<std::int64_t>(all - pro - proPlus, 0), pro, proPlus};
}

namespace ManagedUserDocument {

namespace {

std::optional<docvalue::Value> field(const docvalue::Fields& fields, const char* name)
{
    const auto it = fields.find(name);
    if (it == fields.end())
        return std::nullopt;
    return *it;
}

} // namespace

std::optional<QString> stringValue(const std::optional<docvalue::Value>& value)
{
    if (!value)
        return std::nullopt;
    const auto text = docvalue::asText(*value);
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

FramboltUserProfile profile(const docvalue::Fields& fields)
{
    FramboltUserProfile p;
    p.subscriptionPlan = stringValue(field(fields, "subscriptionPlan"));
    p.subscriptionStatus = stringValue(field(fields, "subscriptionStatus"));
    p.subscriptionAnchorDate =
        UserProfileDocument::dateValue(fields, UserProfileDocument::anchorKeyPaths());
    p.subscriptionRenewalDate =
        UserProfileDocument::dateValue(fields, UserProfileDocument::renewalKeyPaths());
    p.subscriptionUpdatedAt =
        UserProfileDocument::dateValue(fields, {QStringLiteral("subscriptionUpdatedAt"),
                                                QStringLiteral("subscription.updatedAt")});
    p.accountCreatedAt = UserProfileDocument::dateValue(
        fields, {QStringLiteral("createdAt"), QStringLiteral("accountCreatedAt")});
    p.role = stringValue(field(fields, "role"));
    p.roles = UserProfileDocument::roles(fields);
    p.isAdminFlag = UserProfileDocument::boolValue(field(fields, "isAdmin"));
    return p;
}

FramboltManagedUser managedUser(const QString& id, const docvalue::Fields& fields,
                                const FramboltAIUsageSummary& usage)
{
    FramboltManagedUser user;
    user.id = id;
    user.email = stringValue(field(fields, "email"));
    user.displayName = stringValue(field(fields, "displayName"));
    user.profile = profile(fields);
    user.aiUsageSummary = usage;
    user.lastSignInAt = UserProfileDocument::dateValue(fields, {QStringLiteral("lastSignInTime")});
    user.createdAt = UserProfileDocument::dateValue(
        fields, {QStringLiteral("createdAt"), QStringLiteral("accountCreatedAt")});
    return user;
}

std::optional<QDateTime> sortDate(const docvalue::Fields& fields)
{
    return UserProfileDocument::dateValue(fields, {QStringLiteral("createdAt"),
                                                   QStringLiteral("accountCreatedAt"),
                                                   QStringLiteral("lastSignInTime")});
}

bool matchesSearch(const QString& id, const docvalue::Fields& fields, const QString& searchText)
{
    const QString needle = searchText.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    std::vector<QString> candidates{id};
    for (const char* name : {"email", "displayName"})
        if (auto text = stringValue(field(fields, name)))
            candidates.push_back(*text);
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](const QString& c) { return c.toLower().contains(needle); });
}

} // namespace ManagedUserDocument

} // namespace frambolt
