// The admin user service against tests/support/fake_document_server, which answers the
// document database's REST requests (the database has no emulator that runs offline here).
// The server refuses the bearer token of a caller without administrator rights, as the
// database's rules do; the client's own view of its rights plays no part.

#include "cloud/admin/admin_user_service.h"

#include "cloud_test_support.h"
#include "support/fake_document_server.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

namespace dv = docvalue;
using test::Await;
using test::FakeDocumentServer;

using Users = std::expected<std::vector<FramboltManagedUser>, FramboltAdminUserServiceError>;

QDateTime adminUtc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

nlohmann::json userFields(const QString& email, const QString& name, const QDateTime& created,
                          const QString& plan = {})
{
    nlohmann::json fields{{"email", dv::text(email)},
                          {"displayName", dv::text(name)},
                          {"createdAt", dv::timestamp(created)}};
    // An empty plan leaves the key out altogether, so such an account has no plan field instead of
    // a blank one.
    if (!plan.isEmpty())
        fields["subscriptionPlan"] = dv::text(plan);
    return fields;
}

// Keeps the order of the result, so comparing the list also checks sorting and duplicates.
QStringList ids(const std::vector<FramboltManagedUser>& users)
{
    QStringList out;
    for (const auto& u : users)
        out << u.id;
    return out;
}

TEST(ManagedUserDocument, ReadsLooselyTypedFields)
{
    const QDateTime when = adminUtc("2025-03-04T05:06:07Z");
    // Every encoding of the last sign-in gives the same instant.
    const dv::Value encodings[] = {
        dv::timestamp(when),
        dv::text(QStringLiteral("2025-03-04T05:06:07.000Z")),
        dv::text(QStringLiteral(" 2025-03-04T05:06:07Z ")),
        dv::integer(when.toSecsSinceEpoch()),
        dv::integer(when.toMSecsSinceEpoch()),
        dv::text(QString::number(when.toSecsSinceEpoch())),
    };
    // Whole numbers are told apart by size: 1741064767 is read as seconds and 1741064767000 as
    // milliseconds, and both mean 2025-03-04T05:06:07Z. Digits in a text are read the same way as
    // a number.
    for (const dv::Value& v : encodings) {
        SCOPED_TRACE(v.dump());
        const auto user = ManagedUserDocument::managedUser("u", {{"lastSignInTime", v}},
                                                           FramboltAIUsageSummary{});
        ASSERT_TRUE(user.lastSignInAt);
        EXPECT_EQ(user.lastSignInAt->toSecsSinceEpoch(), when.toSecsSinceEpoch());
    }
    // 0 and text that is no date give nothing: the next key path is tried.
    for (const dv::Value& bad : {dv::integer(0), dv::text(QStringLiteral("soon"))}) {
        // The unusable value sits under the key that is tried first, so the date can only come
        // from the second key.
        const auto profile = ManagedUserDocument::profile(
            {{"subscriptionCycleAnchorAt", bad}, {"subscriptionAnchorAt", dv::timestamp(when)}});
        EXPECT_EQ(profile.subscriptionAnchorDate, when);
    }
    // A nested map is walked; a flat field whose name has a dot is not reached.
    EXPECT_EQ(ManagedUserDocument::profile(
                  {{"subscription", dv::map({{"currentPeriodEnd", dv::timestamp(when)}})}})
                  .subscriptionRenewalDate,
              when);
    // The dot in a key path separates map levels, so a field literally named
    // "subscription.currentPeriodEnd" does not match.
    EXPECT_FALSE(
        ManagedUserDocument::profile({{"subscription.currentPeriodEnd", dv::timestamp(when)}})
            .subscriptionRenewalDate);

    struct Flag {
        dv::Value value;
        bool admin;
    };
    // Text is trimmed and compared without case, but "y" is not accepted as short for "yes". Any
    // number other than 0, such as 2, counts as set.
    for (const Flag& f :
         {Flag{dv::text(QStringLiteral(" YES ")), true}, Flag{dv::text(QStringLiteral("y")), false},
          Flag{dv::integer(2), true}, Flag{dv::boolean(false), false}})
        EXPECT_EQ(ManagedUserDocument::profile({{"isAdmin", f.value}}).isAdminFlag, f.admin)
            << f.value.dump();

    // Plan, status and role are trimmed; blank text is absent; creation falls back.
    const auto user =
        ManagedUserDocument::managedUser("u",
                                         {{"email", dv::text(QStringLiteral("   "))},
                                          {"subscriptionPlan", dv::text(QStringLiteral(" pro "))},
                                          {"role", dv::null()},
                                          {"accountCreatedAt", dv::timestamp(when)}},
                                         FramboltAIUsageSummary{});
    // An e-mail of blanks only is treated as missing, which is what makes the display text fall
    // back to its placeholder.
    EXPECT_FALSE(user.email);
    EXPECT_EQ(user.emailDisplay(), "Email unavailable");
    EXPECT_EQ(user.profile.subscriptionPlan, "pro");
    // An explicit null reads the same as a field that is not there.
    EXPECT_FALSE(user.profile.role);
    // There is no createdAt field here, so accountCreatedAt supplies the creation date of both the
    // user and the profile.
    EXPECT_EQ(user.createdAt, when);
    EXPECT_EQ(user.profile.accountCreatedAt, when);
}

