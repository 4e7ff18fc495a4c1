// The users documents live in tests/support/fake_document_server: the document database
// has no emulator that runs offline here. Identity requests of these cases go to the same
// loopback server, which refuses them; the emulator-backed cases are in
// auth_service_emulator_test.cpp.

#include "cloud/auth_service.h"
#include "cloud/document_value.h"
#include "cloud/firebase_configuration.h"

#include "auth_test_support.h"
#include "support/fake_document_server.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

namespace dv = docvalue;
using test::AuthReports;
using test::Await;
using test::FakeDocumentServer;

using AuthKind = FramboltAuthStatus::Kind;

// The part after the colon is the project ID from testEnvironment. The two have to match, or the
// service would not find the session that storeSession() saves.
constexpr const char* sessionAccount = "firebase-session:demo-frambolt";

// Each test holds its service in a local variable, so the service is destroyed before the server,
// store and recorder it uses.
class AuthServiceTest : public ::testing::Test {
protected:
    // Has to run before the service loads its session. The entry has no display name and no ID
    // token, only the user and a refresh token. A failed ASSERT leaves this helper but does not
    // stop the calling test.
    void storeSession()
    {
        ASSERT_TRUE(store.save(
            sessionAccount, R"({"uid":"u-1","email":"jane@example.test","refreshToken":"r-1"})"));
    }
    std::unique_ptr<AuthService>
    makeService(CloudInfoDictionary info = CloudInfoDictionary::object())
    {
        return std::make_unique<AuthService>(
            std::move(info), test::testEnvironment(server.host(), server.host()), &store);
    }

    FakeDocumentServer server;
    MemoryAuthSessionStore store;
    AuthReports recorder;
};

TEST_F(AuthServiceTest, MissingConfigurationIsReportedOnceAndFailsEveryOperation)
{
    // Both sources of settings, the dictionary and the environment, are empty.
    AuthService service(CloudInfoDictionary::object(), {}, &store);
    service.startObservingAuthState(recorder.handler());
    ASSERT_TRUE(recorder.waitForCount(1));
    // The condition is never true, so this always waits the full time and gives a wrongly repeated
    // report the chance to arrive before the count is checked.
    test::waitUntil([] { return false; }, 300); // nothing else arrives
    ASSERT_EQ(recorder.reports.size(), 1u);
    // The expected sentence is taken from the loader itself, so only its beginning is fixed here
    // and the rest may be reworded.
    const QString sentence =
        FramboltFirebaseConfiguration::load(CloudInfoDictionary::object(), {}).error().message;
    ASSERT_TRUE(sentence.startsWith("Sign-in is not available"));
    EXPECT_EQ(recorder.reports[0].status, FramboltAuthStatus::configurationError(sentence));
    EXPECT_FALSE(recorder.reports[0].user);
    EXPECT_EQ(service.configurationError(), sentence);

    Await<std::expected<AuthSignInResult, AuthError>> signIn;
    service.signInWithEmail("a@example.test", "pw", signIn.callback());
    ASSERT_FALSE(signIn.wait().has_value());
    EXPECT_EQ(signIn.wait().error().source, AuthError::Source::configuration);
    EXPECT_EQ(signIn.wait().error().description(), sentence);
    // Even signing out fails without a configuration, although there is no session to end.
    EXPECT_FALSE(service.signOut().has_value());
}

