// The X client against a loopback server answering "POST /2/tweets" as the test says.

#include "cloud/publish/x_publish_service.h"
#include "cloud/publish/youtube_publish_service.h"

#include "cloud_test_support.h"
#include "support/fake_upload_servers.h"

#include <gtest/gtest.h>
#include <httplib.h>

namespace frambolt {
namespace {

using test::Await;
using XOutcome = std::expected<XPublishResult, XPublishError>;
using XCode = XPublishError::Code;

// Each test gets its own server, client and service. A test sets the answer with reply(), sends
// with post(), then looks at what the server recorded.
class XPublishTest : public ::testing::Test {
protected:
    XPublishTest()
    {
        server.server().Post("/2/tweets",
                             [this](const httplib::Request& req, httplib::Response& res) {
                                 // The request is recorded before the answer goes out, so a test
                                 // that has its outcome also finds the request in
                                 // server.requests().
                                 server.record(req, req.body.size(), req.body);
                                 // The handler runs on a thread of the server while reply() runs
                                 // on the test's thread, so both take the lock.
                                 std::lock_guard lock(m_mutex);
                                 res.status = m_status;
                                 res.set_content(m_body, "application/json");
                             });
    }
    void reply(int status, std::string body)
    {
        // Status and body change under one lock, so an answer cannot pair a new status with an old
        // body.
        std::lock_guard lock(m_mutex);
        m_status = status;
        m_body = std::move(body);
    }
    // Turns the callback into a plain return value. The Await lives in this frame, so the function
    // must not return before the callback has delivered.
    XOutcome post(const QString& text, const QString& token)
    {
        Await<XOutcome> done;
        service.createPost(text, token, done.callback());
        return done.wait();
    }

    test::LoopbackHttpServer server;
    HttpClient http;
    // Has to stay below server and http: members are initialised in the order they are declared,
    // and this one uses both.
    XPublishService service{http, QUrl(server.baseUrl())};

private:
    std::mutex m_mutex;
    int m_status = 201;
    std::string m_body;
};

TEST_F(XPublishTest, PostsTheTrimmedTextWithTheTrimmedToken)
{
    // The padded id must come back trimmed, since it also becomes the last part of postURL. In the
    // post text only the outer whitespace goes; the line break inside stays.
    reply(201, R"({"data":{"id":" 123 ","text":"x"}})");
    const XOutcome outcome = post("  \n Hello\nworld \n", " x-token ");
    ASSERT_TRUE(outcome.has_value()) << outcome.error().description().toStdString();
    EXPECT_EQ(outcome->postID, "123");
    EXPECT_EQ(outcome->postURL, QUrl("https://x.com/i/web/status/123"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/2/tweets");
    EXPECT_EQ(requests[0].headers.at("authorization"), "Bearer x-token");
    EXPECT_EQ(requests[0].headers.at("content-type"), "application/json");
    EXPECT_EQ(nlohmann::json::parse(requests[0].body), (nlohmann::json{{"text", "Hello\nworld"}}));
}

TEST_F(XPublishTest, TheTokenIsCheckedBeforeTheTextAndNothingIsSent)
{
    // Both inputs are blank here, so the code shows which check comes first.
    EXPECT_EQ(post("   ", "  ").error().code, XCode::missingAccessToken);
    EXPECT_EQ(post("text", " \n").error().description(),
              "Frambolt's X post token is not configured for this build.");
    EXPECT_EQ(post(" \n ", "token").error().description(),
              "Enter post text before publishing to X.");
    EXPECT_TRUE(server.requests().empty());
}

TEST(XPublishHost, TheApiBaseComesFromTheEnvironment)
{
    // The environment is passed in as a map, so the test needs no real variables. Without an entry
    // the public host is used, and a padded value is trimmed.
    EXPECT_EQ(XPublishService::apiBaseURL({}), QUrl("https://api.x.com"));
    EXPECT_EQ(XPublishService::apiBaseURL({{"FRAMBOLT_X_API_BASE_URL", " http://127.0.0.1:9 "}}),
              QUrl("http://127.0.0.1:9"));
    EXPECT_EQ(YouTubePublishService::apiBaseURL({}), QUrl("https://www.googleapis.com"));
    EXPECT_EQ(YouTubePublishService::apiBaseURL(
                  {{"FRAMBOLT_YOUTUBE_API_BASE_URL", "http://127.0.0.1:8"}}),
              QUrl("http://127.0.0.1:8"));
}

TEST_F(XPublishTest, RepliesAreReadInTheirOrder)
{
    struct Case {
        int status;
        const char* body;
        XCode code;
        QString description; // empty: not compared
    };
    // For a 403 the description comes from detail, then the first usable message in errors, then
    // title, then a fixed text; a blank one counts as absent. A body that is no JSON, or a detail
    // of the wrong type, gives invalidResponse. A 200 differs: text that is no JSON, or a numeric
    // id, gives passedOn, while a missing, blank or path-like id gives invalidResponse.
    const std::vector<Case> cases = {
        {403, R"({"detail":" Detail ","title":"Title"})", XCode::requestFailed, "Detail"},
        {403, R"({"detail":" ","errors":[{},{"message":"From errors"}],"title":"Title"})",
         XCode::requestFailed, "From errors"},
        {403, R"({"title":" Only title "})", XCode::requestFailed, "Only title"},
        {403, "{}", XCode::requestFailed, "X post failed."},
        {403, "<html>", XCode::invalidResponse, "X returned an invalid response."},
        {403, R"({"detail":7})", XCode::invalidResponse, {}},
        {200, R"({"meta":{}})", XCode::invalidResponse, {}},
        {200, R"({"data":{}})", XCode::invalidResponse, {}},
        {200, R"({"data":{"id":"  "}})", XCode::invalidResponse, {}},
        {200, R"({"data":{"id":"../../evil"}})", XCode::invalidResponse, {}},
        {200, "not json", XCode::passedOn, {}},
        {200, R"({"data":{"id":5}})", XCode::passedOn, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        reply(c.status, c.body);
        const XOutcome outcome = post("hi", "token");
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error().code, c.code);
        if (!c.description.isEmpty()) {
            EXPECT_EQ(outcome.error().description(), c.description);
        }
    }
}

} // namespace
} // namespace frambolt