TEST(AdminUserServiceRules, DocumentIDsAndOrder)
{
    // A slash would make the text address something other than one document directly below the
    // collection, and "." and ".." are path steps, not names.
    for (const char* bad : {"", "a/b", "a/../b", ".", "..", "x/y/z"})
        EXPECT_FALSE(FramboltAdminUserService::isSingleDocumentID(QString::fromUtf8(bad))) << bad;
    // Blanks and characters with a meaning in URLs are still valid in an ID.
    EXPECT_TRUE(FramboltAdminUserService::isSingleDocumentID(QStringLiteral("uid-1 ?#%")));
    // The limit is 1500 bytes of UTF-8, not characters. 1500 letters "a" just fit, while 751 times
    // U+00E9 takes two bytes each, 1502 in all, and is refused.
    EXPECT_TRUE(FramboltAdminUserService::isSingleDocumentID(QString(1500, QLatin1Char('a'))));
    EXPECT_FALSE(FramboltAdminUserService::isSingleDocumentID(QString(1501, QLatin1Char('a'))));
    EXPECT_FALSE(FramboltAdminUserService::isSingleDocumentID(QString(751, QChar(0xE9))));

    const QDateTime same = adminUtc("2025-01-01T00:00:00Z");
    std::vector<DocumentSnapshot> documents{
        {"users/none", true, {{"email", dv::text(QStringLiteral("n@x"))}}, {}},
        {"users/b", true, {{"createdAt", dv::timestamp(same)}}, {}},
        {"users/a", true, {{"accountCreatedAt", dv::timestamp(same)}}, {}},
        {"users/late", true, {{"lastSignInTime", dv::timestamp(same.addDays(1))}}, {}},
    };
    // The account without a creation date is placed by its last sign-in, a day later than the
    // others, and so comes first. "users/a" and "users/b" share one instant and are ordered by
    // path, although the input has b before a. An account with no date at all goes last.
    FramboltAdminUserService::sortByCreationDateDescending(documents);
    QStringList order;
    for (const auto& d : documents)
        order << d.path;
    EXPECT_EQ(order, QStringList({"users/late", "users/a", "users/b", "users/none"}));
}

// Runs the service against the fake server through a real HTTP client. The members depend on each
// other in declaration order: the document client needs the HTTP client, the server's host and the
// token provider, and the service keeps to that document client by pointer. Moving one above what
// it uses would hand over an object that is not built yet. GoogleTest makes a new fixture for each
// test, so no stored document carries over.
class AdminUserServiceTest : public ::testing::Test {
protected:
    FakeDocumentServer server;
    HttpClient http;
    // Hands over the token at once, within the call.
    DocumentClient::TokenProvider adminToken = [](auto use) { use(QStringLiteral("admin-token")); };
    DocumentClient documents{http, "demo-frambolt", server.host(), adminToken};
    FramboltAdminUserService service{&documents};
    const QDateTime base = adminUtc("2024-01-01T00:00:00Z");

    // 340 accounts: 30 on pro, 10 on pro_plus (in the spellings the counts accept), the rest
    // free or in spellings that count as free. user-000 is the oldest.
    void seed()
    {
        const QStringList proSpellings{"pro", "Pro", "PRO"};
        const QStringList plusSpellings{"pro_plus", "pro+",     "pro plus",
                                        "Pro+",     "Pro Plus", "PRO_PLUS"};
        // Indexes 0 to 29 use each pro spelling ten times. Indexes 30 to 39 use all six pro_plus
        // spellings once and the first four again. Indexes 40 to 43 get " Pro Plus" or "pro PLUS",
        // which the counts do not recognise, and the rest have no plan field.
        for (int i = 0; i < 340; ++i) {
            QString plan;
            if (i < 30)
                plan = proSpellings[i % 3];
            else if (i < 40)
                plan = plusSpellings[i % 6];
            else if (i < 44)
                plan = i % 2 ? QStringLiteral(" Pro Plus") : QStringLiteral("pro PLUS");
            // Padding to three digits makes the order of the IDs match the order of creation, as
            // each account is one hour younger than the one before it.
            const QString id = QStringLiteral("user-%1").arg(i, 3, 10, QLatin1Char('0'));
            server.put(("users/" + id).toStdString(),
                       userFields(id + QStringLiteral("@example.org"),
                                  QStringLiteral("Member %1").arg(i), base.addSecs(3600 * i),
                                  plan));
        }
        // Thirty days before user-000, so this is the oldest of the 341 accounts.
        server.put("users/alice-id", userFields(QStringLiteral("alice@x.org"),
                                                QStringLiteral("alice"), base.addDays(-30)));
    }
    Users search(const QString& text, int limit = 50)
    {
        // Turns the callback interface into a plain return value by blocking until the answer is
        // in.
        Await<Users> result;
        service.searchUsers(text, limit, result.callback());
        return result.wait();
    }
    int documentReads(const std::string& fragment) const
    {
        int n = 0;
        for (const auto& r : server.requests())
            n += r.method == "GET" && r.path.find(fragment) != std::string::npos ? 1 : 0;
        return n;
    }
};

