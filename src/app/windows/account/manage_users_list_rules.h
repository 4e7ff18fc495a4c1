#pragma once

// The rules of the user administration list, apart from any widget: newest-first order,
// the account-age and plan filters that act on the loaded page, the plan counts shown on the
// filter segments, the user count beside the list title and the selection kept consistent
// with what is visible. Pure functions; any thread.

#include "cloud/admin/managed_user.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace frambolt {

enum class ManageUsersCreatedDateFilter { today, week, month, allTime };
enum class ManageUsersPlanFilter { all, free, pro, proPlus };

namespace ManageUsersRules {

// The account's plan: "pro_plus" and "pro" as stored (normalised), anything else free.
FramboltSubscriptionPlanOption planOf(const FramboltManagedUser& user);
// "Free", "Pro", "Pro+".
QString planLabel(FramboltSubscriptionPlanOption plan);

// "Today", "Week", "Month", "All-time".
QString title(ManageUsersCreatedDateFilter filter);
// "All", "Free", "Pro", "Pro+".
QString title(ManageUsersPlanFilter filter);
// The title, a blank and the count ("Pro+ 12").
QString title(ManageUsersPlanFilter filter, std::int64_t count);

// Whether an account created at `created` passes: all-time passes everything; otherwise the
// date must be at or after the window's start (local midnight today, `now` minus 7 days, or
// minus one calendar month), and a missing date fails.
bool matches(ManageUsersCreatedDateFilter filter, const std::optional<QDateTime>& created,
             const QDateTime& now);
bool keeps(ManageUsersPlanFilter filter, const FramboltManagedUser& user);

// Created date, else last sign-in, else none (sorted last).
std::optional<QDateTime> creationSortDate(const FramboltManagedUser& user);
// Newest first; equal dates by ascending user ID; stable.
std::vector<FramboltManagedUser> sortedUsers(std::vector<FramboltManagedUser> users);
// The sorted users the account-age filter keeps.
std::vector<FramboltManagedUser> createdDateFiltered(const std::vector<FramboltManagedUser>& users,
                                                     ManageUsersCreatedDateFilter filter,
                                                     const QDateTime& now);
// ... and of those the plan filter keeps: the visible list.
std::vector<FramboltManagedUser> filteredUsers(const std::vector<FramboltManagedUser>& users,
                                               ManageUsersCreatedDateFilter dateFilter,
                                               ManageUsersPlanFilter planFilter,
                                               const QDateTime& now);

// The whole user base's count for the filter when known, else the count on the age-filtered
// page.
std::int64_t planCount(ManageUsersPlanFilter filter,
                       const std::optional<FramboltManagedUserPlanCounts>& totals,
                       const std::vector<FramboltManagedUser>& createdDateFilteredUsers);
// "n / total" when the list shows all-time accounts without a search, the totals are known and
// the page shows fewer than the total; "n" otherwise.
QString userCountDisplay(std::int64_t visibleCount, ManageUsersCreatedDateFilter dateFilter,
                         ManageUsersPlanFilter planFilter, const QString& searchText,
                         const std::optional<FramboltManagedUserPlanCounts>& totals);

// The selected ID while it is visible, else the first visible user's, else none.
std::optional<QString> reconciledSelection(const std::optional<QString>& selected,
                                           const std::vector<FramboltManagedUser>& visible);

} // namespace ManageUsersRules

} // namespace frambolt