TEST_F(AuthServiceTest, StoredSessionReportsLoadingThenSignedInWithoutAndWithProfile)
{
    storeSession();
    auto service = makeService();
    service->startObservingAuthState(recorder.handler());
    ASSERT_TRUE(recorder.waitForCount(3));
    // The stored session has no display name, so none is reported for the user. The document
    // written below gets "jane", the part of the email address before the @.
    const FramboltAuthenticatedUser jane{"u-1", "jane@example.test", std::nullopt};
    const auto& r = recorder.reports;
    EXPECT_EQ(r[0].status.kind, AuthKind::loading);
    EXPECT_EQ(r[0].user, jane);
    EXPECT_EQ(r[1].status.kind, AuthKind::signedIn);
    EXPECT_EQ(r[1].user, jane);
    EXPECT_FALSE(r[1].profile);
    EXPECT_EQ(r[2].status.kind, AuthKind::signedIn);
    ASSERT_TRUE(r[2].profile);
    EXPECT_EQ(r[2].profile->subscriptionPlan, "free");
    EXPECT_EQ(r[2].profile->subscriptionStatus, "inactive");
    EXPECT_TRUE(r[2].profile->accountCreatedAt); // the server's creation time, read back

    // A new document gets the starting plan, only while it still does not exist.
    const auto commits = server.commits();
    ASSERT_EQ(commits.size(), 1u);
    const auto& write = commits[0][0];
    // The whole field set is compared. The times are not among these fields: the server fills them
    // in through the two updateTransforms checked below.
    EXPECT_EQ(write["update"]["fields"],
              (nlohmann::json{{"email", dv::text("jane@example.test")},
                              {"displayName", dv::text("jane")},
                              {"subscriptionPlan", dv::text("free")},
                              {"subscriptionStatus", dv::text("inactive")},
                              {"subscriptionUpdatedAt", dv::null()}}));
    // Guards the gap between read and write: if another writer creates the document in between,
    // the server refuses this write and the plan in that document is not reset to free.
    EXPECT_EQ(write["currentDocument"]["exists"], false);
    EXPECT_EQ(write["updateTransforms"].size(), 2u);
}

TEST_F(AuthServiceTest, RefreshTouchesOnlySignInFieldsOfAnExistingDocument)
{
    storeSession();
    // Plan, status and role stand for data that a sign-in must not change; displayName is the
    // stored field it may overwrite.
    server.put("users/u-1", {{"subscriptionPlan", dv::text("pro_plus")},
                             {"subscriptionStatus", dv::text("active")},
                             {"role", dv::text("admin")},
                             {"displayName", dv::text("Old Name")}});
    auto service = makeService();
    // Configuring is enough to pick up the stored session. Nobody observes the state in this test.
    ASSERT_TRUE(service->configureFirebaseIfNeeded().has_value());
    Await<std::expected<AuthSignInResult, AuthError>> refreshed;
    service->refreshCurrentUserProfile(refreshed.callback());
    ASSERT_TRUE(refreshed.wait().has_value());
    ASSERT_TRUE(refreshed.wait()->profile);
    EXPECT_EQ(refreshed.wait()->profile->normalizedSubscriptionPlan(), "pro_plus");
    EXPECT_TRUE(refreshed.wait()->profile->isAdmin());

    const auto commits = server.commits();
    ASSERT_EQ(commits.size(), 1u);
    // The mask limits the write to these two fields. Without a mask, an update replaces the whole
    // document, and the plan and role would be lost.
    EXPECT_EQ(commits[0][0]["updateMask"]["fieldPaths"],
              nlohmann::json::array({"displayName", "email"}));
    EXPECT_FALSE(commits[0][0].contains("currentDocument"));
    // Reads the document back from the server, so the check covers the result of the write and not
    // just its form.
    const auto stored = *server.fields("users/u-1");
    EXPECT_EQ(stored["subscriptionPlan"], dv::text("pro_plus"));
    EXPECT_EQ(stored["role"], dv::text("admin"));
    EXPECT_TRUE(dv::asTimestamp(stored["lastSignInTime"]));
}

TEST_F(AuthServiceTest, SignedOutStartAndCallsThatNeedAUser)
{
    // The store is empty, so the loading report carries no user, unlike a start with a stored
    // session.
    auto service = makeService();
    service->startObservingAuthState(recorder.handler());
    ASSERT_TRUE(recorder.waitForCount(2));
    EXPECT_EQ(recorder.reports[0].status.kind, AuthKind::loading);
    EXPECT_FALSE(recorder.reports[0].user);
    EXPECT_EQ(recorder.reports[1].status.kind, AuthKind::signedOut);

    Await<std::expected<QString, AuthError>> token;
    service->currentIDToken(token.callback());
    ASSERT_FALSE(token.wait().has_value());
    EXPECT_EQ(token.wait().error().serviceError, AuthServiceError::signedOut);
    EXPECT_EQ(token.wait().error().description(),
              "Sign in to Frambolt before refreshing your account plan.");

    Await<std::expected<AuthSignInResult, AuthError>> profile;
    service->refreshCurrentUserProfile(profile.callback());
    ASSERT_FALSE(profile.wait().has_value());
    EXPECT_EQ(profile.wait().error().serviceError, AuthServiceError::signedOut);
}

