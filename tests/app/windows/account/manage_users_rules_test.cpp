// The user administration list's rules: order, filters, counts and the kept selection.
#include "app/windows/account/manage_users_list_rules.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using Date = ManageUsersCreatedDateFilter;
using Plan = ManageUsersPlanFilter;

// An empty plan string leaves the profile's plan as it is by default. The plan is read through its
// first character, so it must not be null.
FramboltManagedUser user(const char* id, std::optional<QDateTime> created, const char* plan = "",
                         std::optional<QDateTime> lastSignIn = std::nullopt)
{
    FramboltManagedUser u;
    u.id = QString::fromLatin1(id);
    u.createdAt = created;
    u.lastSignInAt = lastSignIn;
    if (*plan)
        u.profile.subscriptionPlan = QString::fromLatin1(plan);
    return u;
}

QStringList ids(const std::vector<FramboltManagedUser>& users)
{
    QStringList out;
    for (const auto& u : users)
        out << u.id;
    return out;
}

// Taken once and passed to the rules as the current time, so the edges of the date windows can be
// tested to the second.
const QDateTime kNow = QDateTime::currentDateTime();

TEST(ManageUsersRules, NewestFirstWithTiesByIDAndUndatedLast)
{
    const QDateTime day = kNow.addDays(-3);
    // A user without a creation date is placed by the last sign-in: "signin-only", one day old,
    // lands between "new" and the pair from three days ago. That pair is given as b, a and must
    // come out as a, b.
    const auto sorted = ManageUsersRules::sortedUsers({
        user("undated", std::nullopt),
        user("b", day),
        user("signin-only", std::nullopt, "", kNow.addDays(-1)),
        user("a", day),
        user("new", kNow),
    });
    EXPECT_EQ(ids(sorted), QStringList({"new", "signin-only", "a", "b", "undated"}));
}

TEST(ManageUsersRules, AgeFiltersTestTheCreationDateOnly)
{
    // The windows include their start and drop what is one second older. "Today" starts at
    // midnight, not 24 hours back, and a month is a calendar month.
    struct Case {
        Date filter;
        std::optional<QDateTime> created;
        bool kept;
    } cases[] = {
        {Date::week, kNow.addSecs(-7 * 24 * 3600), true}, // the window's start itself
        {Date::week, kNow.addSecs(-7 * 24 * 3600 - 1), false},
        {Date::today, kNow.date().startOfDay(), true},
        {Date::today, kNow.date().startOfDay().addSecs(-1), false},
        {Date::month, kNow.addMonths(-1), true},
        {Date::month, kNow.addMonths(-1).addSecs(-1), false},
        {Date::week, std::nullopt, false},
        {Date::allTime, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ManageUsersRules::title(c.filter).toStdString());
        EXPECT_EQ(ManageUsersRules::matches(c.filter, c.created, kNow), c.kept);
    }
    // A user known only by its last sign-in is hidden by every window but all-time.
    const std::vector users{user("s", std::nullopt, "", kNow)};
    // The last sign-in helps in sorting but does not count as a creation date here, even when it
    // is this very moment.
    EXPECT_TRUE(ManageUsersRules::filteredUsers(users, Date::today, Plan::all, kNow).empty());
    EXPECT_EQ(ManageUsersRules::filteredUsers(users, Date::allTime, Plan::all, kNow).size(), 1u);
}

TEST(ManageUsersRules, PlanCountsAndTheUserCount)
{
    // The arguments are the total, Pro and Pro+; free is the rest, 340 - 30 - 10 = 300.
    const auto totals = FramboltManagedUserPlanCounts::fromCounts(340, 30, 10);
    EXPECT_EQ(totals.free, 300);
    std::vector<FramboltManagedUser> page;
    // Makes 12 Pro users (0 to 11), 3 Pro+ (12 to 14) and 35 free ones.
    for (int i = 0; i < 50; ++i)
        page.push_back(user(qPrintable(QString::number(i)), kNow.addSecs(-i),
                            i < 12 ? "pro" : (i < 15 ? "pro_plus" : "free")));
    const auto pro = ManageUsersRules::filteredUsers(page, Date::allTime, Plan::pro, kNow);
    ASSERT_EQ(pro.size(), 12u);
    // The total appears when the filter is all-time, the search is blank and the totals are known.
    // Two spaces count as blank. The calls below break one of these conditions at a time and get
    // the bare "12".
    EXPECT_EQ(ManageUsersRules::userCountDisplay(12, Date::allTime, Plan::pro, "  ", totals),
              "12 / 30");
    EXPECT_EQ(ManageUsersRules::userCountDisplay(12, Date::allTime, Plan::pro, "ali", totals),
              "12");
    EXPECT_EQ(ManageUsersRules::userCountDisplay(12, Date::week, Plan::pro, "", totals), "12");
    EXPECT_EQ(ManageUsersRules::userCountDisplay(12, Date::allTime, Plan::pro, "", std::nullopt),
              "12");
    // Segment titles: the totals when known, else the age-filtered page.
    const auto aged = ManageUsersRules::createdDateFiltered(page, Date::allTime, kNow);
    // The known total of 10 wins over the 3 Pro+ users on the page.
    EXPECT_EQ(ManageUsersRules::title(Plan::proPlus,
                                      ManageUsersRules::planCount(Plan::proPlus, totals, aged)),
              "Pro+ 10");
    EXPECT_EQ(ManageUsersRules::planCount(Plan::proPlus, std::nullopt, aged), 3);
    EXPECT_EQ(ManageUsersRules::planCount(Plan::all, std::nullopt, aged), 50);
}

TEST(ManageUsersRules, SelectionFollowsTheVisibleList)
{
    const std::vector visible{user("a", kNow), user("b", kNow)};
    // A visible selection stays, a vanished or missing one becomes the first row, and an empty
    // list leaves none.
    EXPECT_EQ(ManageUsersRules::reconciledSelection(QStringLiteral("b"), visible), "b");
    EXPECT_EQ(ManageUsersRules::reconciledSelection(QStringLiteral("gone"), visible), "a");
    EXPECT_EQ(ManageUsersRules::reconciledSelection(std::nullopt, visible), "a");
    EXPECT_FALSE(ManageUsersRules::reconciledSelection(QStringLiteral("a"), {}));
}

} // namespace
} // namespace frambolt
