// The document database has no emulator that runs offline here: these tests run the client
// against tests/support/fake_document_server, which answers the REST requests it makes.

#include "cloud/document_client.h"

#include "cloud_test_support.h"
#include "support/fake_document_server.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

namespace dv = docvalue;
using test::Await;
using test::FakeDocumentServer;

// Members are built in the order they are declared, and the client needs both others: it is given
// the HTTP client and the address of the running server. It must therefore stay last. The token
// source answers at once, inside the call, with one fixed token that the first test looks for in
// the request header.
class DocumentClientTest : public ::testing::Test {
protected:
    FakeDocumentServer server;
    HttpClient http;
    DocumentClient client{http, "demo-frambolt", server.host(),
                          [](auto use) { use(QStringLiteral("id-token-1")); }};
};

TEST_F(DocumentClientTest, GetReadsFieldsAndTellsMissingDocuments)
{
    server.put("users/u1", {{"email", dv::text("a@example.test")}});
    Await<std::expected<DocumentSnapshot, DocumentError>> found;
    client.get("users/u1", found.callback());
    ASSERT_TRUE(found.wait().has_value());
    EXPECT_TRUE(found.wait()->exists);
    EXPECT_EQ(found.wait()->fields["email"], dv::text("a@example.test"));

    // A document that is not there is a successful read with `exists` false and no fields, not an
    // error. Callers have to check `exists`, since `has_value()` alone does not tell the two
    // apart.
    Await<std::expected<DocumentSnapshot, DocumentError>> missing;
    client.get("users/nobody", missing.callback());
    ASSERT_TRUE(missing.wait().has_value());
    EXPECT_FALSE(missing.wait()->exists);
    EXPECT_TRUE(missing.wait()->fields.empty());

    EXPECT_EQ(server.requests().front().authorization, "Bearer id-token-1");
}

TEST_F(DocumentClientTest, MergeWriteKeepsOtherFieldsAndAppliesServerTime)
{
    // The stored map holds a=1 and b=2, and the write below names only b. The result must be a=1,
    // b=3, so nested maps are merged by key rather than replaced whole.
    server.put("users/u1", {{"subscriptionPlan", dv::text("pro")},
                            {"prefs", dv::map({{"a", dv::integer(1)}, {"b", dv::integer(2)}})}});
    Await<std::expected<void, DocumentError>> written;
    client.mergeWrite(
        "users/u1",
        {{"email", dv::text("new@example.test")}, {"prefs", dv::map({{"b", dv::integer(3)}})}},
        {QStringLiteral("lastSignInTime")}, written.callback());
    ASSERT_TRUE(written.wait().has_value()) << written.wait().error().message.toStdString();

    // The plan is not part of the write, so finding it unchanged shows that the write did not
    // replace the document.
    const auto stored = *server.fields("users/u1");
    EXPECT_EQ(stored["subscriptionPlan"], dv::text("pro"));
    EXPECT_EQ(stored["email"], dv::text("new@example.test"));
    EXPECT_EQ(stored["prefs"], dv::map({{"a", dv::integer(1)}, {"b", dv::integer(3)}}));
    EXPECT_TRUE(dv::asTimestamp(stored["lastSignInTime"]).has_value());

    // The merge and its transform travel in one commit.
    const auto commits = server.commits();
    ASSERT_EQ(commits.size(), 1u);
    // The mask goes down to the leaf `prefs.b`. With plain `prefs` in it, the stored map would be
    // replaced and `a` lost.
    EXPECT_EQ(commits[0][0]["updateMask"]["fieldPaths"],
              nlohmann::json::array({"email", "prefs.b"}));
    EXPECT_EQ(commits[0][0]["updateTransforms"][0]["setToServerValue"], "REQUEST_TIME");
}

TEST_F(DocumentClientTest, CommitTransformsPreconditionsAndPermissionDenied)
{
    // The write carries an increment and no fields, for a document that was never stored. Sending
    // it twice in one commit gives 0 + 5 + 5 = 10: a missing number counts as zero, and the second
    // write sees the result of the first.
    DocumentWrite counter;
    counter.path = "Usage/u1";
    counter.increments["totalTokensUsed"] = dv::integer(5);
    Await<std::expected<void, DocumentError>> first;
    client.commit({counter, counter}, first.callback());
    ASSERT_TRUE(first.wait().has_value());
    EXPECT_EQ((*server.fields("Usage/u1"))["totalTokensUsed"], dv::integer(10));

    DocumentWrite update;
    update.path = "users/missing";
    update.fields = {{"a", dv::integer(1)}};
    // With this flag the write turns into an error when the document is absent. The check on the
    // server's fields below shows that the refused write did not create the document either.
    update.mustExist = true;
    Await<std::expected<void, DocumentError>> precondition;
    client.commit({update}, precondition.callback());
    ASSERT_FALSE(precondition.wait().has_value());
    EXPECT_EQ(precondition.wait().error().code, DocumentError::notFound);
    EXPECT_FALSE(server.fields("users/missing"));

    // Denial applies to the requests that follow, so this step comes after the writes that have to
    // succeed. The server's own message is expected to reach the caller unchanged.
    server.setDenyAll(true);
    Await<std::expected<DocumentSnapshot, DocumentError>> denied;
    client.get("users/u1", denied.callback());
    ASSERT_FALSE(denied.wait().has_value());
    EXPECT_EQ(denied.wait().error().code, 7);
    EXPECT_EQ(denied.wait().error().message, "Missing or insufficient permissions.");
}