TEST_F(AdminUserServiceTest, PlanCountsUseTheStoredSpellings)
{
    seed();
    // Writes to the path seed() has already filled, so this replaces alice and the total stays at
    // 340 + 1.
    server.put("users/alice-id", userFields("alice@x.org", "alice", base)); // 341 with alice
    Await<std::expected<FramboltManagedUserPlanCounts, FramboltAdminUserServiceError>> counts;
    service.fetchPlanCounts(counts.callback());
    ASSERT_TRUE(counts.wait());
    // The free count is the remainder, 341 - 30 - 10 = 301, and so takes in alice and the four
    // unrecognised spellings.
    EXPECT_EQ(*counts.wait(), (FramboltManagedUserPlanCounts{341, 301, 30, 10}));
    // The remainder would be 5 - 4 - 3 = -2 here; it is held at 0.
    EXPECT_EQ(FramboltManagedUserPlanCounts::fromCounts(5, 4, 3).free, 0);
}

TEST_F(AdminUserServiceTest, SearchFindsByIDPrefixAndRecentFallback)
{
    seed();
    // Nothing is left of this text after trimming, so the search lists the newest accounts
    // instead: with a limit of 50, user-339 down to user-290.
    const auto recent = search(QStringLiteral("  \n"));
    ASSERT_TRUE(recent);
    ASSERT_EQ(recent->size(), 50u);
    EXPECT_EQ(recent->front().id, "user-339");
    EXPECT_EQ(recent->back().id, "user-290");

    // An exact ID, whatever its e-mail and name say.
    const auto byID = search(QStringLiteral("user-007"));
    ASSERT_TRUE(byID);
    // Only membership is checked, since the same text is also the start of this account's e-mail.
    EXPECT_TRUE(ids(*byID).contains("user-007"));

    // Capitals find a lower-case address through the lower-cased prefix; e-mail and name
    // both match, and the account is listed once.
    const auto alice = search(QStringLiteral("ALICE@"));
    ASSERT_TRUE(alice);
    EXPECT_EQ(ids(*alice), QStringList{"alice-id"});
    const auto twice = search(QStringLiteral("alice"));
    ASSERT_TRUE(twice);
    // The document ID is "alice-id", so this hit comes from the e-mail and the name, not from a
    // lookup by ID.
    EXPECT_EQ(ids(*twice), QStringList{"alice-id"});

    // Text in the middle of an address is found only among the newest accounts: alice is the
    // oldest of 341, beyond the 100 the fallback reads.
    const auto middle = search(QStringLiteral("x.org"));
    ASSERT_TRUE(middle);
    // The seeded members cannot match either: "example.org" does not contain "x.org".
    EXPECT_TRUE(middle->empty());
    // user-339 was created about 14 days after the base date, so 365 days makes alice the newest
    // account and brings her within the fallback's reach.
    server.put("users/alice-id", userFields("alice@x.org", "alice", base.addDays(365)));
    const auto newest = search(QStringLiteral("x.org"));
    ASSERT_TRUE(newest);
    EXPECT_EQ(ids(*newest), QStringList{"alice-id"});

    // Text that is not one document ID is never used as a path.
    const auto before = server.requests().size();
    const auto traversal = search(QStringLiteral("a/../b"));
    ASSERT_TRUE(traversal);
    // Only requests sent after the count was taken are looked at. A read of a single document goes
    // out as a GET, so the absence of one shows that the text was not tried as an ID.
    for (std::size_t i = before; i < server.requests().size(); ++i)
        EXPECT_NE(server.requests()[i].method, "GET") << server.requests()[i].path;
}

