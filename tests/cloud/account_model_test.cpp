/*
 * Checks how stored account data turns into a plan, administrator rights and a sign-in status.
 * Plan text is normalised leniently and falls back to "free", while parsing a plan option accepts
 * exact names only. Rights are tested on the profile and through the access check, which must
 * agree for each case.
 */
#include "cloud/account_model.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

TEST(AccountModel, PlanNormalisation)
{
    // Case, outer blanks, "+" and an inner space are tolerated, but a hyphen is not: "pro-plus"
    // ends up as "free", like any unknown name.
    const std::vector<std::pair<std::optional<QString>, QString>> cases{
        {"  PRO+ ", "pro_plus"},
        {"PRO PLUS", "pro_plus"},
        {"pro_plus", "pro_plus"},
        {"Pro", "pro"},
        {"\tpro\n", "pro"},
        {"pro-plus", "free"},
        {"", "free"},
        {std::nullopt, "free"},
        {"enterprise", "free"},
    };
    for (const auto& [stored, expected] : cases) {
        FramboltUserProfile profile;
        profile.subscriptionPlan = stored;
        EXPECT_EQ(profile.normalizedSubscriptionPlan(), expected)
            << stored.value_or("<absent>").toStdString();
    }
    EXPECT_EQ(parsePlanOption("pro"), FramboltSubscriptionPlanOption::pro);
    EXPECT_EQ(parsePlanOption("pro_plus"), FramboltSubscriptionPlanOption::proPlus);
    // Normalising turns "Pro" into "pro"; parsing does not.
    EXPECT_FALSE(parsePlanOption("Pro"));
}

TEST(AccountModel, AdministratorComesOnlyFromTheProfile)
{
    struct Case {
        const char* name;
        FramboltUserProfile profile;
        bool admin;
    };
    FramboltUserProfile owner;
    // The trailing blank and the capital must not matter.
    owner.role = "Owner ";
    FramboltUserProfile listed;
    listed.roles = {"editor", " ADMIN"};
    FramboltUserProfile inside;
    // Both words contain "admin", so a substring match would wrongly grant rights; roles are
    // compared whole.
    inside.role = "administrator";
    inside.roles = {"superadmin"};
    FramboltUserProfile flagged;
    // The flag is enough by itself, even beside a plain "viewer" role.
    flagged.isAdminFlag = true;
    flagged.roles = {"viewer"};
    const std::vector<Case> cases{{"role owner", owner, true},
                                  {"roles admin", listed, true},
                                  {"admin inside a longer word", inside, false},
                                  {"flag", flagged, true},
                                  {"empty", FramboltUserProfile{}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.profile.isAdmin(), c.admin);
        EXPECT_EQ(FramboltAdminAccess::hasAdminAccess(c.profile, QStringLiteral("x@example.test")),
                  c.admin);
    }
    // No address grants rights on its own: there is no built-in list of privileged addresses.
    EXPECT_FALSE(
        FramboltAdminAccess::hasAdminAccess(std::nullopt, QStringLiteral("ADMIN@example.test")));
    EXPECT_FALSE(FramboltAdminAccess::hasAdminAccess(std::nullopt, std::nullopt));
}

TEST(AccountModel, StatusEquality)
{
    // The message takes part in the comparison, not just the kind of status.
    EXPECT_NE(FramboltAuthStatus::configurationError("a"),
              FramboltAuthStatus::configurationError("b"));
    EXPECT_EQ(FramboltAuthStatus::configurationError("a"),
              FramboltAuthStatus::configurationError("a"));
    EXPECT_NE(FramboltAuthStatus::loading(), FramboltAuthStatus::signedOut());
    FramboltAuthenticatedUser user{"uid-1", std::nullopt, std::nullopt};
    // Without an e-mail the log name falls back to the user ID.
    EXPECT_EQ(user.logName(), "uid-1");
    user.email = "a@example.test";
    EXPECT_EQ(user.logName(), "a@example.test");
}

} // namespace
} // namespace frambolt