TEST_F(DocumentClientTest, QueryAndCount)
{
    server.put("users/u1", {{"plan", dv::text("pro")}});
    server.put("users/u2", {{"plan", dv::text("free")}});
    server.put("users/u3", {{"plan", dv::text("pro")}});
    // This event matches the filter as well, but sits in a collection below `users/u1`. A query on
    // `users` from the root must leave it out, so the expected result is two documents, not three.
    server.put("users/u1/events/e1", {{"plan", dv::text("pro")}});
    // The brace depth decides the JSON type: `from` has to be an array holding one object, and one
    // pair of braces fewer would make it a plain object.
    const nlohmann::json query{
        {"from", {{{"collectionId", "users"}}}},
        {"where",
         {{"fieldFilter",
           {{"field", {{"fieldPath", "plan"}}}, {"op", "EQUAL"}, {"value", dv::text("pro")}}}}}};

    Await<std::expected<std::vector<DocumentSnapshot>, DocumentError>> found;
    client.runQuery("", query, found.callback());
    ASSERT_TRUE(found.wait().has_value());
    ASSERT_EQ(found.wait()->size(), 2u);
    EXPECT_EQ(found.wait()->at(0).path, "users/u1");
    EXPECT_EQ(found.wait()->at(1).path, "users/u3");

    Await<std::expected<std::int64_t, DocumentError>> counted;
    client.count("", query, counted.callback());
    ASSERT_TRUE(counted.wait().has_value());
    EXPECT_EQ(*counted.wait(), 2);

    Await<std::expected<std::vector<DocumentSnapshot>, DocumentError>> nested;
    // The first argument is the parent document whose collections are searched. Paths in the
    // result still start at the root, so they can be passed straight back to `get`.
    client.runQuery("users/u1", {{"from", {{{"collectionId", "events"}}}}}, nested.callback());
    ASSERT_TRUE(nested.wait().has_value());
    ASSERT_EQ(nested.wait()->size(), 1u);
    EXPECT_EQ(nested.wait()->at(0).path, "users/u1/events/e1");
}

TEST_F(DocumentClientTest, PathsCannotStepOutsideTheirDocument)
{
    // A document path alternates collection and document names, so it needs an even number of
    // segments, none of them empty or `..`. `users` has one segment, `users/a/b` has three, and
    // `users//x` has an empty one in the middle.
    for (const QString& path : {QStringLiteral("users/../secrets"), QStringLiteral("users"),
                                QStringLiteral("users/a/b"), QStringLiteral("users//x")}) {
        SCOPED_TRACE(path.toStdString());
        Await<std::expected<DocumentSnapshot, DocumentError>> result;
        client.get(path, result.callback());
        ASSERT_FALSE(result.wait().has_value());
        EXPECT_EQ(result.wait().error().code, DocumentError::invalidArgument);
    }
    // The bad paths are turned down before anything is sent. This check has to stay ahead of the
    // valid read below, which does make a request.
    EXPECT_TRUE(server.requests().empty());

    // Other characters are percent-encoded and stay inside one segment.
    server.put("users/a?b#c", {{"x", dv::integer(1)}});
    // Sent as they are, `?` would begin a query and `#` a fragment, and the server would see the
    // document `users/a`.
    Await<std::expected<DocumentSnapshot, DocumentError>> odd;
    client.get("users/a?b#c", odd.callback());
    ASSERT_TRUE(odd.wait().has_value());
    EXPECT_TRUE(odd.wait()->exists);
    // A name with characters beyond the plain ones is wrapped in backticks, and a backtick inside
    // it gets a backslash. The doubled backslash in the literal is a single one in the result.
    EXPECT_EQ(DocumentClient::quotedFieldPath("a-b`c"), "`a-b\\`c`");
    EXPECT_EQ(DocumentClient::quotedFieldPath("plain_1"), "plain_1");
}

TEST(DocumentClientDemoProjectTest, DemoProjectWithoutEmulatorNeverReachesTheProductionService)
{
    // Every request asks for the ID token before it is sent; none asked means none sent.
    HttpClient http;
    int tokenRequests = 0;
    // The empty host stands for no emulator. The fixture always passes a server address, so this
    // test builds a client of its own and counts the token requests.
    DocumentClient client{http, "demo-frambolt", QString(), [&](auto use) {
                              ++tokenRequests;
                              use(QStringLiteral("id-token-1"));
                          }};
    Await<std::expected<DocumentSnapshot, DocumentError>> read;
    client.get("users/u1", read.callback());
    ASSERT_FALSE(read.wait().has_value());
    EXPECT_EQ(read.wait().error().code, DocumentError::unavailable);
    Await<std::expected<void, DocumentError>> written;
    client.commit({DocumentWrite{.path = "users/u1"}}, written.callback());
    EXPECT_FALSE(written.wait().has_value());
    EXPECT_EQ(tokenRequests, 0);
}

} // namespace
} // namespace frambolt