TEST_F(AdminUserServiceTest, PlanChangesWriteOnlyThePlanFields)
{
    server.put("users/u1", userFields("u1@x.org", "U One", base, "free"));
    // The usage document exists beforehand, so the plan change has a second document to update
    // beside the profile.
    server.put("Usage/u1", {{"aiTokens", dv::map({{"used", dv::integer(1200)}})}});
    Await<std::expected<FramboltManagedUser, FramboltAdminUserServiceError>> toPlus;
    service.updatePlan("u1", FramboltSubscriptionPlanOption::proPlus, toPlus.callback());
    // GoogleTest evaluates the streamed message only when the assertion fails, so error() is not
    // called on a result that holds a value.
    ASSERT_TRUE(toPlus.wait()) << toPlus.wait().error().description().toStdString();
    EXPECT_EQ(toPlus.wait()->profile.normalizedSubscriptionPlan(), "pro_plus");
    // This is a copy of the stored fields, which is why it is fetched again after the second
    // change.
    auto stored = *server.fields("users/u1");
    EXPECT_EQ(stored["subscriptionStatus"], dv::text("active"));
    ASSERT_TRUE(stored.contains("subscriptionCycleAnchorAt"));
    // Kept for the comparison at the end: moving to a paid plan sets the anchor, and going back to
    // free must leave it as it was.
    const auto anchor = stored["subscriptionCycleAnchorAt"];
    EXPECT_EQ(stored["email"], dv::text("u1@x.org")); // merged, not replaced
    // Changing the plan also marks the usage document of the same user.
    EXPECT_EQ((*server.fields("Usage/u1"))["usageCycleNeedsPlanReview"], dv::boolean(true));

    Await<std::expected<FramboltManagedUser, FramboltAdminUserServiceError>> toFree;
    service.updatePlan("u1", FramboltSubscriptionPlanOption::free, toFree.callback());
    ASSERT_TRUE(toFree.wait());
    stored = *server.fields("users/u1");
    EXPECT_EQ(stored["subscriptionPlan"], dv::text("free"));
    // The status follows the plan: "active" for the paid plan above, "inactive" for free.
    EXPECT_EQ(stored["subscriptionStatus"], dv::text("inactive"));
    EXPECT_EQ(stored["subscriptionCycleAnchorAt"], anchor);
}

TEST_F(AdminUserServiceTest, TheServerRefusesACallerWithoutRights)
{
    seed();
    // Affects this token only; the fixture's own client keeps using the other one.
    server.denyBearer("member-token");
    // Same HTTP client and same server as the fixture, so the token is the only difference between
    // the two callers.
    DocumentClient memberDocuments{http, "demo-frambolt", server.host(),
                                   [](auto use) { use(QStringLiteral("member-token")); }};
    FramboltAdminUserService member{&memberDocuments};
    Await<Users> listing;
    member.fetchRecentUsers(50, listing.callback());
    ASSERT_FALSE(listing.wait());
    EXPECT_TRUE(listing.wait().error().isPermissionDenied());

    Await<std::expected<FramboltManagedUserPlanCounts, FramboltAdminUserServiceError>> counts;
    member.fetchPlanCounts(counts.callback());
    ASSERT_FALSE(counts.wait());
    EXPECT_TRUE(counts.wait().error().isPermissionDenied());

    // Comparing all the fields before and after shows that the refused change did not write even a
    // part of the profile.
    const auto before = server.fields("users/user-001");
    Await<std::expected<FramboltManagedUser, FramboltAdminUserServiceError>> change;
    member.updatePlan("user-001", FramboltSubscriptionPlanOption::pro, change.callback());
    ASSERT_FALSE(change.wait());
    EXPECT_TRUE(change.wait().error().isPermissionDenied());
    EXPECT_EQ(server.fields("users/user-001"), before);
    // seed() creates no usage documents, so one appearing here could only come from the refused
    // change.
    EXPECT_FALSE(server.fields("Usage/user-001"));

    // A search refused on its prefix queries ends at once with the refusal.
    Await<Users> refused;
    // The seeded names start with "Member", so an empty list would look like a search without
    // hits; the caller must get the refusal instead.
    member.searchUsers(QStringLiteral("member"), 50, refused.callback());
    ASSERT_FALSE(refused.wait());
    EXPECT_TRUE(refused.wait().error().isPermissionDenied());
}

TEST(AdminUserServiceUnconfigured, AnswersUnavailableAndSendsNothing)
{
    // A null document client stands for a build without account services. The answer still comes
    // through the callback, as an error, so wait() returns and callers need no separate path.
    FramboltAdminUserService service{nullptr};
    Await<Users> users;
    service.searchUsers(QStringLiteral("alice"), 50, users.callback());
    ASSERT_FALSE(users.wait());
    EXPECT_EQ(users.wait().error().kind, FramboltAdminUserServiceError::Kind::firebaseUnavailable);
    EXPECT_EQ(users.wait().error().description(),
              "Frambolt account services are unavailable for this build.");
}

} // namespace
} // namespace frambolt