TEST_F(AuthServiceTest, ProfileThatArrivesAfterSignOutIsNotPublished)
{
    storeSession();
    auto service = makeService();
    // Signs out from inside the report that announces the user without a profile, while the
    // profile is still on its way. The condition leaves out the loading and signedOut reports,
    // which also pass through here.
    recorder.onReport = [&](const test::AuthReport& report) {
        if (report.status.kind == AuthKind::signedIn && !report.profile) {
            EXPECT_TRUE(service->signOut().has_value());
        }
    };
    service->startObservingAuthState(recorder.handler());
    ASSERT_TRUE(recorder.waitForCount(3));
    // Normally runs to its time limit, because a fourth report should not come. It ends early only
    // if the document was written and an extra report was published, and the count below then
    // fails.
    test::waitUntil([&] { return !server.commits().empty() && recorder.reports.size() > 3; }, 1500);
    ASSERT_EQ(recorder.reports.size(), 3u);
    EXPECT_EQ(recorder.reports[2].status.kind, AuthKind::signedOut);
    EXPECT_FALSE(recorder.reports[2].user);
    // The load itself succeeds and finds nothing, so signing out has removed the stored session as
    // well.
    EXPECT_EQ(*store.load(sessionAccount), std::nullopt);
}

TEST_F(AuthServiceTest, DocumentFailuresStillGiveAProfile)
{
    auto service = makeService();
    ASSERT_TRUE(service->configureFirebaseIfNeeded().has_value());
    const IdentityUser user{"u-2", "sam@example.test", "Sam"};
    // Every call gets a fresh Await, so one lambda can serve the three failures in turn.
    const auto ensure = [&] {
        test::Await<std::optional<FramboltUserProfile>> profile;
        service->ensureUserDocument(user, false, profile.callback());
        return profile.wait();
    };

    server.setDenyAll(true);
    // The result must hold a default profile; an empty optional would not compare equal.
    EXPECT_EQ(ensure(), FramboltUserProfile{});
    // After a refused read it is unknown whether a document exists, so no write is tried.
    EXPECT_TRUE(server.commits().empty());
    server.setDenyAll(false);

    // New document whose write fails: the profile of the write data.
    server.failNextCommits(1);
    auto fromWrite = ensure();
    ASSERT_TRUE(fromWrite);
    EXPECT_EQ(fromWrite->subscriptionPlan, "free");
    EXPECT_EQ(fromWrite->subscriptionStatus, "inactive");
    // The creation time is set by the server during the write, so a failed write leaves it empty.
    EXPECT_FALSE(fromWrite->accountCreatedAt);

    // Existing document whose write fails: the profile of the old data.
    server.put("users/u-2", {{"subscriptionPlan", dv::text("pro")}});
    server.failNextCommits(1);
    auto fromOld = ensure();
    ASSERT_TRUE(fromOld);
    EXPECT_EQ(fromOld->subscriptionPlan, "pro");
    // The old document has no status, and the profile leaves it empty instead of filling in
    // "inactive".
    EXPECT_FALSE(fromOld->subscriptionStatus);
}

TEST_F(AuthServiceTest, DocumentCreatedMeanwhileKeepsItsPlan)
{
    auto service = makeService();
    ASSERT_TRUE(service->configureFirebaseIfNeeded().has_value());
    // The read finds no document, then the create is refused because another writer made it.
    server.failNextCommits(1, 409, "ALREADY_EXISTS");
    test::Await<std::optional<FramboltUserProfile>> profile;
    service->ensureUserDocument({"u-3", "kim@example.test", std::nullopt}, true,
                                profile.callback());
    ASSERT_TRUE(profile.wait());
    const auto commits = server.commits();
    // The refused commit is recorded too. The second attempt leaves out plan and status, so those
    // of the other writer survive, and it drops the condition that the document must not exist.
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_TRUE(commits[0][0]["update"]["fields"].contains("subscriptionPlan"));
    EXPECT_FALSE(commits[1][0]["update"]["fields"].contains("subscriptionPlan"));
    EXPECT_FALSE(commits[1][0]["update"]["fields"].contains("subscriptionStatus"));
    EXPECT_FALSE(commits[1][0].contains("currentDocument"));
}

} // namespace
} // namespace frambolt
