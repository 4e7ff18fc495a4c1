/*
 * Turns a loaded page of accounts into what the user list shows: a sorted and filtered copy, its
 * labels and counts, and a selection that is still visible. sortedUsers feeds createdDateFiltered,
 * which feeds filteredUsers, so each narrower list keeps the order of the one before it. Age and
 * plan are separate tests, matches and keeps, so a caller can check one account without building a
 * list. Nothing is stored between calls, and the current time comes in as a parameter, so one call
 * measures the whole page against the same instant.
 */
#include "app/windows/account/manage_users_list_rules.h"

#include <algorithm>

namespace frambolt::ManageUsersRules {

FramboltSubscriptionPlanOption planOf(const FramboltManagedUser& user)
{
    const QString plan = user.profile.normalizedSubscriptionPlan();
    if (plan == QLatin1String("pro_plus"))
        return FramboltSubscriptionPlanOption::proPlus;
    if (plan == QLatin1String("pro"))
        return FramboltSubscriptionPlanOption::pro;
    return FramboltSubscriptionPlanOption::free;
}

QString planLabel(FramboltSubscriptionPlanOption plan)
{
    switch (plan) {
    case FramboltSubscriptionPlanOption::pro: return QStringLiteral("Pro");
    case FramboltSubscriptionPlanOption::proPlus: return QStringLiteral("Pro+");
    case FramboltSubscriptionPlanOption::free: break;
    }
    return QStringLiteral("Free");
}

QString title(ManageUsersCreatedDateFilter filter)
{
    switch (filter) {
    case ManageUsersCreatedDateFilter::today: return QStringLiteral("Today");
    case ManageUsersCreatedDateFilter::week: return QStringLiteral("Week");
    case ManageUsersCreatedDateFilter::month: return QStringLiteral("Month");
    case ManageUsersCreatedDateFilter::allTime: break;
    }
    return QStringLiteral("All-time");
}

QString title(ManageUsersPlanFilter filter)
{
    switch (filter) {
    case ManageUsersPlanFilter::free: return QStringLiteral("Free");
    case ManageUsersPlanFilter::pro: return QStringLiteral("Pro");
    case ManageUsersPlanFilter::proPlus: return QStringLiteral("Pro+");
    case ManageUsersPlanFilter::all: break;
    }
    return QStringLiteral("All");
}

QString title(ManageUsersPlanFilter filter, std::int64_t count)
{
    return title(filter) + QLatin1Char(' ') + QString::number(count);
}

bool matches(ManageUsersCreatedDateFilter filter, const std::optional<QDateTime>& created,
             const QDateTime& now)
{
    if (filter == ManageUsersCreatedDateFilter::allTime)
        return true;
    const QDateTime local = now.toLocalTime();
    QDateTime start;
    switch (filter) {
    case ManageUsersCreatedDateFilter::today: start = local.date().startOfDay(); break;
    // The week is a fixed 604800 seconds back from `now`, not from a midnight: on a Wednesday at
    // 15:00 it reaches to the previous Wednesday at 15:00, shifted by an hour if the clocks
    // changed in between.
    case ManageUsersCreatedDateFilter::week: start = now.addSecs(-7 * 24 * 3600); break;
    // addMonths steps by calendar and shortens to the month's last day where needed: from 31 March
    // the window opens on 28 or 29 February, at the same time of day.
    case ManageUsersCreatedDateFilter::month: start = local.addMonths(-1); break;
    case ManageUsersCreatedDateFilter::allTime: break;
    }
    // An invalid `now` gives no usable start, and the filter then lets every account through
    // rather than none.
    if (!start.isValid())
        return true;
    // Only the creation date counts here. The sign-in fallback of creationSortDate affects order
    // alone, so an account with just a sign-in date is sorted by it yet fails the today, week and
    // month windows.
    return created && *created >= start;
}

bool keeps(ManageUsersPlanFilter filter, const FramboltManagedUser& user)
{
    switch (filter) {
    case ManageUsersPlanFilter::free: return planOf(user) == FramboltSubscriptionPlanOption::free;
    case ManageUsersPlanFilter::pro: return planOf(user) == FramboltSubscriptionPlanOption::pro;
    case ManageUsersPlanFilter::proPlus:
        return planOf(user) == FramboltSubscriptionPlanOption::proPlus;
    case ManageUsersPlanFilter::all: break;
    }
    return true;
}

std::optional<QDateTime> creationSortDate(const FramboltManagedUser& user)
{
    return user.createdAt ? user.createdAt : user.lastSignInAt;
}

std::vector<FramboltManagedUser> sortedUsers(std::vector<FramboltManagedUser> users)
{
    std::stable_sort(users.begin(), users.end(),
                     [](const FramboltManagedUser& a, const FramboltManagedUser& b) {
                         const auto da = creationSortDate(a), db = creationSortDate(b);
                         // Two missing dates compare equal and fall through to the ID, so accounts
                         // with distinct IDs have one fixed order however the page arrived.
                         if (da != db) {
                             if (!da || !db)
                                 return bool(da); // undated accounts last
                             return *da > *db;
                         }
                         return a.id < b.id;
                     });
    return users;
}

std::vector<FramboltManagedUser> createdDateFiltered(const std::vector<FramboltManagedUser>& users,
                                                     ManageUsersCreatedDateFilter filter,
                                                     const QDateTime& now)
{
    std::vector<FramboltManagedUser> kept;
    // sortedUsers returns its own copy, which lives for the whole loop, so its elements can be
    // moved out without touching the caller's list.
    for (FramboltManagedUser& user : sortedUsers(users))
        if (matches(filter, user.createdAt, now))
            kept.push_back(std::move(user));
    return kept;
}

std::vector<FramboltManagedUser> filteredUsers(const std::vector<FramboltManagedUser>& users,
                                               ManageUsersCreatedDateFilter dateFilter,
                                               ManageUsersPlanFilter planFilter,
                                               const QDateTime& now)
{
    std::vector<FramboltManagedUser> kept;
    for (FramboltManagedUser& user : createdDateFiltered(users, dateFilter, now))
        if (keeps(planFilter, user))
            kept.push_back(std::move(user));
    return kept;
}

std::int64_t planCount(ManageUsersPlanFilter filter,
                       const std::optional<FramboltManagedUserPlanCounts>& totals,
                       const std::vector<FramboltManagedUser>& createdDateFilteredUsers)
{
    // Known totals win over the page and take no account of the age filter, so the number on a
    // segment can exceed the rows listed under it.
    if (totals) {
        switch (filter) {
        case ManageUsersPlanFilter::all: return totals->all;
        case ManageUsersPlanFilter::free: return totals->free;
        case ManageUsersPlanFilter::pro: return totals->pro;
        case ManageUsersPlanFilter::proPlus: return totals->proPlus;
        }
    }
    return std::count_if(createdDateFilteredUsers.begin(), createdDateFilteredUsers.end(),
                         [filter](const FramboltManagedUser& u) { return keeps(filter, u); });
}

QString userCountDisplay(std::int64_t visibleCount, ManageUsersCreatedDateFilter dateFilter,
                         ManageUsersPlanFilter planFilter, const QString& searchText,
                         const std::optional<FramboltManagedUserPlanCounts>& totals)
{
    if (dateFilter == ManageUsersCreatedDateFilter::allTime && searchText.trimmed().isEmpty() &&
        totals) {
        // The totals are known at this point, so planCount answers from them and the empty list is
        // not read. With 50 visible Pro accounts and a Pro total of 120 the result is "50 / 120";
        // with 120 visible it is "120".
        const std::int64_t total = planCount(planFilter, totals, {});
        if (visibleCount < total)
            return QString::number(visibleCount) + QStringLiteral(" / ") + QString::number(total);
    }
    return QString::number(visibleCount);
}

std::optional<QString> reconciledSelection(const std::optional<QString>& selected,
                                           const std::vector<FramboltManagedUser>& visible)
{
    if (selected && std::any_of(visible.begin(), visible.end(),
                                [&](const FramboltManagedUser& u) { return u.id == *selected; }))
        return selected;
    if (visible.empty())
        return std::nullopt;
    // The fallback is the top row of the list as passed in; for a list from filteredUsers that is
    // the first in newest-first order.
    return visible.front().id;
}

} // namespace frambolt::ManageUsersRules
