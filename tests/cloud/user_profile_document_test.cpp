/*
 * Checks how loosely typed profile document fields become dates, roles, flags and a whole
 * FramboltUserProfile. The tests build values in memory and hand them to static functions of Doc,
 * so they share no state and can run in any order. They go from single values to key paths through
 * nested maps, and end with a full profile that draws on both. Dates are compared as text through
 * iso.
 */
#include "cloud/user_profile_document.h"

#include "core/json.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

namespace dv = docvalue;
using Doc = UserProfileDocument;

// Gives a missing date a text of its own, so one table can hold readable and unreadable inputs.
// The text stops at whole seconds, so a match says nothing about what became of a fraction such as
// .250.
QString iso(const std::optional<QDateTime>& date)
{
    return date ? internetDateString(*date) : QStringLiteral("<none>");
}

TEST(UserProfileDocument, DateConversions)
{
    // An integer as large as 1'700'000'000'000 is read as milliseconds and gives the same date as
    // 1'700'000'000 seconds. Text is trimmed and may hold plain seconds, but true is not taken for
    // the number 1.
    const std::vector<std::pair<dv::Value, QString>> cases{
        {dv::integer(1'700'000'000), "2023-11-14T22:13:20Z"},
        {dv::integer(1'700'000'000'000), "2023-11-14T22:13:20Z"},
        {dv::number(1'700'000'000.5), "2023-11-14T22:13:20Z"},
        {dv::integer(0), "<none>"},
        {dv::Value{{"doubleValue", "Infinity"}}, "<none>"},
        {dv::Value{{"doubleValue", "NaN"}}, "<none>"},
        {dv::number(1e300), "<none>"},
        {dv::text(" 2024-03-01T10:15:30.250Z "), "2024-03-01T10:15:30Z"},
        {dv::text("2024-03-01T10:15:30Z"), "2024-03-01T10:15:30Z"},
        {dv::text("1700000000"), "2023-11-14T22:13:20Z"},
        {dv::text("March 3"), "<none>"},
        {dv::text("   "), "<none>"},
        {dv::Value{{"timestampValue", "2024-05-06T07:08:09.123456Z"}}, "2024-05-06T07:08:09Z"},
        {dv::boolean(true), "<none>"},
        {dv::null(), "<none>"},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.dump());
        EXPECT_EQ(iso(Doc::dateValue(value)), expected);
    }
    EXPECT_FALSE(Doc::dateValue(std::nullopt));
}

TEST(UserProfileDocument, KeyPathsAndFirstReadableDate)
{
    // An unreadable text under one anchor key must not end the search, which goes on to the
    // timestamp under another. The number 1'735'689'600 is 2025-01-01T00:00:00Z in seconds.
    const dv::Fields fields{
        {"subscriptionCycleAnchorAt", dv::text("not a date")},
        {"subscriptionAnchorAt", dv::timestamp(*parseInternetDate("2025-01-02T03:04:05Z"))},
        {"billing", dv::map({{"currentPeriodEnd", dv::integer(1'735'689'600)}})},
        {"subscription", dv::text("flat text, not a map")},
    };
    EXPECT_EQ(iso(Doc::dateValue(fields, Doc::anchorKeyPaths())), "2025-01-02T03:04:05Z");
    EXPECT_EQ(iso(Doc::dateValue(fields, Doc::renewalKeyPaths())), "2025-01-01T00:00:00Z");
    // The path leads through a text where a map is needed, which counts as not found.
    EXPECT_FALSE(Doc::value(fields, "subscription.currentPeriodEnd"));
    // Empty pieces between dots are dropped: this path has no name left and finds nothing, while
    // the next one still walks billing, then currentPeriodEnd.
    EXPECT_FALSE(Doc::value(fields, ".."));
    EXPECT_EQ(Doc::value(fields, ".billing..currentPeriodEnd."), dv::integer(1'735'689'600));

    const dv::Fields onlyBilling{
        {"billing", dv::map({{"currentPeriodStart", dv::text("2024-12-01T00:00:00Z")}})}};
    EXPECT_EQ(iso(Doc::profile(onlyBilling).subscriptionAnchorDate), "2024-12-01T00:00:00Z");
}

TEST(UserProfileDocument, RolesAndFlags)
{
    // A list holding only texts comes back untouched, padding and blanks included. One entry of
    // another type, the 3 below, changes that: it is dropped, the texts are trimmed and blank ones
    // left out.
    EXPECT_EQ(Doc::roles({{"roles", dv::array({dv::text(" a "), dv::text("")})}}),
              (std::vector<QString>{" a ", ""}));
    EXPECT_EQ(
        Doc::roles({{"roles", dv::array({dv::text(" admin "), dv::integer(3), dv::text("  ")})}}),
        (std::vector<QString>{"admin"}));
    EXPECT_EQ(Doc::roles({{"role", dv::text("  Editor ")}}), (std::vector<QString>{"Editor"}));
    EXPECT_EQ(Doc::roles({{"role", dv::text("   ")}}), std::vector<QString>{});
    EXPECT_EQ(Doc::roles({{"roles", dv::text("admin")}}), std::vector<QString>{});

    // Text counts as true only for certain words, whatever their case or padding, and "on" is not
    // among them. Any number but zero should pass, as 2 does here.
    const std::vector<std::pair<dv::Value, bool>> flags{
        {dv::text("YES"), true},   {dv::text(" true "), true}, {dv::text("1"), true},
        {dv::text("on"), false},   {dv::integer(2), true},     {dv::integer(0), false},
        {dv::boolean(true), true}, {dv::null(), false},
    };
    for (const auto& [value, expected] : flags)
        EXPECT_EQ(Doc::boolValue(value), expected) << value.dump();
    EXPECT_FALSE(Doc::boolValue(std::nullopt));
}

TEST(UserProfileDocument, ProfileFromDocument)
{
    const dv::Fields fields{
        {"subscriptionPlan", dv::text(" Pro ")},
        {"subscriptionStatus", dv::text("active")},
        {"subscriptionUpdatedAt", dv::null()},
        {"subscription", dv::map({{"updatedAt", dv::integer(1'700'000'000)}})},
        {"createdAt", dv::timestamp(*parseInternetDate("2023-01-01T00:00:00Z"))},
        {"role", dv::text(" owner ")},
        {"isAdmin", dv::text("no")},
        {"email", dv::text("a@example.test")},
    };
    const FramboltUserProfile p = Doc::profile(fields);
    // Plan and role keep their padding in the profile. Trimming happens in
    // normalizedSubscriptionPlan() and in the roles list, so code comparing p.role directly has to
    // allow for the spaces.
    EXPECT_EQ(p.subscriptionPlan, " Pro ");
    EXPECT_EQ(p.normalizedSubscriptionPlan(), "pro");
    EXPECT_EQ(p.subscriptionStatus, "active");
    // The top-level field is null, so the date comes from updatedAt inside the subscription map.
    EXPECT_EQ(iso(p.subscriptionUpdatedAt), "2023-11-14T22:13:20Z");
    EXPECT_EQ(iso(p.accountCreatedAt), "2023-01-01T00:00:00Z");
    EXPECT_EQ(p.role, " owner ");
    EXPECT_EQ(p.roles, (std::vector<QString>{"owner"}));
    // The text "no" leaves the flag false, yet isAdmin() holds: it does not rest on the flag
    // alone, and the role here is owner.
    EXPECT_FALSE(p.isAdminFlag);
    EXPECT_TRUE(p.isAdmin());

    EXPECT_EQ(Doc::profile(dv::Fields::object()), FramboltUserProfile{});
    EXPECT_EQ(Doc::displayNameFromEmail("jane.doe@example.test"), "jane.doe");
    // An empty part before the @ is skipped in favour of the next one, and a lone @ has no part to
    // offer.
    EXPECT_EQ(Doc::displayNameFromEmail("@example.test"), "example.test");
    EXPECT_FALSE(Doc::displayNameFromEmail("@"));
}

} // namespace
} // namespace frambolt
